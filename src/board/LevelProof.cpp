/*
 * Spreads the search for a level's solution over many short calls. Prove sets up a model and a
 * search, Step or StepStates advances it, and Finish stores the verdict and frees both. Stepping
 * does nothing unless the status is Thinking.
 */
#include "board/LevelProof.h"

#include "infra/Strings.h"

#include <algorithm>
#include <cmath>

namespace sawdust {

void LevelProof::Prove(const LevelData& level) {
    Cancel();
    ++m_Generation;
    m_Level = level;
    m_Model = std::make_unique<solver::Model>(SolverLevel(level));
    // Made from the model, so it is built after it and dropped before it in Cancel and Finish.
    m_Search = std::make_unique<ProofSearch>(*m_Model, m_Limits);
    m_Status = Status::Thinking;
}

void LevelProof::Cancel() {
    m_Search.reset();
    m_Model.reset();
    m_Solution.clear();
    m_Status = Status::Idle;
}

bool LevelProof::StepStates(size_t states) {
    if (m_Status != Status::Thinking || !m_Search) return false;
    return m_Search->Run(states) && Finish();
}

bool LevelProof::Step(double seconds) {
    if (m_Status != Status::Thinking || !m_Search) return false;
    // Small slices, the clock read between them: a slow slice overruns the share by little.
    constexpr double kSlices = 4.0;
    double spent = 0.0;
    while (spent < seconds) {
        const double before = m_Search->Seconds();
        // At 1,000,000 states a second and a share of 0.004 s, a slice is 1000 states. The lower
        // bound of 16 keeps a slow search moving.
        const size_t budget = m_Rate > 0.0 ? std::clamp<size_t>(static_cast<size_t>(m_Rate * seconds / kSlices), 16, 1u << 20)
                                           : kFirstSlice;
        if (m_Search->Run(budget)) return Finish();
        const double took = m_Search->Seconds() - before;
        spent += took;
        // The geometric mean damps a single odd slice: 100,000 followed by a measured 400,000
        // gives 200,000.
        if (took > 0.0) m_Rate = m_Rate > 0.0 ? std::sqrt(m_Rate * static_cast<double>(budget) / took)
                                              : static_cast<double>(budget) / took;
        if (took <= 0.0 && m_Rate <= 0.0) break; // no clock to go by: one slice a frame
    }
    return false;
}

bool LevelProof::Finish() {
    const solver::SolveResult& r = m_Search->Result();
    if (r.solved) {
        m_Verdict = Verdict::Solvable;
        m_Solution = r.solution;
    } else {
        // gaveUp is tested first, since a search cut short proves nothing about the level.
        m_Verdict = r.gaveUp ? Verdict::TooDeep : UnsolvableVerdict(m_Level);
    }
    m_Search.reset();
    m_Model.reset();
    m_Status = Status::Proven;
    return true;
}

std::string LevelProof::Words() const {
    switch (m_Status) {
    case Status::Idle: return "";
    case Status::Thinking: return Tr("proof.thinking");
    case Status::Proven: break;
    }
    switch (m_Verdict) {
    case Verdict::Solvable:
        return TrCount("proof.solvable", static_cast<long long>(m_Solution.size()));
    case Verdict::Unsolvable: return Tr("proof.unsolvable");
    case Verdict::CannotStand: return Tr("proof.cannotStand");
    case Verdict::TooDeep: return Tr("proof.tooDeep");
    }
    return "";
}

} // namespace sawdust
