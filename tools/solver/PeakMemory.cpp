/*
 * Reads the process's peak resident memory in kB from Linux's /proc, or 0 if it is not there.
 */
#include "solver/PeakMemory.h"

#include <fstream>
#include <string>

namespace sawdust::solver {

long PeakMemoryKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

} // namespace sawdust::solver
