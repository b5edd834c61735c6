#include "solver/Solver.h"
#include "solver/Visited.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace sawdust::solver {
namespace {

using detail::Holding;
using detail::kShardBits;
using detail::kShards;
using detail::Node;
using detail::Shard;

constexpr size_t kChunk = 512; // frontier nodes per unit of parallel work
// Work is shared out only when there is enough of it to pay for waking the helpers and waiting
// for the last of them: a few milliseconds of it, about 1 ms to expand four chunks, 2 ms to merge
// 32k children into the visited set.
constexpr size_t kShareChunks = 4;
constexpr size_t kShareChildren = 32 * 1024;
constexpr size_t kShareCopies = 256 * 1024;

// Helper threads kept for the whole search, so that a layer is shared out without starting
// threads for it; a search whose layers are all small never starts any. The caller works too
// and waits only for the work itself: on a busy machine a helper that is not scheduled in time
// finds the round closed when it wakes and sleeps on.
class Workers {
public:
    explicit Workers(unsigned threads) : m_Threads(threads) {}
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;
    ~Workers() {
        {
            std::lock_guard lock(m_Mutex);
            m_Quit = true;
        }
        m_Wake.notify_all();
        for (std::thread& helper : m_Pool) helper.join();
    }

    // Runs work(i) for i in 0..n-1, shared with the helpers when share is set. The first
    // exception thrown by work is rethrown here once no thread runs it any more.
    void Run(size_t n, bool share, const std::function<void(size_t)>& work) {
        if (!share || m_Threads <= 1 || n <= 1) {
            for (size_t i = 0; i < n; ++i) work(i);
            return;
        }
        if (m_Pool.empty())
            for (unsigned t = 1; t < m_Threads; ++t) m_Pool.emplace_back([this] { Serve(); });
        {
            std::lock_guard lock(m_Mutex);
            m_Work = &work;
            m_Count = n;
            m_Next = 0;
            m_Finished = 0;
            m_Failed = false;
            m_Open = true;
            ++m_Round;
        }
        for (size_t k = std::min(m_Pool.size(), n - 1); k > 0; --k) m_Wake.notify_one();
        Drain();
        std::unique_lock lock(m_Mutex);
        m_Done.wait(lock, [&] { return m_Finished == m_Count; });
        m_Open = false;
        m_Done.wait(lock, [&] { return m_Active == 0; });
        m_Work = nullptr;
        if (m_Error) std::rethrow_exception(std::exchange(m_Error, nullptr));
    }

private:
    // Takes items until none is left; after a failure the rest are only counted.
    void Drain() {
        for (size_t i; (i = m_Next++) < m_Count;) {
            if (!m_Failed) {
                try {
                    (*m_Work)(i);
                } catch (...) {
                    std::lock_guard lock(m_Mutex);
                    if (!m_Error) m_Error = std::current_exception();
                    m_Failed = true;
                }
            }
            if (++m_Finished == m_Count) {
                std::lock_guard lock(m_Mutex);
                m_Done.notify_all();
            }
        }
    }

    void Serve() {
        uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock lock(m_Mutex);
                m_Wake.wait(lock, [&] { return m_Quit || (m_Open && m_Round != seen); });
                if (m_Quit) return;
                seen = m_Round;
                ++m_Active;
            }
            Drain();
            std::lock_guard lock(m_Mutex);
            if (--m_Active == 0) m_Done.notify_all();
        }
    }

    const unsigned m_Threads;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Done;
    // The round's work; written under the mutex while no helper is active.
    const std::function<void(size_t)>* m_Work = nullptr;
    size_t m_Count = 0;
    std::atomic<size_t> m_Next{0};
    std::atomic<size_t> m_Finished{0};
    std::atomic<bool> m_Failed{false};
    bool m_Open = false;
    uint64_t m_Round = 0;
    size_t m_Active = 0;
    bool m_Quit = false;
    std::exception_ptr m_Error;
    // Plain threads joined by hand: the browser's C++ library has no std::jthread.
    std::vector<std::thread> m_Pool;
};

// Children of one chunk of the frontier, sorted by shard.
struct Batch {
    std::vector<Node> children;
    std::vector<uint64_t> hashes;
    std::array<uint32_t, kShards + 1> begin{};
    std::array<uint32_t, kShards> kept{}; // of each shard's children, how many were new
    uint64_t win = UINT64_MAX; // (parent << 2 | command) of the first winning command
};

} // namespace

