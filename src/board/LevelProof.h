#pragma once
// A proof of a level that runs a slice a frame: the editor asks it after every edit and goes on
// drawing and taking input meanwhile (the browser has one thread, so a search must never run
// to its end inside one frame). A new level cancels the search under way.
#include <cstddef>
#include <memory>
#include <string>

#include "board/LevelCode.h"
#include "solver/Model.h"
#include "solver/Solver.h"
#include "solver/Stepwise.h"

namespace sawdust {

// The search behind the proof, one slice a call.
using ProofSearch = solver::StepwiseSearch;

class LevelProof {
public:
    // A frame's share of the search, and the states of the first slice before any rate is known.
    static constexpr double kFrameSeconds = 0.004;
    static constexpr size_t kFirstSlice = 2000;

    enum class Status : uint8_t {
        Idle,     // nothing asked
        Thinking, // a search is under way
        Proven,   // the verdict is in
    };

    explicit LevelProof(const solver::SolveLimits& limits = LevelCodeLimits()) : m_Limits(limits) {}

    // Starts proving this level, dropping any search under way.
    void Prove(const LevelData& level);
    void Cancel();
    // One frame's work: slices sized at the rate the search has run so far, until the frame's
    // share is spent. Returns true when the verdict came in during this call.
    bool Step(double seconds = kFrameSeconds);
    // Up to `states` states and no more, whatever the time (for tests).
    bool StepStates(size_t states);

    Status GetStatus() const { return m_Status; }
    // Valid once Proven.
    Verdict GetVerdict() const { return m_Verdict; }
    const std::string& Solution() const { return m_Solution; }
    // Edits asked for so far (each Prove is one); lets a caller tell which level a verdict is for.
    uint64_t Generation() const { return m_Generation; }
    // What the editor shows.
    std::string Words() const;

private:
    solver::SolveLimits m_Limits;
    LevelData m_Level;
    std::unique_ptr<solver::Model> m_Model;
    std::unique_ptr<ProofSearch> m_Search;
    Status m_Status = Status::Idle;
    Verdict m_Verdict = Verdict::Unsolvable;
    std::string m_Solution;
    uint64_t m_Generation = 0;
    double m_Rate = 0.0; // states a second, as last measured
    bool Finish();
};

} // namespace sawdust
