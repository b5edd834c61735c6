#pragma once
#include <cstdint>
#include <string>

namespace sawdust {
class GameReplay;

// What --next asks for: whether to, and the most states its search may find before it gives
// up (--next-limit; the game's own bound unless given).
struct NextOptions {
    bool asked = false;
    uint64_t maxStates = 0; // 0: the game's own
    explicit operator bool() const { return asked; }
};

// Reads --next-limit's value: a whole number of states from 1 to kMostNextLimit; false, with
// why, for anything else.
constexpr uint64_t kMostNextLimit = 1'000'000'000;
bool ParseNextLimit(const std::string& text, uint64_t& states, std::string& why);

// Prints the play's closing line with the --next fields for the position at rest; 0, or 3
// (after the line) when the search reached its limits, 1 when no level is at rest.
int PrintNextMove(GameReplay& replay, const NextOptions& options);
} // namespace sawdust
