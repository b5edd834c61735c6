/*
 * Finds a shortest winning command string by a breadth-first search over resting states, layer by
 * layer. Threads expand chunks of the current layer into batches; then each shard of the visited
 * set drops the children it already knows, and the rest form the next layer. Nodes stay in one
 * list and point back to their parents, so a win is turned into a path by walking backwards.
 * Results are merged in chunk order, which makes the answer independent of the number of threads.
 */
#include "solver/Solver.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

namespace sawdust::solver {
namespace {

// A resting state found by the search, with the command that first reached it.
struct Node {
    Wood wood;
    // Index into the node list of Solve, which must therefore stay within 32 bits.
    uint32_t parent;
    uint16_t worm;
    uint8_t move;
};

constexpr int kShardBits = 8;
constexpr size_t kShards = size_t{1} << kShardBits;
constexpr size_t kChunk = 2048; // frontier nodes per unit of parallel work

// The top bits of the result choose the shard and the low bits the slot in it, so keys that share
// a shard still spread over its table.
uint64_t Hash(Wood wood, uint16_t worm) {
    uint64_t h = (wood ^ (uint64_t{worm} << 48 | worm)) * 0x9E3779B97F4A7C15ULL;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ULL;
    return h ^ (h >> 29);
}

// One shard of the visited set: open addressing with the keys in the table, so that a probe
// costs one cache miss. A packed worm is never 0, which marks an empty slot.
class Shard {
public:
    bool Insert(Wood wood, uint16_t worm, uint64_t hash) {
        // At most 70% of the slots are filled, so a probe always meets an empty one and ends. A
        // table of 1024 takes 716 entries and doubles for the next; the first insert grows it from
        // nothing.
        if ((m_Count + 1) * 10 > m_Worms.size() * 7) Grow();
        if (!Place(wood, worm, hash)) return false;
        ++m_Count;
        return true;
    }

private:
    bool Place(Wood wood, uint16_t worm, uint64_t hash) {
        // Sizes start at 1024 and double, so they are powers of two and the mask wraps the probe
        // around.
        const size_t mask = m_Worms.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            if (m_Worms[i] == 0) {
                m_Woods[i] = wood;
                m_Worms[i] = worm;
                return true;
            }
            if (m_Woods[i] == wood && m_Worms[i] == worm) return false;
        }
    }

    void Grow() {
        std::vector<Wood> woods(std::max<size_t>(1024, m_Woods.size() * 2));
        std::vector<uint16_t> worms(woods.size(), 0);
        // After the swaps the old entries are in the locals and the members are empty, ready for
        // Place. The count stays, since entries only move.
        woods.swap(m_Woods);
        worms.swap(m_Worms);
        for (size_t i = 0; i < worms.size(); ++i)
            if (worms[i]) Place(woods[i], worms[i], Hash(woods[i], worms[i]));
    }

    std::vector<Wood> m_Woods;
    std::vector<uint16_t> m_Worms;
    size_t m_Count = 0;
};

// Runs work(i) for i in 0..n-1; inline when there is little to share.
void ParallelFor(unsigned threads, size_t n, const std::function<void(size_t)>& work) {
    if (threads <= 1 || n <= 1) {
        for (size_t i = 0; i < n; ++i) work(i);
        return;
    }
    std::atomic<size_t> next{0};
    // The threads are joined when this goes out of scope, so the caller may read the results right
    // after the call.
    std::vector<std::jthread> pool;
    for (unsigned t = 0; t < std::min<size_t>(threads, n); ++t)
        pool.emplace_back([&] {
            for (size_t i; (i = next++) < n;) work(i);
        });
}

// Children of one chunk of the frontier, sorted by shard.
struct Batch {
    std::vector<Node> children;
    std::vector<uint64_t> hashes;
    // The children of shard s lie from begin[s] up to, but not including, begin[s + 1].
    std::array<uint32_t, kShards + 1> begin{};
    uint64_t win = UINT64_MAX; // (parent << 2 | command) of the first winning command
};

} // namespace

