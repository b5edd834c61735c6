#pragma once
#include <cstdint>
#include <vector>

#include "board/Grid.h"

class RawBlock;

// One group of 4-connected wood cells as the scene moves it: the rules say which cells form
// it and when it steps; this moves their pictures.
class CompareBlockProcessor {
public:
    bool Available = true;
    std::vector<RawBlock*> ListLinkedBlocks;

    void Reset();
    void MoveAllBlock();
};
