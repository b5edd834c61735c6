#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "board/Blocks.h"
#include "board/CompareBlockProcessor.h"
#include "board/IBoardRules.h"
#include "board/IWinCheck.h"
#include "board/IWormCells.h"
#include "board/Grid.h"
#include "board/LevelData.h"
#include "engine/Animator.h"
#include "engine/Render.h"
#include "engine/Scene.h"
#include "engine/Timeline.h"
#include "infra/InterfaceRef.h"
#include "rules/Board.h"

class RawBlock;
class BluePrint_Block;
class BluePrintManager;

// How a board comes in, the same for wood and blueprint: straight home, then (when it has a
// carrier) riding on the carrier for a while and sliding home from wherever that left it.
class BoardArrival {
public:
    // Cancels an arrival under way and puts the board at home, unparented.
    void GoHome(engine::Node& board, engine::Vec3 home);
    // Parents the board to the carrier at `offset` from it; after carryTime it lets go and the
    // board slides, linearly, to home() as it reads then.
    void Ride(engine::Node& board, engine::Node& carrier, engine::Vec3 offset, float carryTime, float slideTime,
              std::function<engine::Vec3()> home);
    bool IsActive() const { return m_Ride.IsActive() || m_Slide.IsActive(); }

private:
    engine::TweenHandle m_Ride;
    engine::TweenHandle m_Slide;
};

// The wood board: builds the cells of a level, finds them, and shows the groups' steps the
// rules take.
class RawBlockManager : public engine::Component {
public:
    // How long the new board rides on its carrier before it slides home, and the slide.
    static constexpr float kCarryTime = 2.3f;
    static constexpr float kSlideTime = 0.3f;

    RawBlockManager() = default;

    engine::Node* grabPosition = nullptr;
    engine::Vec3 defaultPosition;
    engine::Animator* animator = nullptr;
    std::vector<const engine::Sprite*> sprites; // edge pictures by neighbour mask
    std::vector<RawBlock*> ListRaw;
    // The blueprint beside this board: its outlines are refreshed with the wood's after a fall.
    BluePrintManager* bluePrintManager = nullptr;

    // Builds the board for a level record.
    void Init(const LevelData& data);

    // The level that judges this board (not owned; it may go first at teardown).
    void SetWinCheck(IWinCheck* check) { m_WinCheck = InterfaceRef<IWinCheck>(check); }
    // A cell was eaten or has landed: the level checks for a win.
    void CheckWin() const;
    // The worm on this board (not owned; it may go first at teardown).
    void SetWorm(IWormCells* worm) { m_Worm = InterfaceRef<IWormCells>(worm); }
    // The rules that move this board's groups (not owned; they may go first at teardown).
    void SetRules(IBoardRules* rules) { m_Rules = InterfaceRef<IBoardRules>(rules); }
    // A segment of the board's worm stands in `cell`; false without a worm.
    bool WormAt(GridPos cell) const {
        const IWormCells* worm = m_Worm.Get();
        return worm && worm->Occupies(cell);
    }
    sawdust::rules::Wood WormBits() const {
        const IWormCells* worm = m_Worm.Get();
        return worm ? worm->Bits() : 0;
    }

    // Lookups go through a cell index over the board's Width x Height. Position and IsAvailable
    // change on the board's own paths (build, bite, fall) and after an undo, which call
    // RebuildIndex; the answers are those of a scan of ListRaw in build order.
    RawBlock* GetRawBlockAvailableByPosition(GridPos pos) const;
    // The wood cell whose collider covers a world point on the layers in the mask: what the
    // scene's point query answers there, without asking the whole scene.
    RawBlock* CellAtPoint(engine::Vec2 world, uint32_t layerMask) const;
    void RebuildIndex();
    // A cell of this board has moved from `from` or changed IsAvailable (wasAvailable before).
    void OnCellChanged(RawBlock* cell, GridPos from, bool wasAvailable);
    int32_t GetCountAvailable() const;
    // The wood present, as the rules read a board.
    sawdust::rules::Wood WoodBits() const;
    // Every present cell has a place of its own on the rules' 8 x 8 grid, so WoodBits is the
    // whole board (always so in play).
    bool OnRulesGrid() const;

