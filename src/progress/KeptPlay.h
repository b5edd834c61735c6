#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/PreferenceStore.h"

namespace PrefKey {
// The commands of the level left mid-play, so that it can be taken up again.
inline constexpr const char* Resume = "Resume";
} // namespace PrefKey

// The commands of a level being played, as kept under "Resume": "N3:RRUZ" is level 3 of the
// normal list ("H" the hard list) and its commands in order (U, D, L, R move, Z undoes, Y
// redoes). A command sent before the board had come to rest carries the microseconds since
// the command before it (or since the level was made): "R66667" went in 0.066667 s after.
// Played again, a plain command waits for rest and a timed one for its time, so the play
// comes out as it went.
struct KeptPlay {
    static constexpr size_t kMaxCommands = 20000;
    static constexpr int32_t kMaxLevel = 99999;
    // A timed command follows the one before within a fall or a fetch-back; longer is junk.
    static constexpr int64_t kMaxWaitMicros = 60'000'000;

    bool hard = false;
    int32_t level = 0;
    std::string commands;

    static bool IsCommand(char letter) {
        return letter == 'U' || letter == 'D' || letter == 'L' || letter == 'R' || letter == 'Z' || letter == 'Y';
    }

    // The whole text, or nothing when any of it is not a kept play.
    static std::optional<KeptPlay> Parse(std::string_view text);
    // Into `out` (its room kept): the text Parse reads back.
    void Format(std::string& out) const;

    struct Command {
        char letter = 0;
        int64_t waitMicros = -1; // -1: sent at rest
    };
    // The next command of `commands` from `at` (moved past it); false at the end. Only for a
    // string Parse accepted.
    static bool Next(std::string_view commands, size_t& at, Command& command);
    // Appends one command.
    static void Append(std::string& commands, char letter, int64_t waitMicros);
};

// The kept play in the store, if a valid one is there; junk reads as none.
std::optional<KeptPlay> ReadKeptPlay(const engine::IPreferenceStore& store);
