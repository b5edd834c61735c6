#pragma once
#include "board/Grid.h"
#include "rules/Board.h"

// What the wood asks of the worm on it: whether a segment stands in a cell, since a group
// with the worm right below it does not fall. The board is told its worm; it never looks one up.
class IWormCells {
public:
    virtual ~IWormCells() = default;
    virtual bool Occupies(GridPos cell) const = 0;
    // The segments' cells on the rules' grid (those off it name no bit).
    virtual sawdust::rules::Wood Bits() const = 0;
};