bool MemoryBudget::Take(size_t bytes) {
    size_t used = m_Used.load();
    do {
        if (used > m_Limit || bytes > m_Limit - used) return false;
    } while (!m_Used.compare_exchange_weak(used, used + bytes));
    return true;
}

SolveResult Solve(const Model& model, const SolveLimits& limits) {
    const auto began = std::chrono::steady_clock::now();
    const unsigned threads = limits.threads ? limits.threads : 1;
    MemoryBudget own(limits.maxMemoryMib > SIZE_MAX >> 20 ? SIZE_MAX : static_cast<size_t>(limits.maxMemoryMib) << 20);
    Holding memory(limits.shared ? *limits.shared : own);
    SolveResult result;
    Workers workers(threads);
    std::vector<Node> nodes;
    std::vector<Shard> shards(kShards);
    const State start = model.Start();
    const uint16_t startWorm = PackWorm(start.worm);
    const uint64_t startHash = StateHash(start.wood, startWorm);
    shards[startHash >> (64 - kShardBits)].Insert(start.wood, startWorm, startHash);
    nodes.push_back({start.wood, 0, startWorm, 0});

    // The estimate counts the big vectors: nodes, the visited tables and the children of a layer
    // (node and hash); each phase holds its worst case first.
    constexpr size_t kChildBytes = sizeof(Node) + sizeof(uint64_t);
    auto tables = [&] {
        size_t bytes = 0;
        for (const Shard& shard : shards) bytes += shard.Bytes();
        return bytes;
    };
    auto finish = [&](bool gaveUp, bool memoryLimit) {
        result.gaveUp = gaveUp;
        result.memoryLimit = memoryLimit;
        result.visited = nodes.size();
        result.peakBytes = memory.Peak();
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        return result;
    };

    for (size_t layerBegin = 0, layerEnd = 1; layerBegin < layerEnd;) {
        const size_t chunks = (layerEnd - layerBegin + kChunk - 1) / kChunk;
        // A chunk being expanded holds its children twice over (found, then sorted).
        const size_t scratch = std::min<size_t>(threads, chunks) * kChunk * kCommands.size() * (sizeof(Node) + kChildBytes);
        const size_t nodeBytes = nodes.capacity() * sizeof(Node);
        if (!memory.Hold(nodeBytes + tables() + chunks * sizeof(Batch) + scratch)) return finish(true, true);

        std::vector<Batch> batches(chunks);
        std::atomic<bool> stop{false};
        workers.Run(chunks, chunks >= kShareChunks, [&](size_t k) {
            if (stop) return;
            Batch& b = batches[k];
            std::vector<Node> found;
            const size_t from = layerBegin + k * kChunk, to = std::min(layerEnd, from + kChunk);
            for (size_t i = from; i < to && b.win == UINT64_MAX; ++i) {
                const State s{nodes[i].wood, UnpackWorm(nodes[i].worm)};
                for (Command c : kCommands) {
                    const Successor r = model.Next(s, c);
                    if (r.outcome == Outcome::Refused || r.outcome == Outcome::Blocked) continue;
                    if (r.won) {
                        b.win = uint64_t{i} << 2 | static_cast<uint64_t>(c);
                        break;
                    }
                    // Nothing that follows a board that can no longer win can win: dropping it
                    // leaves every other state, its parent and its place in the order as they were.
                    if (!model.CanStillWin(r.state.wood)) continue;
                    found.push_back({r.state.wood, static_cast<uint32_t>(i), PackWorm(r.state.worm),
                                     static_cast<uint8_t>(c)});
                }
            }
            if (!memory.Add(found.size() * kChildBytes)) {
                stop = true;
                return;
            }
            // Counting sort by shard, keeping generation order within a shard.
            std::vector<uint64_t> hashes(found.size());
            for (size_t j = 0; j < found.size(); ++j) {
                hashes[j] = StateHash(found[j].wood, found[j].worm);
                ++b.begin[(hashes[j] >> (64 - kShardBits)) + 1];
            }
            for (size_t s = 0; s < kShards; ++s) b.begin[s + 1] += b.begin[s];
            auto fill = b.begin;
            b.children.resize(found.size());
            b.hashes.resize(found.size());
            for (size_t j = 0; j < found.size(); ++j) {
                const uint32_t at = fill[hashes[j] >> (64 - kShardBits)]++;
                b.children[at] = found[j];
                b.hashes[at] = hashes[j];
            }
        });
        memory.NotePeak();
        // A layer cut short may hide an earlier win than the one found, so it proves nothing.
        if (stop) return finish(true, true);

        uint64_t win = UINT64_MAX;
        for (const Batch& b : batches) win = std::min(win, b.win);
        if (win != UINT64_MAX) {
            std::string path(1, ToChar(static_cast<Command>(win & 3)));
            for (size_t i = win >> 2; i != 0; i = nodes[i].parent) path += ToChar(static_cast<Command>(nodes[i].move));
            std::reverse(path.begin(), path.end());
            result.solved = true;
            result.solution = std::move(path);
            result.depth = static_cast<int>(result.solution.size());
            return finish(false, false);
        }
        ++result.depth;

        // Merging: every child might be new, and a table that grows holds its old slots too.
        size_t children = 0, merged = 0;
        std::vector<size_t> incoming(kShards, 0);
        for (const Batch& b : batches) {
            children += b.children.size();
            for (size_t s = 0; s < kShards; ++s) incoming[s] += b.begin[s + 1] - b.begin[s];
        }
        for (size_t s = 0; s < kShards; ++s) {
            const size_t after = shards[s].BytesWith(incoming[s]);
            merged += after + (after > shards[s].Bytes() ? shards[s].Bytes() : 0);
        }
        if (!memory.Hold(nodeBytes + merged + chunks * sizeof(Batch) + children * kChildBytes))
            return finish(true, true);

        // Each shard takes its children in chunk order, so the next layer's order is fixed: the
        // new ones are kept at the front of the shard's part of each batch, then copied out.
        workers.Run(kShards, children >= kShareChildren, [&](size_t s) {
            for (Batch& b : batches) {
                uint32_t kept = b.begin[s];
                for (uint32_t j = b.begin[s]; j < b.begin[s + 1]; ++j)
                    if (shards[s].Insert(b.children[j].wood, b.children[j].worm, b.hashes[j]))
                        b.children[kept++] = b.children[j];
                b.kept[s] = kept - b.begin[s];
            }
        });
        std::vector<size_t> offsets(kShards + 1, 0);
        for (size_t s = 0; s < kShards; ++s) {
            offsets[s + 1] = offsets[s];
            for (const Batch& b : batches) offsets[s + 1] += b.kept[s];
        }
        const size_t added = offsets[kShards], base = nodes.size();
        size_t capacity = nodes.capacity();
        if (base + added > capacity) capacity = std::max(2 * capacity, base + added);
        const size_t moving = capacity != nodes.capacity() ? nodes.capacity() * sizeof(Node) : 0;
        if (!memory.Hold(moving + capacity * sizeof(Node) + tables() + chunks * sizeof(Batch) + children * kChildBytes))
            return finish(true, true);
        nodes.reserve(capacity);
        nodes.resize(base + added);
        workers.Run(kShards, added >= kShareCopies, [&](size_t s) {
            Node* out = nodes.data() + base + offsets[s];
            for (const Batch& b : batches) out = std::copy_n(b.children.begin() + b.begin[s], b.kept[s], out);
        });
        batches.clear();
        batches.shrink_to_fit();
        layerBegin = layerEnd;
        layerEnd = nodes.size();
        if (nodes.size() > limits.maxStates && layerBegin < layerEnd) return finish(true, false);
    }
    return finish(false, false);
}

std::string GaveUpMessage(const SolveResult& r, const SolveLimits& limits) {
    const std::string reached =
        r.memoryLimit ? "its memory limit of " + std::to_string(limits.shared ? limits.shared->Limit() >> 20
                                                                              : limits.maxMemoryMib) + " MiB"
                      : "its limit of " + std::to_string(limits.maxStates) + " states";
    return "gave up: the search reached " + reached + " after " + std::to_string(r.visited) +
           " states, with every command string of up to " + std::to_string(r.depth) +
           " commands tried and none winning (raise it with " + (r.memoryLimit ? "--max-memory MIB" : "--max-states N") +
           ")";
}


} // namespace sawdust::solver
