#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/PreferenceStore.h"

class PlayerData;

// The player's progress as a short text a player can copy to another device and paste there:
// "SAW1-" (or "SAW2-") and then, in URL-safe base64 (A-Z a-z 0-9 - _, no padding), the values
// of every key a progress reset clears, the hint count with them, and the settings (volumes,
// vibration, key repeat, then every later one) in a section of their own, closed by a CRC-32 of
// the version and the values. The version is written out in front so a code from a newer build
// can be told from a damaged one.
// The later values (the settings added after the first codes, and the daily wins) travel each
// under a tag of its own, and only when they differ from their default; a code that carries
// none of them is written as version 1, so a code made before they travelled is still the one
// the game writes for the same values, and an older build told a code it cannot hold says it is
// newer instead of damaged.
namespace progress_code {

inline constexpr int kVersion = 2; // the newest this build reads and writes
// Longer than any real code (two lists of a few thousand levels): a paste of something else.
inline constexpr size_t kMaxCodeLength = 8192;
inline constexpr size_t kMaxMarks = 4096; // digits in one marks string

inline constexpr const char* kEmpty = "No code was given";
inline constexpr const char* kNotACode = "This is not a Sawdust progress code";
inline constexpr const char* kDamaged = "This code is damaged";
inline constexpr const char* kNewer = "This code is from a newer version of Sawdust";

// What a code holds: the values the game reads, defaults in place of missing keys.
struct Progress {
    int32_t currentLevel = 0;
    int32_t currentHardLevel = 0;
    int32_t levelPassed = 0;
    int32_t levelOfDifficult = 0;
    int32_t hintCount = 0;
    std::string apple, appleHard, parMarks, parMarksHard; // one digit a level
    // Settings: kept apart from the play, in their own section of the code.
    float sfxVolume = 0.0f;
    float musicVolume = 0.0f;
    int32_t vibration = 0;
    int32_t keyRepeat = 0;
    // The later values: a code without them reads them as these defaults.
    int32_t noWayBack = 0;
    int32_t leftHanded = 0;
    int32_t reducedMotion = 0;
    int32_t highContrast = 0;
    std::string keyMap;    // as the store keeps it; empty plays the default keys
    std::string dailyWins; // as the store keeps it
    int32_t textSize = 100; // percent, as PlayerData's default
    std::string language;   // the player's choice ("de"); empty follows the system

    bool operator==(const Progress&) const = default;
};

// The values as the game would read them from the store.
Progress Read(const engine::IPreferenceStore& store);
std::string Encode(const Progress& progress);

struct Decoded {
    bool ok = false;
    std::string error; // one of the messages above when not ok
    Progress progress;
};
// Checks the whole code before anything is taken from it: surrounding blanks (a pasted line
// break) are ignored, everything else must be exactly as Encode wrote it.
Decoded Decode(std::string_view code);

// Writes every value into the store in one preference group: all of them or, when the game is
// killed part way, none.
void Write(engine::IPreferenceStore& store, const Progress& progress);

// Decode then Write; the store is untouched unless the whole code is sound. Empty when done,
// else the message.
std::string Import(engine::IPreferenceStore& store, std::string_view code);

// Import into a running game: the store, then what the game holds of it read again (the
// player data, both lists' marks, the home screen's count), as after a progress reset.
std::string ImportIntoGame(PlayerData& data, std::string_view code);

} // namespace progress_code
