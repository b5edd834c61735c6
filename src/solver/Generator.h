#pragma once
// The daily level: made from the date alone, so every player gets the same one without asking
// a server, and proven by the search before anyone sees it.
//
// How: generate and test. A small PRNG seeded by the day and the generator's version draws
// boards of 3 to 5 cells a side (3 x 3 aside) and grows a blueprint on each from the floor up (half of them
// mirror-symmetric, which is what makes a handful of cells read as a thing: a cup, a tower, a
// tree), one neighbouring cell at a time, so every shape is connected and stands on the floor.
// Each candidate is searched breadth first; it is kept only when the search proves it, its
// shortest solution lies within the band, and that solution wins cleanly (the wood rests as
// the blueprint after the win, and the answer does not hang on the order of coinciding events,
// nor does the worm fall into wood). Of the first kPicks candidates kept, the day plays the
// one with the largest measure. Working backwards from a solved board was the other way in,
// but it cannot tell a shortest solution from a long one; the forward search proves both that
// the level can be won and how short it can be, and the generator is only as good as that.
//
// The band: the shortest solution takes kFewestMoves to kMostMoves commands, and its search
// holds at most kCandidateStates resting states (a bound on how much there is to try, which is
// also what keeps a day's generation inside its time). The measure between the kept candidates
// is moves + log2(states searched): the length of the work plus, on a log scale, how much a
// player can wander into.
//
// Distinct days: a shape's key (the blueprint moved to the corner) hashes to one of
// kDistinctDays classes, and a day takes only shapes of its own class (the day number modulo
// kDistinctDays), so no two days closer than kDistinctDays (more than eleven years) can share
// a blueprint; shapes of the shipped levels are passed over by their keys.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "solver/Model.h"
#include "solver/Solver.h"

namespace sawdust::solver {

// Bump when anything changes what a date makes: the days' levels change with it.
inline constexpr int kGeneratorVersion = 1;

inline constexpr int kFewestMoves = 8;
inline constexpr int kMostMoves = 45;
inline constexpr uint64_t kCandidateStates = 150'000;
inline constexpr int kPicks = 2;
inline constexpr int64_t kDistinctDays = 4096;
// A day that has found nothing after this many searches gives up (none of the 4096 days from
// 2027-01-01 needs more than a dozen).
inline constexpr int kMostSearches = 400;

// Our own generator: the standard distributions differ between C++ libraries, and the level
// of a date must be the same in every build.
class DailyRandom {
public:
    explicit DailyRandom(uint64_t seed) : m_State(seed) {}
    uint64_t Next() {
        uint64_t z = (m_State += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // 0..n-1 (n at least 1); the slight bias of a modulo over 64 bits does not matter here.
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }

private:
    uint64_t m_State;
};

// The blueprint moved so that its lowest and leftmost cells lie in row 1 and column 1.
Wood ShapeKey(Wood blueprint);
// Connected, and standing on the floor as a whole: wood in this shape rests as it is.
bool Stands(Wood blueprint);
// The keys of the shipped levels' blueprints, sorted; a test holds them to assets/levels.
std::span<const Wood> ShippedShapeKeys();
// The class of kDistinctDays a shape belongs to.
int64_t ShapeClass(Wood key);

// The hint mask for a solution as the model plays it: per wood cell in build order, false
// where the solution eats.
std::vector<bool> HintMaskOf(const Level& level, std::string_view solution);

struct DailyStats {
    uint64_t shapes = 0;   // shapes drawn
    int searches = 0;      // candidates searched
    uint64_t states = 0;   // resting states searched over all of them
    double measure = 0.0;  // the chosen level's
};

// Makes one day's level a slice at a time, so the game can spread it over frames. The search
// runs inside Run; the budget is in resting states (about what 4 ms of work expands).
class DailyGenerator {
public:
    explicit DailyGenerator(int64_t day, uint64_t maxMemoryMib = 256);
    ~DailyGenerator();
    DailyGenerator(const DailyGenerator&) = delete;
    DailyGenerator& operator=(const DailyGenerator&) = delete;

    // Works through about `budget` states; true once finished.
    bool Run(size_t budget);
    bool Done() const { return m_Done; }
    // Finished without a level (no day of the supported dates does).
    bool Failed() const { return m_Done && !m_Found; }
    // Valid once Done() and not Failed().
    const Level& Result() const { return m_Best; }
    const DailyStats& Stats() const { return m_Stats; }
    int64_t Day() const { return m_Day; }

private:
    struct Candidate;
    bool DrawShape(Level& out);
    void Judge(const Level& level, const SolveResult& result);

    int64_t m_Day;
    uint64_t m_MaxMemoryMib;
    DailyRandom m_Random;
    std::unique_ptr<Candidate> m_Current;
    std::vector<Wood> m_Tried; // the boards searched so far: blueprint and height
    Level m_Best;
    DailyStats m_Stats;
    int m_Kept = 0;
    bool m_Found = false;
    bool m_Done = false;
};

// The whole day's level at once (the tools, the tests). Throws std::runtime_error for a day
// that finds none.
Level GenerateDaily(int64_t day, DailyStats* stats = nullptr);

} // namespace sawdust::solver
