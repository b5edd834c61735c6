#include "solver/Stepwise.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "solver/Visited.h"

namespace sawdust::solver {
namespace {

using detail::Holding;
using detail::kShards;
using detail::Node;
using detail::Shard;
using detail::ShardOf;

// Nodes live in fixed blocks, so that a growing search never copies what it has found (a copy
// of a million nodes at once would be a frame's worth of work).
constexpr size_t kBlockBits = 16;
constexpr size_t kBlock = size_t{1} << kBlockBits;
// States expanded between two looks at the memory held.
constexpr size_t kSlice = 256;
// Keys each shard's first table takes: what the first slice would grow it to.
constexpr size_t kFirstKeys = 512;

size_t LimitBytes(const SolveLimits& limits) {
    return limits.maxMemoryMib > SIZE_MAX >> 20 ? SIZE_MAX : static_cast<size_t>(limits.maxMemoryMib) << 20;
}

} // namespace

struct StepwiseSearch::Impl {
    Impl(const Model& m, const SolveLimits& l) : model(m), limits(l), own(LimitBytes(l)), memory(l.shared ? *l.shared : own) {}

    Model model;
    SolveLimits limits;
    MemoryBudget own;
    Holding memory;
    SolveResult result;
    bool done = false;
    bool keep = false;          // a finished search keeps its memory until GiveBack
    size_t givenBackShards = 0; // GiveBack: the shards whose tables are gone
    bool merging = false;
    bool layerChecked = false;
    double seconds = 0.0;

    std::vector<std::unique_ptr<Node[]>> blocks;
    size_t count = 0;
    std::vector<Shard> shards = std::vector<Shard>(kShards);
    // The children of the layer being expanded, by shard, each in the order they were found:
    // merged shard by shard, they give the next layer the order Solve gives it.
    std::array<std::vector<Node>, kShards> pending;
    size_t pendingCount = 0;

    size_t layerBegin = 0, layerEnd = 1, next = 0; // the layer and the next of it to expand
    size_t mergeShard = 0, mergeAt = 0;            // the next child to merge

    Node& At(size_t i) { return blocks[i >> kBlockBits][i & (kBlock - 1)]; }
    void Append(const Node& n) {
        if ((count & (kBlock - 1)) == 0) blocks.emplace_back(new Node[kBlock]);
        blocks.back()[count & (kBlock - 1)] = n;
        ++count;
    }

    size_t TableBytes() const {
        size_t bytes = 0;
        for (const Shard& shard : shards) bytes += shard.Bytes();
        return bytes;
    }
    size_t PendingBytes() const {
        size_t bytes = 0;
        for (const auto& p : pending) bytes += p.capacity() * sizeof(Node);
        return bytes;
    }
    size_t Held() const { return blocks.size() * kBlock * sizeof(Node) + TableBytes() + PendingBytes(); }

    void Finish(bool gaveUp, bool memoryLimit) {
        result.gaveUp = gaveUp;
        result.memoryLimit = memoryLimit;
        result.visited = count;
        result.peakBytes = memory.Peak();
        done = true;
        if (keep) return;
        // What it found is no longer needed: give it back now, not when the caller drops us.
        blocks = decltype(blocks)();
        shards = decltype(shards)();
        pending = decltype(pending)();
        givenBackShards = kShards;
        memory.Hold(0);
    }

    bool Holds() const { return !blocks.empty() || givenBackShards < kShards; }
    // Frees one piece of what the search holds.
    void GiveBackOne() {
        if (!blocks.empty()) {
            blocks.pop_back();
        } else if (givenBackShards < kShards) {
            shards[givenBackShards] = Shard();
            pending[givenBackShards] = std::vector<Node>();
            ++givenBackShards;
        }
    }

    void Won(size_t parent, Command c) {
        std::string path(1, ToChar(c));
        for (size_t i = parent; i != 0; i = At(i).parent) path += ToChar(static_cast<Command>(At(i).move));
        std::reverse(path.begin(), path.end());
        result.solved = true;
        result.solution = std::move(path);
        result.depth = static_cast<int>(result.solution.size());
        Finish(false, false);
    }

    // Expands up to n states of the layer; false once the search has finished.
    bool Expand(size_t n) {
        for (const size_t end = std::min(layerEnd, next + n); next < end; ++next) {
            const Node node = At(next);
            const State s{node.wood, UnpackWorm(node.worm)};
            for (Command c : kCommands) {
                const Successor r = model.Next(s, c);
                if (r.outcome == Outcome::Refused || r.outcome == Outcome::Blocked) continue;
                if (r.won) {
                    Won(next, c);
                    return false;
                }
                if (!model.CanStillWin(r.state.wood)) continue;
                const Node child{r.state.wood, static_cast<uint32_t>(next), PackWorm(r.state.worm), static_cast<uint8_t>(c)};
                pending[ShardOf(StateHash(child.wood, child.worm))].push_back(child);
                ++pendingCount;
            }
        }
        return true;
    }

