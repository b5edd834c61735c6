#pragma once
// Level sources drawn as text (levels.txt): each level is a name line and its board, top row first.
//
//   [normal]            list of the levels that follow ([normal] or [hard])
//   = Stairs            a level's name
//   ...                 its board: '#' wood that stays (the blueprint), '.' wood to eat
//   #..
//   ##.
//
// A blank line or the next '=' ends a board; lines starting with ';' are comments.
#include <string>
#include <string_view>
#include <vector>

#include "solver/Model.h"

namespace sawdust::solver {

// Levels in source order; Level indexes count within each list. Throws LevelError naming the line.
std::vector<Level> ParseLevelSource(std::string_view text, const std::string& source);

} // namespace sawdust::solver
