#pragma once
// Breadth-first search over resting states for a shortest winning command string.
#include <cstddef>
#include <string>

#include "solver/Model.h"

namespace sawdust::solver {

struct SolveLimits {
    size_t maxStates = 0; // 0: no limit
    unsigned threads = 0; // 0: one per core; the result does not depend on it
};

struct SolveResult {
    bool solved = false;
    bool gaveUp = false; // the state limit was reached first
    std::string solution;
    size_t visited = 0; // distinct resting states seen, the start included
    double seconds = 0.0;
};

SolveResult Solve(const Model& model, const SolveLimits& limits = {});

// Peak resident memory of this process in kB (VmHWM), 0 when unknown.
long PeakMemoryKb();

} // namespace sawdust::solver
