// sawdust-solve LEVEL.json [--max-states N]: prints a shortest solution of one level.
#include <cstdio>
#include <cstring>
#include <string>

#include "solver/LevelFile.h"
#include "solver/Solver.h"

using namespace sawdust::solver;

int main(int argc, char** argv) {
    const char* file = nullptr;
    SolveLimits limits;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--max-states") == 0 && i + 1 < argc) limits.maxStates = std::stoull(argv[++i]);
        else if (!file && argv[i][0] != '-') file = argv[i];
        else file = nullptr, i = argc;
    }
    if (!file) {
        std::fprintf(stderr, "usage: sawdust-solve LEVEL.json [--max-states N]\n");
        return 2;
    }
    Level level;
    try {
        level = LoadLevel(file);
    } catch (const LevelError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    const SolveResult r = Solve(Model(level), limits);
    const double rate = r.seconds > 0 ? static_cast<double>(r.visited) / r.seconds : 0.0;
    if (r.solved) {
        std::printf("solution: %s\nlength: %zu\n", r.solution.c_str(), r.solution.size());
    } else if (r.gaveUp) {
        std::printf("gave up: no solution within %zu states\n", r.visited);
    } else {
        std::printf("unsolvable: no command string wins %s\n", file);
    }
    std::printf("states visited: %zu\nstates per second: %.0f\ntime: %.3f s\npeak memory: %ld kB\n", r.visited, rate,
                r.seconds, PeakMemoryKb());
    return r.solved ? 0 : 1;
}
