#pragma once
#include <cstdint>
#include <vector>

#include "board/CompareBlockProcessor.h"
#include "board/Grid.h"
#include "board/IWormCells.h"
#include "engine/Math.h"
#include "engine/Scene.h"
#include "infra/InterfaceRef.h"
#include "infra/MonoSingleton.h"
#include "rules/Board.h"
#include "rules/Timing.h"
#include "worm/ILevelGate.h"

class RawBlock;
class RawBlockManager;
class BluePrintManager;
class BodyWorm;
class TailWorm;
class TailDelay;
class HeadWorm;
class LineBody;
class HandGrabWormIn;
struct MovementData;
struct CacheWormPieceUndo;
struct CacheBlockUndo;

enum class MOVE_DIRECTION : int32_t { UP = 1, DOWN = 2, LEFT = 3, RIGHT = 4 };
GridPos StepOf(MOVE_DIRECTION direction);

// One segment of the worm: its cell and what it was at the start of the level.
class WormPiece : public engine::Component {
public:
    GridPos PosInMap;
    GridPos defaultPosInMap;
    engine::Vec3 defaultPosition;
    engine::Vec3 defaultScale{1.0f, 1.0f, 1.0f};
    BodyWorm* bodyWorm = nullptr;
    TailWorm* tailWorm = nullptr;
    CompareBlockProcessor CBP; // the segment's own record for its ground test

    explicit WormPiece(GridPos start = {}) : PosInMap(start) {}

    // Back on the start cell at once, tweens stopped.
    void OnReset();
    // The segment stands in row 1, or beside, under or on a group of wood that stands on the floor.
    bool HasGround();
    // One cell of fall: the cell drops at once, the node follows over Worm_TimeFall.
    void FallDown();

    // Captures the start values once; Start does it, and so does the first use before it.
    void Capture();

protected:
    void Start() override { Capture(); }

private:
    bool m_Captured = false;
};

// The player's piece: moves, eats, falls, reverses, is fetched back when it walks away.
class WormController : public MonoSingleton<WormController>, public IWormCells {
public:
    engine::Node* Head = nullptr;
    engine::Node* Body = nullptr;
    engine::Node* Tail = nullptr;
    uint32_t LayerGround = 0;   // layer mask of fixed ground
    uint32_t LayerRawBlock = 0; // layer mask of the wood cells
    bool CanMove = true;
    bool waitingToMove = false;
    WormPiece* WP_Head = nullptr;
    WormPiece* WP_Body = nullptr;
    WormPiece* WP_Tail = nullptr;
    RawBlockManager* rawBlockManager = nullptr;
    BluePrintManager* bluePrintManager = nullptr; // its outlines are refreshed after a bite and an undo
    engine::Vec3 defaultPosition;
    engine::Vec3 defaultHeadScale{1.0f, 1.0f, 1.0f};
    engine::Vec3 defaultScale{1.0f, 1.0f, 1.0f};
    engine::Vec2 direction{1.0f, 0.0f};
    std::vector<LineBody*> lineBody;
    BodyWorm* bodyWorm = nullptr;
    TailWorm* tailWorm = nullptr;
    TailDelay* tailDelay = nullptr;
    HeadWorm* headWorm = nullptr;
    HandGrabWormIn* handGrabWormIn = nullptr;

    // Seconds from a respawn to the worm showing and taking commands.
    static constexpr float kRespawnTime = sawdust::rules::Seconds(sawdust::rules::kRespawn);
    // Seconds from the hand's pick-up to the worm showing on its start cells.
    static constexpr float kPutBackTime = sawdust::rules::Seconds(sawdust::rules::kPutBack);

    void Move(MOVE_DIRECTION _Direction);
    void Respawn();
    void Flip();
    void Eat(RawBlock* rawBlock);

    void CheckFall();
    bool IsTouchGround();
    void Fall();

    void CheckOut();
    void PreCheckOut();

    const MovementData* GetLastMove() const;
    void UndoMovement();
    // Takes the last undone step again: the board, worm and history as they were before that
    // undo. Refused while the worm is away, as an undo is; a new step or a new level forgets
    // what can be redone.
    void RedoMovement();
    bool CanRedo() const;

    // The presentation's reaction to a new facing (head turn and mirror, strips).
    void AnimChange(engine::Vec2 direct);

    // A fall check is still due (the step or fall sequence has not ended).
    bool IsFallCheckPending() const { return m_PendingChecks > 0; }
    // Respawn or put-back is still under way.
    bool IsArriving() const { return m_Arrival.IsActive(); }

    void Capture();

    // The segments' cells as the rules read them (head, body, tail).
    sawdust::rules::Worm Cells() const;
    // A segment stands in `cell` (what the wood under which it stands asks).
    bool Occupies(GridPos cell) const override;
    sawdust::rules::Wood Bits() const override { return sawdust::rules::WormBits(Cells()); }

    // The level the worm plays in (not owned; it may go first at teardown). Without one the
    // worm moves ungated.
    void SetLevel(ILevelGate* level) { m_Level = InterfaceRef<ILevelGate>(level); }

protected:
    void Start() override { Capture(); }

private:
    void ScheduleFallCheck(float seconds);
    // Turns the tail so that its right-hand axis points from the tail toward the body.
    void TurnTail(engine::Vec3 body, engine::Vec3 tail);
    void ResetPieces();
    void ShowAfter(float seconds);
    // A new history entry: the worm and the board as they are.
    void Record() const;
    // The board as it is into the history's NextCells; the worm as it is.
    CacheWormPieceUndo Snapshot() const;
    void Restore(const std::vector<CacheBlockUndo>& cells, const CacheWormPieceUndo& worm);
    void Refresh();

    void SetCreating(bool value) const;

    int m_PendingChecks = 0;
    engine::TweenHandle m_Arrival;
    bool m_Captured = false;
    InterfaceRef<ILevelGate> m_Level;
};
