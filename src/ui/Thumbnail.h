#pragma once
#include <vector>

#include "board/LevelData.h"
#include "engine/Math.h"

// A level's thumbnail, drawn from its own record: the block as a grid of small squares, the
// cells of the blueprint (what must remain) solid, the cells to be eaten faint.
struct ThumbnailSquare {
    engine::Vec2 centre; // relative to the centre of the box
    float side = 0.0f;
    bool blueprint = false;
};

// Fits the block (and any blueprint cell outside it) into a box, centred; `gap` is the share
// of each square left empty between neighbours.
std::vector<ThumbnailSquare> LayOutThumbnail(const LevelData& level, engine::Vec2 box, float gap = 0.12f);
