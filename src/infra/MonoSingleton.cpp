#include "infra/MonoSingleton.h"

#include <mutex>

namespace {
// Types register on their first use, which may come from any game's thread.
struct Resets {
    std::mutex mutex;
    std::vector<SingletonRegistry::ResetFn> list;
};
Resets& TheResets() {
    static Resets resets;
    return resets;
}
} // namespace

void SingletonRegistry::Register(ResetFn reset) {
    Resets& resets = TheResets();
    const std::lock_guard lock(resets.mutex);
    resets.list.push_back(reset);
}

void SingletonRegistry::ResetAll() {
    std::vector<ResetFn> list;
    {
        Resets& resets = TheResets();
        const std::lock_guard lock(resets.mutex);
        list = resets.list;
    }
    for (ResetFn reset : list) reset();
}
