#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "board/IBoardRules.h"
#include "board/Grid.h"
#include "board/IWormCells.h"
#include "engine/Math.h"
#include "engine/Scene.h"
#include "infra/InterfaceRef.h"
#include "infra/MonoSingleton.h"
#include "rules/Board.h"
#include "rules/Play.h"
#include "rules/Timing.h"
#include "worm/ILevelGate.h"
#include "worm/IRulesWatcher.h"

class RawBlock;
class RawBlockManager;
class BluePrintManager;
class BodyWorm;
class TailWorm;
class TailDelay;
class HeadWorm;
class LineBody;
class HandGrabWormIn;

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

    explicit WormPiece(GridPos start = {}) : PosInMap(start) {}

    // Back on the start cell at once, tweens stopped.
    void OnReset();
    // One cell of fall: the cell drops at once, the node follows over Worm_TimeFall.
    void FallDown();

    // Captures the start values once; Start does it, and so does the first use before it.
    void Capture();

protected:
    void Start() override { Capture(); }

private:
    bool m_Captured = false;
};

// The player's piece, and the level's rules: every command goes to the level's rules::Play,
// driven on the scene's clock, and the worm and the wood show its events (step, bite, turn,
// group step, fall, fetch-back, undo, win) as they fall due.
class WormController : public MonoSingleton<WormController>, public IWormCells, public IBoardRules {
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

    // A new level: its rules start on the full board, the worm shows after kRespawn. The
    // boards have been built for it already.
    void StartLevel(const sawdust::rules::Level& level);
    // The level's rules (none before the first level).
    const sawdust::rules::Play* Model() const { return m_Play.get(); }
    sawdust::rules::Play* Model() { return m_Play.get(); }

    void Move(MOVE_DIRECTION _Direction);
    void Respawn();
    void Flip();
    void Eat(RawBlock* rawBlock);

    // A fall check now, on the worm and board as they stand.
    void CheckFall();
    // The rules' hold on the worm where it stands (a segment in row 1, or touching wood whose
    // group stands on the floor).
    bool IsTouchGround() const;

    // The hand has put the worm on its start cells: hidden until it arrives.
    void PreCheckOut();

    void UndoMovement();
    // Takes the last undone step again: the board, worm and history as they were before that
    // undo. Refused while the worm is away, as an undo is; a new step or a new level forgets
    // what can be redone.
    void RedoMovement();
    bool CanRedo() const { return m_Play && m_Play->RedoSize() > 0; }

    // The presentation's reaction to a new facing (head turn and mirror, strips).
    void AnimChange(engine::Vec2 direct);

    // A fall check is still due (the step or fall sequence has not ended).
    bool IsFallCheckPending() const { return m_Play && m_Play->FallCheckDue(); }
    // Respawn or put-back is still under way.
    bool IsArriving() const { return m_Play && m_Play->ArriveDue(); }

    // IBoardRules, for the wood.
    bool GroupsInFlight() const override { return m_Play && m_Play->ChainDue(); }
    void Regroup() override;

    void Capture();

    // The segments' cells as the rules read them (head, body, tail).
    sawdust::rules::Worm Cells() const;
    // A segment stands in `cell` (what the wood under which it stands asks).
    bool Occupies(GridPos cell) const override;
    sawdust::rules::Wood Bits() const override { return sawdust::rules::WormBits(Cells()); }

    // The level the worm plays in (not owned; it may go first at teardown). Without one the
    // worm moves ungated.
    void SetLevel(ILevelGate* level) { m_Level = InterfaceRef<ILevelGate>(level); }
    // Who follows the rules' commands and events (not owned; none: nobody).
    void SetWatcher(IRulesWatcher* watcher) { m_Watcher = InterfaceRef<IRulesWatcher>(watcher); }

protected:
    void Start() override { Capture(); }

private:
    // Turns the tail so that its right-hand axis points from the tail toward the body.
    void TurnTail(engine::Vec3 body, engine::Vec3 tail);
    void ResetPieces();
    void Refresh();
    void SetCreating(bool value) const;

    // The rules' clock: the scene's real time to the nearest microsecond, as the scene's own
    // delayed calls round their due times. Work due by the scene's time runs first, so
    // nothing due between it and the rounded microsecond runs before its frame.
    sawdust::rules::Time Clock() const;
    void CatchUp();
    static sawdust::rules::Time DueAt(const void* context, sawdust::rules::Time now, sawdust::rules::Time delay);
    // The board and worm the scene shows, taken as the rules' state when they differ from it
    // at rest (a position set up by hand); false if the rules cannot name the board.
    bool TakeSceneState();
    // Shows every event the rules have logged since the last call, in order, then wakes at
    // the rules' next due moment.
    void Show();
    void ShowEvent(const sawdust::rules::Event& e, bool& skipWin);
    void ShowStep();
    void ShowOffBoard();
    void ShowBite(sawdust::rules::Wood cell, bool winToo);
    void ShowFall();
    void ShowCarriedBack();
    void ShowArrived();
    void ShowRestored();
    void Wake();
    // Where a segment's node stands on `cell`.
    engine::Vec3 PlaceOf(GridPos cell) const;

    std::unique_ptr<sawdust::rules::Play> m_Play;
    sawdust::rules::EventLog m_Log;
    engine::TweenHandle m_Wake;
    sawdust::rules::Time m_WakeAt = sawdust::rules::kNever;
    sawdust::rules::Worm m_StepFrom; // the worm before the command being shown
    bool m_Captured = false;
    InterfaceRef<ILevelGate> m_Level;
    InterfaceRef<IRulesWatcher> m_Watcher;
};
