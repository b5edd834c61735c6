#pragma once
// The breadth-first search of Solve cut into slices: each Run does a bounded amount of work and
// returns, so that a caller with one thread (the game's frame, the browser) goes on drawing and
// taking input while it searches. For the same model and limits its answer is Solve's: the same
// solution, states visited and depth, and a state limit met at the same place. A memory limit
// is met on this search's own estimate of what it holds, which need not be Solve's.
#include <cstddef>
#include <memory>

#include "solver/Model.h"
#include "solver/Solver.h"

namespace sawdust::solver {

class StepwiseSearch {
public:
    explicit StepwiseSearch(const Model& model, const SolveLimits& limits = {});
    ~StepwiseSearch();
    StepwiseSearch(const StepwiseSearch&) = delete;
    StepwiseSearch& operator=(const StepwiseSearch&) = delete;

    // Expands up to `budget` states (merging a state found into the visited set counts as a
    // quarter of one); true once finished. Run(0) does nothing.
    bool Run(size_t budget);
    bool Done() const;
    // Valid once Done(); `seconds` counts only the time spent inside Run.
    const SolveResult& Result() const;
    // Seconds spent inside Run so far, for a caller that sizes its slices by time.
    double Seconds() const;
    // Distinct states found so far, for a caller that shows progress.
    size_t Visited() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

} // namespace sawdust::solver
