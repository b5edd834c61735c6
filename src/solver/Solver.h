#pragma once
// Breadth-first search over resting states for a shortest winning command string.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "solver/Model.h"

namespace sawdust::solver {

// The defaults stop a search that no shipped level needs (the hardest visits about 1.5 million
// states in about 100 MiB) long before it takes a machine down: a full 8 x 8 board whose blueprint
// asks little of its columns would otherwise grow without end.
inline constexpr uint64_t kDefaultMaxStates = 40'000'000;
inline constexpr uint64_t kDefaultMaxMemoryMib = 2048;
// Parents are stored as 32-bit indexes.
inline constexpr uint64_t kMostStates = 4'000'000'000;
inline constexpr uint64_t kMostMemoryMib = 1 << 20;

// Memory that searches running side by side draw on together.
class MemoryBudget {
public:
    explicit MemoryBudget(size_t bytes) : m_Limit(bytes) {}
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    // False, taking nothing, when the bytes would pass the limit.
    bool Take(size_t bytes);
    void Give(size_t bytes) { m_Used -= bytes; }
    size_t Limit() const { return m_Limit; }

private:
    const size_t m_Limit;
    std::atomic<size_t> m_Used{0};
};

struct SolveLimits {
    uint64_t maxStates = kDefaultMaxStates;
    uint64_t maxMemoryMib = kDefaultMaxMemoryMib; // the search's own estimate of what it holds
    unsigned threads = 0;                         // 0 or 1: on the calling thread; the result does not depend on it
    // When set, memory is drawn from here instead of from a budget of maxMemoryMib of its own.
    MemoryBudget* shared = nullptr;
};

struct SolveResult {
    bool solved = false;
    bool gaveUp = false;       // a limit was reached first
    bool memoryLimit = false;  // that limit was the memory one (else the state limit)
    std::string solution;
    size_t visited = 0;        // distinct resting states seen, the start included
    int depth = 0;             // every command string of up to this many commands was tried
    size_t peakBytes = 0;      // the search's estimate of the most it held at once
    double seconds = 0.0;
};

SolveResult Solve(const Model& model, const SolveLimits& limits = {});

// One line for a search that gave up: which limit, how far it got, and the option that raises it.
std::string GaveUpMessage(const SolveResult& result, const SolveLimits& limits);

} // namespace sawdust::solver
