/*
 * Copies a solver level field by field into the game's level record. Its name fills both source
 * and Name; solution, length and hint mask are taken over as they stand.
 */
#include "board/DailyLevel.h"

LevelConfig LevelConfigOf(const sawdust::solver::Level& level) {
    LevelConfig config;
    config.LevelData.hard = level.hard;
    config.LevelData.Level = level.index;
    config.LevelData.Width = level.width;
    config.LevelData.Height = level.height;
    for (const auto& c : level.blueprint) config.LevelData.ListPosBluePrintBlock.push_back({c.x, c.y});
    config.source = level.name;
    config.Name = level.name;
    config.HintMask = level.hintMask;
    config.Solution = level.solution;
    config.SolutionLength = level.solutionLength;
    return config;
}