    // Merges up to n children; false once the search has finished.
    bool Merge(size_t n) {
        while (n > 0 && mergeShard < kShards) {
            std::vector<Node>& from = pending[mergeShard];
            Shard& shard = shards[mergeShard];
            const size_t end = std::min(from.size(), mergeAt + n);
            n -= end - mergeAt;
            for (; mergeAt < end; ++mergeAt) {
                const Node& child = from[mergeAt];
                if (shard.Insert(child.wood, child.worm, StateHash(child.wood, child.worm))) Append(child);
            }
            if (mergeAt == from.size()) {
                from.clear();
                ++mergeShard;
                mergeAt = 0;
            }
        }
        if (mergeShard < kShards) return true;
        pendingCount = 0;
        merging = false;
        layerChecked = false;
        layerBegin = layerEnd;
        layerEnd = count;
        next = layerBegin;
        if (layerBegin == layerEnd) {
            Finish(false, false);
            return false;
        }
        if (count > limits.maxStates) {
            Finish(true, false);
            return false;
        }
        return true;
    }

    // Before a layer's merge: room for every child being new, a growing table holding its old
    // slots too, and the blocks they need.
    bool HoldForMerge() {
        size_t bytes = PendingBytes();
        for (size_t s = 0; s < kShards; ++s) {
            const size_t after = shards[s].BytesWith(pending[s].size());
            bytes += after + (after > shards[s].Bytes() ? shards[s].Bytes() : 0);
        }
        const size_t blocksAfter = (count + pendingCount + kBlock - 1) / kBlock;
        return memory.Hold(bytes + blocksAfter * kBlock * sizeof(Node));
    }
};

StepwiseSearch::StepwiseSearch(const Model& model, const SolveLimits& limits)
    : m_Impl(std::make_unique<Impl>(model, limits)) {
    Impl& s = *m_Impl;
    const State start = model.Start();
    const Node first{start.wood, 0, PackWorm(start.worm), 0};
    s.shards[ShardOf(StateHash(first.wood, first.worm))].Insert(first.wood, first.worm, StateHash(first.wood, first.worm));
    s.Append(first);
}

StepwiseSearch::~StepwiseSearch() = default;

bool StepwiseSearch::Run(size_t budget) {
    Impl& s = *m_Impl;
    if (s.done || budget == 0) return s.done;
    const auto began = std::chrono::steady_clock::now();
    // In quarters of a state: an expansion costs four, a merged child one.
    size_t work = budget > SIZE_MAX / 4 ? SIZE_MAX : budget * 4;
    while (!s.done && work > 0) {
        if (s.merging) {
            const size_t n = std::min(work, kSlice * 4);
            work -= n;
            s.Merge(n);
            continue;
        }
        if (!s.layerChecked) {
            if (!s.memory.Hold(s.Held())) {
                s.Finish(true, true);
                break;
            }
            s.layerChecked = true;
        }
        if (s.next < s.layerEnd) {
            if (work < 4) break;
            const size_t n = std::min(work / 4, kSlice);
            work -= n * 4;
            if (!s.Expand(n)) break;
            if (!s.memory.Hold(s.Held())) {
                // A layer cut short may hide an earlier win than any found later: it proves nothing.
                s.Finish(true, true);
                break;
            }
            continue;
        }
        ++s.result.depth;
        if (!s.HoldForMerge()) {
            s.Finish(true, true);
            break;
        }
        s.merging = true;
        s.mergeShard = 0;
        s.mergeAt = 0;
    }
    s.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    s.result.seconds = s.seconds;
    return s.done;
}

void StepwiseSearch::Prepare() {
    const auto began = std::chrono::steady_clock::now();
    for (Shard& shard : m_Impl->shards) shard.Reserve(kFirstKeys);
    m_Impl->seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

void StepwiseSearch::KeepWhenDone() { m_Impl->keep = true; }

bool StepwiseSearch::GiveBack(double seconds) {
    Impl& s = *m_Impl;
    const auto began = std::chrono::steady_clock::now();
    if (!s.done) {
        s.keep = true;
        s.Finish(true, false);
    }
    double took = 0.0;
    do { // a piece at least, so that any budget gets there
        s.GiveBackOne();
        took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    } while (s.Holds() && took < seconds);
    s.memory.Hold(s.Holds() ? s.Held() : 0);
    s.seconds += took;
    return !s.Holds();
}

bool StepwiseSearch::Done() const { return m_Impl->done; }
const SolveResult& StepwiseSearch::Result() const { return m_Impl->result; }
double StepwiseSearch::Seconds() const { return m_Impl->seconds; }
size_t StepwiseSearch::Visited() const { return m_Impl->count; }

} // namespace sawdust::solver
