#pragma once
// What the three level tools share on their command lines: exit statuses and the search limits.
#include <cstdint>
#include <string>
#include <string_view>

#include "solver/Solver.h"

namespace sawdust::solver {

enum ExitStatus : int {
    kExitOk = 0,
    kExitUnsolvable = 1, // a proven no: unsolvable, or a pack check that failed
    kExitBadInput = 2,   // a bad option, or a file that cannot be read or used
    kExitGaveUp = 3,     // a search reached its state or memory limit before an answer
};

// The lines of --help about the limits and the exit statuses.
std::string LimitsHelp();
std::string StatusHelp(std::string_view unsolvable);

// A whole number written in decimal digits only, within lo..hi; false for anything else
// ("-1", "1e3", "12abc", a value that does not fit).
bool ParseWholeNumber(std::string_view text, uint64_t lo, uint64_t hi, uint64_t& value);

// The most helper threads --threads takes.
inline constexpr uint64_t kMostThreads = 1024;

// Reads --max-states N, --max-memory MIB or --threads N at args[i], moving i past the value.
enum class OptionRead { NotMine, Read, Bad };
OptionRead ReadLimitOption(int argc, char** argv, int& i, SolveLimits& limits, std::string& error);

// Settles the thread count: --threads when given, else the cores this process may run on.
// Returns the line that says so ("using 1 thread\n").
std::string SettleThreads(SolveLimits& limits);

} // namespace sawdust::solver
