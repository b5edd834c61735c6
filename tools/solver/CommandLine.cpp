/*
 * Handles the search limits given on a command line, from their help text to the final thread
 * count. An argument loop offers its position to ReadLimitOption, and SettleThreads comes after
 * the loop so that an explicit --threads wins over the core count. Help and range checks use the
 * same kMost constants, which keeps them in step.
 */
#include "solver/CommandLine.h"

#include <charconv>

#include "platform/cpu/UsableCores.h"

namespace sawdust::solver {

std::string LimitsHelp() {
    return "  --max-states N     give up after N resting states (1 to " + std::to_string(kMostStates) +
           ", default " + std::to_string(kDefaultMaxStates) +
           ")\n"
           "  --max-memory MIB   give up before a search holds more than MIB MiB (1 to " +
           std::to_string(kMostMemoryMib) + ", default " + std::to_string(kDefaultMaxMemoryMib) +
           ")\n"
           "  --threads N        search on N threads (1 to " +
           std::to_string(kMostThreads) + ", default the cores this process may run on)\n";
}

std::string StatusHelp(std::string_view unsolvable) {
    return "exit status: 0 success, 1 " + std::string(unsolvable) +
           ", 2 bad input (a bad option, or a file that cannot be read or used), 3 gave up at the state or "
           "memory limit\n";
}

// Writes value only on success, so a default already there survives a refusal. The largest
// uint64_t has 20 digits; 99999999999999999999 passes the length test but overflows, and
// from_chars reports that through ec.
bool ParseWholeNumber(std::string_view text, uint64_t lo, uint64_t hi, uint64_t& value) {
    if (text.empty() || text.size() > 20) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    uint64_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || n < lo || n > hi) return false;
    value = n;
    return true;
}

// On NotMine nothing is changed, so the caller can try its own options. With "--threads 4" at i =
// 2, i ends at 3, on the value, and the caller's own increment moves past it.
OptionRead ReadLimitOption(int argc, char** argv, int& i, SolveLimits& limits, std::string& error) {
    const std::string_view option = argv[i];
    uint64_t threads = 0;
    uint64_t* target = nullptr;
    uint64_t most = 0;
    if (option == "--max-states") target = &limits.maxStates, most = kMostStates;
    else if (option == "--max-memory") target = &limits.maxMemoryMib, most = kMostMemoryMib;
    else if (option == "--threads") target = &threads, most = kMostThreads;
    else return OptionRead::NotMine;
    if (i + 1 >= argc) {
        error = std::string(option) + " needs a value";
        return OptionRead::Bad;
    }
    const std::string_view text = argv[++i];
    if (!ParseWholeNumber(text, 1, most, *target)) {
        error = std::string(option) + " expects a whole number from 1 to " + std::to_string(most) + ", got '" +
                std::string(text) + "'";
        return OptionRead::Bad;
    }
    // target needs a uint64_t, so the count is parsed into a local and narrowed only once it is
    // within kMostThreads.
    if (target == &threads) limits.threads = static_cast<unsigned>(threads);
    return OptionRead::Read;
}

std::string SettleThreads(SolveLimits& limits) {
    // Zero means no count was given: ReadLimitOption accepts nothing below 1.
    if (!limits.threads) limits.threads = platform::UsableCores();
    return "using " + std::to_string(limits.threads) + (limits.threads == 1 ? " thread\n" : " threads\n");
}

} // namespace sawdust::solver
