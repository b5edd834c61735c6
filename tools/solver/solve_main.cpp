// sawdust-solve LEVEL.json [--max-states N] [--max-memory MIB] [--threads N]: prints a shortest solution of one level.
#include <cstdio>
#include <string>
#include <string_view>

#include "solver/CommandLine.h"
#include "solver/LevelFile.h"
#include "solver/PeakMemory.h"
#include "solver/Solver.h"

using namespace sawdust::solver;

namespace {

// Turns the arguments into one level path and a set of search limits, loads the level, runs the
// search once and prints the outcome with its statistics. The exit code tells solved, unsolvable,
// gave up and bad input apart, so a script need not parse the text. Complaints go to stderr, the
// results to stdout.
constexpr const char* kUsage = "usage: sawdust-solve LEVEL.json [--max-states N] [--max-memory MIB] [--threads N]\n";

int Bad(const std::string& message) {
    std::fprintf(stderr, "sawdust-solve: %s\n", message.c_str());
    return kExitBadInput;
}

} // namespace

int main(int argc, char** argv) {
    const char* file = nullptr;
    SolveLimits limits;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        std::string error;
        if (a == "--help" || a == "-h") {
            std::printf("%sPrints a shortest command string (U, D, L, R) that wins the level, and how hard the "
                        "search was.\n%s%s",
                        kUsage, LimitsHelp().c_str(), StatusHelp("unsolvable (no command string wins)").c_str());
            return kExitOk;
        }
        // The break leaves only the switch, so an argument that is no limit option goes on to the
        // file checks below, while continue moves on to the next argument.
        switch (ReadLimitOption(argc, argv, i, limits, error)) {
        case OptionRead::Read: continue;
        case OptionRead::Bad: return Bad(error);
        case OptionRead::NotMine: break;
        }
        // Testing for an empty argument first keeps a[0] from reading an empty view.
        if (a.empty() || a[0] == '-') return Bad("unknown option '" + std::string(a) + "' (see --help)");
        if (file) return Bad("one level file at a time, got '" + std::string(file) + "' and '" + std::string(a) + "'");
        file = argv[i];
    }
    if (!file) return Bad("no level file given (see --help)");
    Level level;
    try {
        level = LoadLevel(file);
    } catch (const LevelError& e) {
        return Bad(e.what());
    }
    std::fputs(SettleThreads(limits).c_str(), stdout);
    const SolveResult r = Solve(Model(level), limits);
    // A run too short to time reports 0 instead of dividing by zero; 5000 states in 0.25 s give
    // 20000.
    const double rate = r.seconds > 0 ? static_cast<double>(r.visited) / r.seconds : 0.0;
    if (r.solved) std::printf("solution: %s\nlength: %zu\n", r.solution.c_str(), r.solution.size());
    else if (r.gaveUp) std::printf("gave up: no solution found within the limits\n");
    else std::printf("unsolvable: no command string wins %s\n", file);
    std::printf("states visited: %zu\ndepth: %d\nstates per second: %.0f\ntime: %.3f s\nestimated memory: %zu kB\n"
                "peak memory: %ld kB\n",
                r.visited, r.depth, rate, r.seconds, r.peakBytes >> 10, PeakMemoryKb());
    // Must come before the final return: a search stopped by its limits has not proved the level
    // unsolvable.
    if (r.gaveUp) {
        std::fprintf(stderr, "sawdust-solve: %s: %s\n", file, GaveUpMessage(r, limits).c_str());
        return kExitGaveUp;
    }
    return r.solved ? kExitOk : kExitUnsolvable;
}
