#pragma once
#include <string>
#include <vector>

#include "board/LevelData.h"

namespace sawdust {

// The two level lists the game plays: the shipped pack from assets/levels, or, while a list
// has no files yet, a few small levels built into the program so the game still starts.
struct GameLevels {
    std::vector<LevelConfig> normal;
    std::vector<LevelConfig> hard;
    bool builtinNormal = false;
    bool builtinHard = false;
    std::string error; // a level file of the pack is broken: nothing is played
};

GameLevels LoadGameLevels(const std::string& levelsFolder);

// The fallback lists on their own (each level proven solvable; the stored solution wins it).
std::vector<LevelConfig> BuiltinLevels(bool hard);

} // namespace sawdust
