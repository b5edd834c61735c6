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

    // Makes the visited set's first tables, which the first slice would otherwise make all at
    // once: a caller sharing its frames can do it in a frame of its own, before the first Run.
    void Prepare();
    // Expands up to `budget` states (merging a state found into the visited set counts as a
    // quarter of one); true once finished. Run(0) does nothing.
    bool Run(size_t budget);

    // A finished search gives back what it held at once, which in a browser takes longer than a
    // frame for the hardest levels. After this call it keeps it instead, until GiveBack does.
    void KeepWhenDone();
    // Gives back what the search holds a piece at a time (a block of states, a shard's table)
    // for about `seconds`, one piece at least; true once nothing is left. A search not finished
    // is stopped for good (Done, having given up). The destructor gives back what is left.
    bool GiveBack(double seconds);

    bool Done() const;
    // Valid once Done(); `seconds` counts only the time spent inside Run.
    const SolveResult& Result() const;
    // Seconds spent inside Prepare, Run and GiveBack so far, for a caller that sizes its slices
    // by time.
    double Seconds() const;
    // Distinct states found so far, for a caller that shows progress.
    size_t Visited() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

} // namespace sawdust::solver
