// sawdust-pack check|regen|report [DIR] [--max-states N] [--max-memory MIB] [--threads N]: checks or rewrites the
// stored solutions and hint masks, or reports how hard each level is. The masks come from replaying
// each solution in the real game.
#include <iostream>
#include <string>
#include <string_view>

#include "solver/CommandLine.h"
#include "solver/InGame.h"
#include "solver/Pack.h"

using namespace sawdust::solver;

int main(int argc, char** argv) {
    constexpr const char* kUsage = "usage: sawdust-pack check|regen|report [DIR] [--max-states N] [--max-memory MIB] [--threads N]\n";
    std::string mode;
    std::filesystem::path dir = SAWDUST_LEVEL_DIR;
    bool dirGiven = false;
    SolveLimits limits;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        std::string error;
        if (a == "--help" || a == "-h") {
            std::cout << kUsage
                      << "check: proves every level of DIR/normal and DIR/hard solvable, its stored solution shortest\n"
                         "and winning in the game, its hint mask derived from it. regen: rewrites what is stale.\n"
                         "report: per level the shortest solution's length, the resting states searched before it,\n"
                         "how many of them can no longer win, the first moves that still win, and the ordering\n"
                         "measure as a curve (see levels/FORMAT.md).\n"
                         "DIR defaults to "
                      << SAWDUST_LEVEL_DIR << ".\n"
                      << LimitsHelp()
                      << "  (the levels are solved side by side within the one memory limit, on as many threads\n"
                         "  as a search may use)\n"
                      << StatusHelp("some level fails the check");
            return kExitOk;
        }
        switch (ReadLimitOption(argc, argv, i, limits, error)) {
        case OptionRead::Read: continue;
        case OptionRead::Bad: std::cerr << "sawdust-pack: " << error << '\n'; return kExitBadInput;
        case OptionRead::NotMine: break;
        }
        if (a.empty() || a[0] == '-') {
            std::cerr << "sawdust-pack: unknown option '" << a << "' (see --help)\n";
            return kExitBadInput;
        }
        if (mode.empty()) mode = a;
        else if (!dirGiven) dir = a, dirGiven = true;
        else {
            std::cerr << "sawdust-pack: one folder at a time, got '" << dir.string() << "' and '" << a << "'\n";
            return kExitBadInput;
        }
    }
    if (mode.empty()) {
        std::cerr << "sawdust-pack: say check, regen or report (see --help)\n";
        return kExitBadInput;
    }
    std::cout << SettleThreads(limits) << std::flush;
    return RunPack(mode, dir, std::cout, std::cerr, GameHintMask, limits);
}
