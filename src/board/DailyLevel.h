#pragma once
// The day's generated level as the game's level record.
#include <cstdint>

#include "board/LevelData.h"
#include "solver/Model.h"

// The record of a generated level: its blueprint, stored solution, best length and hint mask.
LevelConfig LevelConfigOf(const sawdust::solver::Level& level);