    // A grouping pass on the board as it stands (after cells were taken away by hand): the
    // rules step its free groups, at once and then in their chain.
    void ProcessCheckAllListAndMove();
    // The rules stepped a group one cell down: `cells` are where it stands now. Its cells'
    // pictures run down after them; the edge pictures follow when the step has ended.
    void StepGroup(sawdust::rules::Wood cells);
    // The edge pictures are redrawn after a grouping pass or a group's step, when a step of
    // the chain would have ended.
    void ScheduleRefresh();
    // Puts every cell where the rules' state has it: the present ones on their cells (named by
    // build order in `ids`), the others hidden.
    void PlaceCells(sawdust::rules::Wood wood, const sawdust::rules::CellIds& ids);

    void ChangeSpriteState();
    void Glossy();
    void Done();
    engine::Vec2 RawBLockPosition() const;

    // A step of a fall chain is still due, or a cell's fall animation is still running.
    bool IsFalling() const;
    // The carry-in of a new board is still under way.
    bool IsArriving() const;

protected:
    void Start() override;

private:
    void Capture();
    // The index slot of a cell, or -1 outside the board.
    int32_t Slot(GridPos pos) const {
        if (pos.x < 1 || pos.x > m_Width || pos.y < 1 || pos.y > m_Height) return -1;
        return (pos.x - 1) + (pos.y - 1) * m_Width;
    }
    void Claim(RawBlock* cell, GridPos pos);
    void Release(RawBlock* cell, GridPos pos);
    RawBlock* Scan(GridPos pos) const;

    // Per slot, the available cell standing there and how many claim it. Two at once never
    // happens in play; should it, that slot is answered by the scan, as before the index.
    std::vector<RawBlock*> m_Index;
    std::vector<uint8_t> m_Claims;
    std::vector<uint8_t> m_Present; // scratch of the edge pictures' pass, one per slot
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Strays = 0; // available cells indexed outside the board (none in play)

    CompareBlockProcessor m_Step; // the group being stepped, its room kept
    double m_RefreshAt = -1.0;    // when the edge pictures are next refreshed after a step
    BoardArrival m_Arrival;
    bool m_Captured = false;
    InterfaceRef<IWinCheck> m_WinCheck;
    InterfaceRef<IWormCells> m_Worm;
    InterfaceRef<IBoardRules> m_Rules;
};

inline RawBlock* RawBlockManager::GetRawBlockAvailableByPosition(GridPos pos) const {
    const int32_t slot = Slot(pos);
    if (slot < 0) return m_Strays > 0 ? Scan(pos) : nullptr;
    const auto s = static_cast<size_t>(slot);
    if (m_Claims[s] > 1) return Scan(pos);
    RawBlock* cell = m_Index[s];
    // A cell taken away by hand (not through the board) no longer counts.
    return cell && cell->IsAvailable && cell->Position == pos ? cell : nullptr;
}

// The blueprint board: the shape the wood must be carved into. It does not change during play.
class BluePrintManager : public engine::Component {
public:
    static constexpr float kCarryTime = 1.5f;
    static constexpr float kSlideTime = 0.3f;

    engine::Node* grabPosition = nullptr;
    engine::Vec3 defaultPosition;
    std::vector<const engine::Sprite*> sprites;
    std::vector<BluePrint_Block*> ListBlock;

    void Init(const LevelData& data);
    void ChangeSpriteState();
    // A cell of the blueprint stands at p (through an index built with the board).
    bool HasCell(GridPos p) const;
    // (largest x, largest y, 0) over the cells, each maximum starting from 0.
    engine::Vec3 GetMidPoint() const;
    bool IsArriving() const;

protected:
    void Start() override;

private:
    void Capture();
    void IndexCells();

    // Occupancy over the cells' bounding box; used while ListBlock still has the cells it was
    // built from, otherwise the list is scanned.
    std::vector<uint8_t> m_Occupied;
    GridPos m_Min;
    int32_t m_SpanX = 0;
    int32_t m_SpanY = 0;
    size_t m_Indexed = static_cast<size_t>(-1);

    BoardArrival m_Arrival;
    bool m_Captured = false;
};
