#pragma once
#include <cstdint>
#include <vector>

#include "board/Grid.h"

class RawBlock;

// One group of 4-connected wood cells, formed by a grouping pass and kept while it falls.
class CompareBlockProcessor {
public:
    bool CanMove = false;
    bool Available = true;
    std::vector<RawBlock*> ListLinkedBlocks;
    std::vector<RawBlock*> ListBottomBlocks;
    int32_t LowestY = 1000; // kept for the record; no rule reads it

    // CanMove becomes true when every bottom cell is free: not in row 1, no wood and no worm below.
    void LoadCanMove();
    bool HasWormBelow(GridPos pos) const;
    // Some bottom cell stands in row 1.
    bool BottomsBlockHasGroundBelow() const;
    void Reset();
    void MoveAllBlock();
};
