#pragma once
#include "board/Grid.h"

// What the wood asks of the worm on it: whether a segment stands in a cell, since a group
// with the worm right below it does not fall. The board is told its worm; it never looks one up.
class IWormCells {
public:
    virtual ~IWormCells() = default;
    virtual bool Occupies(GridPos cell) const = 0;
};