SolveResult Solve(const Model& model, const SolveLimits& limits) {
    const auto began = std::chrono::steady_clock::now();
    const unsigned threads = limits.threads ? limits.threads : std::max(1u, std::thread::hardware_concurrency());
    SolveResult result;
    std::vector<Node> nodes;
    std::vector<Shard> shards(kShards);
    const State start = model.Start();
    const uint16_t startWorm = PackWorm(start.worm);
    // The start goes into the visited set too, or a path leading back to it would add it again.
    shards[Hash(start.wood, startWorm) >> (64 - kShardBits)].Insert(start.wood, startWorm, Hash(start.wood, startWorm));
    nodes.push_back({start.wood, 0, startWorm, 0});

    for (size_t layerBegin = 0, layerEnd = 1; layerBegin < layerEnd;) {
        // Rounded up: 2049 nodes make two chunks.
        const size_t chunks = (layerEnd - layerBegin + kChunk - 1) / kChunk;
        std::vector<Batch> batches(chunks);
        ParallelFor(threads, chunks, [&](size_t k) {
            Batch& b = batches[k];
            std::vector<Node> found;
            const size_t from = layerBegin + k * kChunk, to = std::min(layerEnd, from + kChunk);
            // Parents are taken in rising order, so after the first win no later one in this chunk
            // could give a smaller key.
            for (size_t i = from; i < to && b.win == UINT64_MAX; ++i) {
                const State s{nodes[i].wood, UnpackWorm(nodes[i].worm)};
                for (Command c : kCommands) {
                    const StepResult r = model.Apply(s, c);
                    if (r.outcome == Outcome::Refused || r.outcome == Outcome::Blocked) continue;
                    if (r.won) {
                        // Sorts by parent and then by command: parent 5 with command 2 gives 22.
                        // The smallest key of the layer is thus the same whichever thread finishes
                        // first. Command values must fit in two bits.
                        b.win = uint64_t{i} << 2 | static_cast<uint64_t>(c);
                        break;
                    }
                    found.push_back({r.state.wood, static_cast<uint32_t>(i), PackWorm(r.state.worm),
                                     static_cast<uint8_t>(c)});
                }
            }
            // Counting sort by shard, keeping generation order within a shard.
            std::vector<uint64_t> hashes(found.size());
            for (size_t j = 0; j < found.size(); ++j) {
                hashes[j] = Hash(found[j].wood, found[j].worm);
                // Counted one place higher, so that the running sum turns counts into starts: 2, 0
                // and 3 children in the first three shards give 0, 2, 2, 5.
                ++b.begin[(hashes[j] >> (64 - kShardBits)) + 1];
            }
            for (size_t s = 0; s < kShards; ++s) b.begin[s + 1] += b.begin[s];
            // The copy moves forward as children are placed, while begin keeps the bounds.
            auto fill = b.begin;
            b.children.resize(found.size());
            b.hashes.resize(found.size());
            for (size_t j = 0; j < found.size(); ++j) {
                const uint32_t at = fill[hashes[j] >> (64 - kShardBits)]++;
                b.children[at] = found[j];
                b.hashes[at] = hashes[j];
            }
        });

        uint64_t win = UINT64_MAX;
        for (const Batch& b : batches) win = std::min(win, b.win);
        // Earlier layers held no win, so one found here is shortest. The walk back stops at node
        // 0, the start.
        if (win != UINT64_MAX) {
            std::string path(1, ToChar(static_cast<Command>(win & 3)));
            for (size_t i = win >> 2; i != 0; i = nodes[i].parent) path += ToChar(static_cast<Command>(nodes[i].move));
            std::reverse(path.begin(), path.end());
            result.solved = true;
            result.solution = std::move(path);
            break;
        }

        // Each shard takes its children in chunk order, so the next layer's order is fixed.
        std::vector<std::vector<Node>> fresh(kShards);
        // One call handles one shard, so no table is touched by two threads and none needs a lock.
        ParallelFor(threads, kShards, [&](size_t s) {
            for (const Batch& b : batches)
                for (uint32_t j = b.begin[s]; j < b.begin[s + 1]; ++j)
                    if (shards[s].Insert(b.children[j].wood, b.children[j].worm, b.hashes[j]))
                        fresh[s].push_back(b.children[j]);
        });
        batches.clear();
        for (const auto& f : fresh) nodes.insert(nodes.end(), f.begin(), f.end());
        layerBegin = layerEnd;
        layerEnd = nodes.size();
        // A limit of 0 means none. It is tested once per layer, so the list can end up longer. If
        // no new nodes came, the search is complete and has not given up.
        if (limits.maxStates && nodes.size() >= limits.maxStates && layerBegin < layerEnd) {
            result.gaveUp = true;
            break;
        }
    }
    result.visited = nodes.size();
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return result;
}

long PeakMemoryKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

} // namespace sawdust::solver
