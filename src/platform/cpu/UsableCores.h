#pragma once

namespace platform {

// How many cores this process may run on: the size of its affinity mask (what `taskset` or a
// container's cpuset leaves it), not every core of the machine. At least 1.
unsigned UsableCores();

} // namespace platform
