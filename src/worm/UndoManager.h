#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "board/Grid.h"
#include "board/LevelData.h"
#include "engine/Math.h"
#include "infra/MonoSingleton.h"

struct CacheWormPieceUndo {
    GridPos headPosInMap;
    GridPos bodyPosInMap;
    GridPos tailPosInMap;
    engine::Vec2 direction;
    engine::Vec2 headPosition;
    engine::Vec2 bodyPosition;
    engine::Vec2 tailPosition;
};

// What an undo puts back on one wood cell.
struct CacheBlockUndo {
    bool canEat = false;
    GridPos PosInMap;
    bool isAvailable = false;
    bool isChecked = false;
    bool operator==(const CacheBlockUndo&) const = default;
};

// One entry of the history: the worm as it was and where the board's cells are kept. The
// cells of the newest entry are the manager's own copy of the whole board; every older entry
// keeps only what the step after it changed, as it was before, in the change list.
struct MovementData {
    CacheWormPieceUndo wormCache;
    uint32_t changesBegin = 0; // where its changes start in the change list
    uint16_t cellCount = 0;    // cells on the board when it was taken
    bool checkedKept = false;  // its changes begin with every cell's Checked flag
};

// The undo history of one level, oldest first. A step costs its entry and what it changed:
// a turn of the worm changes no cell, a bite one, a fall a few runs of cells in a column.
class UndoManager : public MonoSingleton<UndoManager> {
public:
    // Read only; the history changes through the calls below.
    std::vector<MovementData> movementDatas;

    // The board's cells for the next Push, in build order; filled by the caller, its room kept.
    std::vector<CacheBlockUndo>& NextCells() {
        m_Next.clear();
        return m_Next;
    }
    // A new newest entry: the worm given here, the cells put in NextCells.
    void Push(const CacheWormPieceUndo& worm);
    // The newest entry and its cells (empty history: nullptr).
    const MovementData* Newest() const { return movementDatas.empty() ? nullptr : &movementDatas.back(); }
    const std::vector<CacheBlockUndo>& NewestCells() const { return m_Newest; }
    void RemoveNewest();
    // Empties the history and what can be redone.
    void Clear();

    // Redo. Before an undo puts the newest entry back, KeepForRedo takes the worm given and the
    // board put in NextCells (the state the undo leaves) as what the undo's redo returns to; it
    // keeps only the cells that differ from the newest entry's, the board the undo restores.
    // A redo first pushes the board as it stands (the entry the undo removed, restored exactly
    // as it was) and then TakeRedo gives the worm and the whole board to put back (nullptr when
    // there is nothing to redo). The board is the manager's, valid until its next call.
    void KeepForRedo(const CacheWormPieceUndo& worm);
    const std::vector<CacheBlockUndo>* TakeRedo(CacheWormPieceUndo& worm);
    size_t RedoCount() const { return m_Redo.size(); }
    size_t RedoBytes() const { return m_Redo.size() * sizeof(MovementData) + m_RedoChanges.size(); }
    void ClearRedo();

    // Bytes the entries and their changes take (the copy of the newest board and the room kept
    // for growth not counted: they do not grow with the steps).
    size_t HistoryBytes() const { return movementDatas.size() * sizeof(MovementData) + m_Changes.size(); }
    // Every byte the history holds, room for growth included.
    size_t HeldBytes() const {
        return (movementDatas.capacity() + m_Redo.capacity()) * sizeof(MovementData) + m_Changes.capacity() +
               m_RedoChanges.capacity() + (m_Newest.capacity() + m_Next.capacity()) * sizeof(CacheBlockUndo);
    }

private:
    static_assert(kMaxBoardSide * kMaxBoardSide <= 0xffff, "a board's cell count must fit its entry");

    std::vector<uint8_t> m_Changes; // older entries' changes, oldest entry first
    std::vector<CacheBlockUndo> m_Newest;
    std::vector<CacheBlockUndo> m_Next;
    // What can be redone, the next redo last: each entry's worm and the cells by which its board
    // differs from the board its undo left, in the change list's encoding.
    std::vector<MovementData> m_Redo;
    std::vector<uint8_t> m_RedoChanges;
};
