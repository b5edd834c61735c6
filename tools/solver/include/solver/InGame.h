#pragma once
// Levels played in the real game (the headless replay in simulated time), for the hint masks
// and for proving that a stored solution wins there too. Header-only, so that whatever links
// the headless game (the pack tool, the tests) has it without the solver library needing it.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "board/LevelData.h"
#include "platform/headless/Replay.h"
#include "solver/Model.h"

namespace sawdust::solver {

inline LevelConfig ToLevelConfig(const Level& level) {
    LevelConfig config;
    config.LevelData.hard = level.hard;
    config.LevelData.Level = level.index;
    config.LevelData.Width = level.width;
    config.LevelData.Height = level.height;
    for (const Cell& c : level.blueprint) config.LevelData.ListPosBluePrintBlock.push_back({c.x, c.y});
    config.Name = level.name;
    config.HintMask = level.hintMask;
    config.Solution = level.solution;
    return config;
}

struct GamePlay {
    bool rested = true;      // false when some command never came to rest
    int winAt = -1;          // index of the command after which the game had won, or -1
    std::vector<bool> eaten; // per wood cell in build order, after the last command
    std::vector<Cell> cells; // the wood present at rest after the last command, by x then y
};

// Creates the level and sends the commands one by one, each once the scene rests. Calls from
// several threads run at once: each replay is a game of its own.
inline GamePlay PlayInGame(const Level& level, std::string_view commands) {
    GameReplay game(ToLevelConfig(level));
    GamePlay play;
    play.rested = game.WaitForRest();
    for (size_t i = 0; i < commands.size() && play.rested; ++i) {
        play.rested = game.Apply(commands[i]);
        if (play.winAt < 0 && game.Won()) play.winAt = static_cast<int>(i);
    }
    play.eaten = game.EatenInBuildOrder();
    for (const GridPos& p : game.Cells()) play.cells.push_back({p.x, p.y});
    return play;
}

// The hint mask as the game sees it: true for every cell that the solution leaves standing.
// Throws std::runtime_error when the game does not win with exactly the solution's last command.
inline std::vector<bool> GameHintMask(const Level& level, std::string_view solution) {
    const GamePlay play = PlayInGame(level, solution);
    const std::string moves = "\"" + std::string(solution) + "\"";
    if (!play.rested) throw std::runtime_error("in the game, " + moves + " leaves the scene moving for good");
    if (play.winAt < 0) throw std::runtime_error("in the game, " + moves + " does not win");
    if (play.winAt + 1 != static_cast<int>(solution.size()))
        throw std::runtime_error("in the game, " + moves + " wins after " + std::to_string(play.winAt + 1) +
                                 " of its commands");
    std::vector<bool> mask = play.eaten;
    mask.flip();
    return mask;
}

} // namespace sawdust::solver
