#pragma once
#include <cstddef>

namespace engine {

// Small blocks kept for reuse by size (in steps of 32 bytes, up to 4 KiB; larger ones go
// straight to the heap). Scene objects, their life tokens and routine frames come and go all
// through play; through this they stop costing a heap allocation each once the game has run
// for a moment.
void* PoolTake(std::size_t size);
void PoolGive(void* block, std::size_t size) noexcept;

template <class T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(PoolTake(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { PoolGive(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const PoolAllocator<U>&) const { return true; }
};

} // namespace engine
