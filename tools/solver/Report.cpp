/*
 * Measures how hard a level is by exploring the states reachable from its start and finding those
 * that can no longer win. MeasureLevel explores forward with Model::Next, using StateSet to number
 * the states, then walks the recorded moves backwards from the winning commands. Measure turns the
 * counts into one number, and MeasureOrder arranges levels by such numbers.
 */
#include "solver/Report.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sawdust::solver {
namespace {

// These three take the top of the index range, so a value below kDeadMove is a real state's index.
constexpr uint32_t kNoMove = UINT32_MAX;       // refused or blocked: nothing happens
constexpr uint32_t kWinMove = UINT32_MAX - 1;   // the command wins
constexpr uint32_t kDeadMove = UINT32_MAX - 2;  // the board can no longer hold the blueprint

// The states found so far, by index in the order found, with an open-addressed index over them.
class StateSet {
public:
    // The state's index, adding it when new; fresh tells which.
    uint32_t Find(Wood wood, uint16_t worm, bool& fresh) {
        // The table stays at most half full, so probing always meets an empty slot and ends. The
        // test also creates the table on the first call, before the mask is taken from its size.
        if ((woods.size() + 1) * 2 > m_Slots.size()) Grow();
        const size_t mask = m_Slots.size() - 1;
        for (size_t i = StateHash(wood, worm) & mask;; i = (i + 1) & mask) {
            const uint32_t there = m_Slots[i];
            if (there == 0) {
                woods.push_back(wood);
                worms.push_back(worm);
                m_Slots[i] = static_cast<uint32_t>(woods.size());
                fresh = true;
                return static_cast<uint32_t>(woods.size() - 1);
            }
            if (woods[there - 1] == wood && worms[there - 1] == worm) {
                fresh = false;
                return there - 1;
            }
        }
    }

    // The two vectors run in parallel, and a state's index never changes once given.
    std::vector<Wood> woods;
    std::vector<uint16_t> worms;

private:
    void Grow() {
        // Sizes start at 1024 and double, so they stay powers of two and size - 1 works as a mask.
        // The stored states are known to differ, so they are placed without comparing.
        std::vector<uint32_t> slots(std::max<size_t>(1024, m_Slots.size() * 2), 0);
        const size_t mask = slots.size() - 1;
        for (uint32_t k = 0; k < woods.size(); ++k) {
            size_t i = StateHash(woods[k], worms[k]) & mask;
            while (slots[i] != 0) i = (i + 1) & mask;
            slots[i] = k + 1;
        }
        m_Slots.swap(slots);
    }

    std::vector<uint32_t> m_Slots; // index + 1, 0 for an empty slot
};

} // namespace

