#pragma once
// The level pack: replaying stored solutions, deriving hint masks, checking and regenerating.
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "solver/Model.h"
#include "solver/Solver.h"

namespace sawdust::solver {

struct Replay {
    bool won = false;
    int winAt = -1;          // index of the command that won
    std::vector<bool> eaten; // per wood cell in build order
    std::vector<Outcome> outcomes;
    int fetches = 0;
    int maxGroups = 0;
    bool overlap = false;
    // Some command ends differently when coinciding events run in the other order.
    bool tieSensitive = false;
    State final;
};

// Plays commands from the start as the game would; commands after a win are refused.
Replay ReplaySolution(const Level& level, std::string_view commands);

// The hint mask of a level for a solution: one entry per cell in build order, false where the
// solution eats. The pack checker takes the source as a parameter so that another replay (the
// real game's) can stand in for the model's.
using HintMaskSource = std::function<std::vector<bool>(const Level&, std::string_view solution)>;
std::vector<bool> ModelHintMask(const Level& level, std::string_view solution);

struct LevelCheck {
    SolveResult optimum;
    std::vector<std::string> problems; // each makes the check fail
    std::vector<std::string> warnings; // fragile details worth knowing about
};

// Solves the level and compares the stored solution, its length and the mask with the result.
LevelCheck CheckLevel(const Level& level, const HintMaskSource& masks, const SolveLimits& limits = {});

// The level with a shortest solution (the stored one when it still is) and its mask.
Level Regenerate(const Level& level, const SolveResult& optimum, const HintMaskSource& masks);

// Moves that the first-run tutorial makes on normal level 0; both must be real steps there.
inline constexpr std::string_view kTutorialMoves = "RR";

struct PackFile {
    std::filesystem::path path; // relative to the pack folder, e.g. normal/000.json
    Level level;
};

// Every level of DIR/normal and DIR/hard in list order. Throws LevelError for a bad file or a
// folder that cannot be read.
std::vector<PackFile> LoadPack(const std::filesystem::path& dir);

// sawdust-pack: "check" or "regen". The report goes to out, one line for what went wrong to err.
// Returns the exit status: 0 ok, 1 some level fails, 2 bad files or folder, 3 some search gave up
// (and nothing else failed). The levels are solved side by side within one memory budget.
int RunPack(std::string_view mode, const std::filesystem::path& dir, std::ostream& out, std::ostream& err,
            const HintMaskSource& masks = ModelHintMask, const SolveLimits& limits = {});

} // namespace sawdust::solver
