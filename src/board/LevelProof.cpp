#include "board/LevelProof.h"

namespace sawdust {

void LevelProof::Prove(const LevelData& level) {
    Cancel();
    ++m_Generation;
    m_Level = level;
    m_Model = std::make_unique<solver::Model>(SolverLevel(level));
    m_Search = std::make_unique<ProofSearch>(*m_Model, m_Limits);
    m_Status = Status::Thinking;
}

void LevelProof::Cancel() {
    m_Search.reset();
    m_Model.reset();
    m_Solution.clear();
    m_Status = Status::Idle;
}

bool LevelProof::Step(size_t budget) {
    if (m_Status != Status::Thinking || !m_Search) return false;
    if (!m_Search->Run(budget)) return false;
    const solver::SolveResult& r = m_Search->Result();
    if (r.solved) {
        m_Verdict = Verdict::Solvable;
        m_Solution = r.solution;
    } else {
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
    case Status::Thinking: return "Still thinking...";
    case Status::Proven: break;
    }
    switch (m_Verdict) {
    case Verdict::Solvable:
        return "Solvable in " + std::to_string(m_Solution.size()) + (m_Solution.size() == 1 ? " move" : " moves");
    case Verdict::Unsolvable: return "Not solvable";
    case Verdict::CannotStand: return "Not solvable: the blueprint cannot stand";
    case Verdict::TooDeep: return "Too deep to prove";
    }
    return "";
}

} // namespace sawdust