Difficulty MeasureLevel(const Level& level, size_t maxStates, std::vector<State>* deadEnds) {
    const Model model(level);
    Difficulty d;
    StateSet set;
    std::vector<std::array<uint32_t, 4>> moves;
    std::vector<uint32_t> depth;
    const State start = model.Start();
    bool fresh = false;
    set.Find(start.wood, PackWorm(start.worm), fresh);
    depth.push_back(0);
    int shortest = -1;
    // Breadth first, so each state's depth is its distance from the start.
    for (size_t i = 0; i < set.woods.size(); ++i) {
        // The set doubles as the queue, since Find appends new states while this loop runs. Past
        // the limit the result returns unmeasured, with the count reached so far.
        if (set.woods.size() > maxStates) {
            d.reachable = set.woods.size();
            return d;
        }
        // This is a copy, because Find may reallocate the vectors while the commands are tried.
        const State s{set.woods[i], UnpackWorm(set.worms[i])};
        std::array<uint32_t, 4> out{};
        for (Command c : kCommands) {
            uint32_t& to = out[static_cast<size_t>(c)];
            const Successor r = model.Next(s, c);
            if (r.outcome == Outcome::Refused || r.outcome == Outcome::Blocked) to = kNoMove;
            else if (r.won) {
                to = kWinMove;
                // Depths never decrease along the queue, so the first win found is a shortest one.
                if (shortest < 0) shortest = static_cast<int>(depth[i]) + 1;
            } else if (!model.CanStillWin(r.state.wood)) to = kDeadMove;
            else {
                to = set.Find(r.state.wood, PackWorm(r.state.worm), fresh);
                if (fresh) depth.push_back(depth[i] + 1);
            }
        }
        moves.push_back(out);
    }
    d.reachable = set.woods.size();
    if (shortest < 0) return d;

    // A state can still win when one of its commands wins or leads to one that can: walk the
    // edges backwards from the winning commands.
    const size_t n = moves.size();
    // The edges into state t end up in from[firstIn[t]] up to, but not including, from[firstIn[t +
    // 1]]. States with 2, 0 and 1 incoming edges give firstIn 0, 2, 2, 3.
    std::vector<uint32_t> firstIn(n + 1, 0), from;
    for (const auto& out : moves)
        for (uint32_t to : out)
            if (to < kDeadMove) ++firstIn[to + 1];
    for (size_t k = 0; k < n; ++k) firstIn[k + 1] += firstIn[k];
    from.resize(firstIn[n]);
    std::vector<uint32_t> fill(firstIn.begin(), firstIn.end() - 1);
    std::vector<uint32_t> queue;
    std::vector<bool> canWin(n, false);
    for (uint32_t k = 0; k < n; ++k) {
        for (uint32_t to : moves[k]) {
            if (to < kDeadMove) from[fill[to]++] = k;
            if (to == kWinMove && !canWin[k]) {
                // Marking a state as it is queued keeps it from being queued twice.
                canWin[k] = true;
                queue.push_back(k);
            }
        }
    }
    for (size_t q = 0; q < queue.size(); ++q)
        for (uint32_t j = firstIn[queue[q]]; j < firstIn[queue[q] + 1]; ++j)
            if (!canWin[from[j]]) {
                canWin[from[j]] = true;
                queue.push_back(from[j]);
            }

    d.measured = true;
    d.length = shortest;
    // Only states nearer than the shortest win are counted, and the sorted depths let the loop
    // stop at the first one beyond. The start has depth 0, so visited is at least 1.
    for (size_t k = 0; k < n && depth[k] < static_cast<uint32_t>(shortest); ++k) {
        ++d.visited;
        if (canWin[k]) continue;
        ++d.deadEnds;
        if (deadEnds) deadEnds->push_back({set.woods[k], UnpackWorm(set.worms[k])});
    }
    for (uint32_t to : moves[0]) {
        if (to == kNoMove) continue;
        ++d.firstMoves;
        // A move into a dead board counts as a first move but not as a winning one.
        d.winningFirstMoves += to == kWinMove || (to < kDeadMove && canWin[to]);
    }
    d.measure = Measure(d);
    return d;
}

double Measure(const Difficulty& d) {
    if (!d.measured || d.visited == 0) return 0.0;
    // A length of 20 with 16 dead ends among 64 states and one winning first move gives 20 * 1.25
    // * 1.1 + 6 = 33.5.
    const double deadShare = static_cast<double>(d.deadEnds) / static_cast<double>(d.visited);
    const double narrow = d.winningFirstMoves <= 1 ? 1.1 : 1.0;
    return d.length * (1.0 + deadShare) * narrow + std::log2(static_cast<double>(d.visited));
}

std::vector<size_t> MeasureOrder(const std::vector<double>& measures, bool keepFirst) {
    std::vector<size_t> order(measures.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    const auto rest = order.begin() + (keepFirst && !order.empty() ? 1 : 0);
    std::stable_sort(rest, order.end(), [&](size_t a, size_t b) { return measures[a] < measures[b]; });
    // Each full run of five swaps its last two, so the hardest comes fourth and an easier one
    // follows: a b c d e becomes a b c e d. A shorter run at the end stays sorted.
    for (auto run = rest; order.end() - run >= 5; run += 5) std::swap(run[3], run[4]);
    return order;
}

} // namespace sawdust::solver
