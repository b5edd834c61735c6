#pragma once
// The time-sliced search's interface over the blocking one, until the sliced search lands:
// Run does the whole search on its first call. Code written against it needs one line changed.
#include <cstddef>

#include "solver/Solver.h"

namespace sawdust::solver {

class BlockingSearch {
public:
    explicit BlockingSearch(const Model& model, const SolveLimits& limits = {}) : m_Model(model), m_Limits(limits) {}
    bool Run(size_t /*budget*/) {
        if (!m_Done) m_Result = Solve(m_Model, m_Limits);
        m_Done = true;
        return true;
    }
    bool Done() const { return m_Done; }
    const SolveResult& Result() const { return m_Result; }

private:
    const Model& m_Model;
    SolveLimits m_Limits;
    SolveResult m_Result;
    bool m_Done = false;
};

} // namespace sawdust::solver
