#pragma once
#include <vector>

#include "board/Grid.h"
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

struct CacheBlockUndo {
    bool canEat = false;
    GridPos PosInMap;
    engine::Vec2 position;
    bool isAvailable = false;
    bool isChecked = false;
};

// One snapshot of the worm and of every wood cell, in the board's build order.
struct MovementData {
    CacheWormPieceUndo wormCache;
    std::vector<CacheBlockUndo> blockCache;
};

// The undo history of one level, oldest first.
class UndoManager : public MonoSingleton<UndoManager> {
public:
    std::vector<MovementData> movementDatas;

    void RemoveNewest() {
        if (movementDatas.empty()) return;
        // The newest entry's cells make room for the next snapshot: undo and redo of a move
        // allocate nothing.
        m_Spare = std::move(movementDatas.back().blockCache);
        movementDatas.pop_back();
    }
    // An empty cell list for a new snapshot, with the room of the last one removed.
    std::vector<CacheBlockUndo> TakeCellBuffer() {
        std::vector<CacheBlockUndo> cells = std::move(m_Spare);
        m_Spare = {};
        cells.clear();
        return cells;
    }

private:
    std::vector<CacheBlockUndo> m_Spare;
};
