#include "engine/Pool.h"

#include <mutex>
#include <new>

namespace engine {
namespace {

constexpr std::size_t kStep = 32;
constexpr std::size_t kClasses = 128;

struct FreeBlock {
    FreeBlock* next;
};

struct Pool {
    std::mutex mutex; // scene objects are made on one thread, but a token may be let go on another
    FreeBlock* free[kClasses] = {};
};

// Never destroyed: objects released during shutdown, after every other static is gone, still
// have somewhere to go. What it holds stays reachable, so leak checkers leave it be.
Pool& ThePool() {
    static Pool* pool = new Pool;
    return *pool;
}

std::size_t ClassOf(std::size_t size) { return (size + kStep - 1) / kStep; }

} // namespace

void* PoolTake(std::size_t size) {
    const std::size_t c = ClassOf(size == 0 ? 1 : size);
    if (c >= kClasses) return ::operator new(size);
    Pool& pool = ThePool();
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        if (FreeBlock* b = pool.free[c]) {
            pool.free[c] = b->next;
            return b;
        }
    }
    return ::operator new(c * kStep);
}

void PoolGive(void* block, std::size_t size) noexcept {
    if (!block) return;
    const std::size_t c = ClassOf(size == 0 ? 1 : size);
    if (c >= kClasses) {
        ::operator delete(block);
        return;
    }
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    auto* b = static_cast<FreeBlock*>(block);
    b->next = pool.free[c];
    pool.free[c] = b;
}

} // namespace engine
