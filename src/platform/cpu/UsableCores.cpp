#include "platform/cpu/UsableCores.h"

#include <sched.h>

#include <cerrno>
#include <thread>

namespace platform {

unsigned UsableCores() {
    // The mask is sized for the kernel's CPU count, which may exceed CPU_SETSIZE; grow it until
    // the kernel accepts it.
    for (int cpus = 1024; cpus <= 1 << 20; cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(static_cast<size_t>(cpus));
        if (!set) break;
        const size_t size = CPU_ALLOC_SIZE(static_cast<size_t>(cpus));
        CPU_ZERO_S(size, set);
        const int r = ::sched_getaffinity(0, size, set);
        const int count = r == 0 ? CPU_COUNT_S(size, set) : 0;
        const int error = errno;
        CPU_FREE(set);
        if (r == 0) return count > 0 ? static_cast<unsigned>(count) : 1u;
        if (error != EINVAL) break;
    }
    // No mask to read: every core the library knows of.
    const unsigned all = std::thread::hardware_concurrency();
    return all > 0 ? all : 1u;
}

} // namespace platform
