#pragma once
// What the blocking and the time-sliced search share: the node they keep for every state, the
// visited set's shards and the hold on a memory budget.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "solver/Solver.h"

namespace sawdust::solver::detail {

// A resting state found by the search, with the command that first reached it.
struct Node {
    Wood wood;
    uint32_t parent;
    uint16_t worm;
    uint8_t move;
};

constexpr int kShardBits = 8;
constexpr size_t kShards = size_t{1} << kShardBits;
inline size_t ShardOf(uint64_t hash) { return hash >> (64 - kShardBits); }

// One shard of the visited set: open addressing with the keys in the table, each slot the wood
// and then the packed worm in ten bytes, so that a probe costs one cache miss. A packed worm is
// never 0, which marks an empty slot.
class Shard {
public:
    static constexpr size_t kSlotBytes = sizeof(Wood) + sizeof(uint16_t);

    bool Insert(Wood wood, uint16_t worm, uint64_t hash) {
        if ((m_Count + 1) * 10 > Slots() * 7) Grow();
        if (!Place(m_Table, wood, worm, hash)) return false;
        ++m_Count;
        return true;
    }

    // Makes the table room for `keys` keys now rather than as they come.
    void Reserve(size_t keys) {
        while (keys * 10 > Slots() * 7) Grow();
    }

    size_t Bytes() const { return m_Table.size(); }
    // The table's size in bytes once `more` keys have been added.
    size_t BytesWith(size_t more) const {
        size_t slots = Slots();
        while ((m_Count + more) * 10 > slots * 7) slots = NextSize(slots);
        return slots * kSlotBytes;
    }

private:
    size_t Slots() const { return m_Table.size() / kSlotBytes; }

    static bool Place(std::vector<unsigned char>& table, Wood wood, uint16_t worm, uint64_t hash) {
        const size_t mask = table.size() / kSlotBytes - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            unsigned char* slot = table.data() + i * kSlotBytes;
            uint16_t there = 0;
            std::memcpy(&there, slot + sizeof(Wood), sizeof there);
            if (there == 0) {
                std::memcpy(slot, &wood, sizeof wood);
                std::memcpy(slot + sizeof(Wood), &worm, sizeof worm);
                return true;
            }
            Wood thereWood = 0;
            std::memcpy(&thereWood, slot, sizeof thereWood);
            if (there == worm && thereWood == wood) return false;
        }
    }

    static size_t NextSize(size_t slots) { return std::max<size_t>(1024, slots * 2); }

    void Grow() {
        std::vector<unsigned char> table(NextSize(Slots()) * kSlotBytes, 0);
        for (size_t at = 0; at < m_Table.size(); at += kSlotBytes) {
            Wood wood = 0;
            uint16_t worm = 0;
            std::memcpy(&wood, m_Table.data() + at, sizeof wood);
            std::memcpy(&worm, m_Table.data() + at + sizeof(Wood), sizeof worm);
            if (worm) Place(table, wood, worm, StateHash(wood, worm));
        }
        m_Table.swap(table);
    }

    std::vector<unsigned char> m_Table;
    size_t m_Count = 0;
};

// What one search holds of a budget, given back when the search ends. Hold() is called between
// the parallel phases, Add() from inside them.
class Holding {
public:
    explicit Holding(MemoryBudget& budget) : m_Budget(budget) {}
    Holding(const Holding&) = delete;
    Holding& operator=(const Holding&) = delete;
    ~Holding() { m_Budget.Give(m_Held); }

    // Holds exactly `bytes` from now on; false, holding what it held, when the budget has too little.
    bool Hold(size_t bytes) {
        const size_t held = m_Held;
        if (bytes > held && !m_Budget.Take(bytes - held)) return false;
        if (bytes < held) m_Budget.Give(held - bytes);
        m_Held = bytes;
        NotePeak();
        return true;
    }

    bool Add(size_t bytes) {
        if (!m_Budget.Take(bytes)) return false;
        m_Held += bytes;
        return true;
    }

    void NotePeak() { m_Peak = std::max<size_t>(m_Peak, m_Held); }
    size_t Peak() const { return m_Peak; }

private:
    MemoryBudget& m_Budget;
    std::atomic<size_t> m_Held{0};
    size_t m_Peak = 0;
};

} // namespace sawdust::solver::detail
