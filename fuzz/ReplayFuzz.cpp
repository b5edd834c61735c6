// Arbitrary commands on a shipped level or on a small generated board, in simulated time, with
// the rules of sound play checked after each one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "board/LevelData.h"
#include "engine/Log.h"
#include "platform/headless/Replay.h"
#include "support/PlayChecks.h"

using fuzzcheck::Require;

namespace {

constexpr size_t kMaxCommands = 64; // keeps one input quick; depth comes from the corpus

const LevelLists& Pack() {
    static const LevelLists lists = LoadLevelLists(SAWDUST_ASSET_DIR "/levels");
    return lists;
}

// A full width x height block whose blueprint is given bit by bit, one bit per cell in rows from
// the floor up; read through the loader like any level file.
LevelConfig Generated(int width, int height, const uint8_t* bits, size_t size) {
    std::string text = "{\"hard\": false, \"Level\": 0, \"Width\": " + std::to_string(width) +
                       ", \"Height\": " + std::to_string(height) + ", \"ListPosBluePrintBlock\": [";
    bool first = true;
    for (int i = 0; i < width * height; ++i) {
        const size_t byte = static_cast<size_t>(i / 8);
        if (byte >= size || !(bits[byte] >> (i % 8) & 1)) continue;
        text += (first ? "[" : ", [") + std::to_string(i % width + 1) + ", " + std::to_string(i / width + 1) + "]";
        first = false;
    }
    text += "]}";
    LevelLoad load = ParseLevel(text, "generated");
    Require(static_cast<bool>(load), "a generated level was refused: " + load.error);
    return *load.level;
}

char Command(uint8_t byte) {
    static constexpr char kLetters[] = "UDLRZ";
    for (char c : std::string_view(kLetters, 5))
        if (byte == static_cast<uint8_t>(c)) return c;
    return kLetters[byte % 5];
}

} // namespace

// Input: a mode byte. Its bits 1 and 2 pick the frame length (the outcome must not depend on
// it; longer frames play more commands per second). Even: the next byte picks a shipped level. Odd: two bytes of width and
// height (1 to 8) and one byte per eight cells of blueprint follow. The remaining bytes are the
// commands: U, D, L, R, Z as letters, any other byte as one of them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const LevelLists& pack = Pack();
    Require(pack.error.empty() && !pack.normal.empty(), "the level pack does not load: " + pack.error);
    engine::Log::Clear();

    LevelConfig level;
    size_t at = 0;
    if ((data[0] & 1) == 0) {
        const size_t pick = data[1] % (pack.normal.size() + pack.hard.size());
        level = pick < pack.normal.size() ? pack.normal[pick] : pack.hard[pick - pack.normal.size()];
        at = 2;
    } else {
        if (size < 3) return 0;
        const int width = 1 + data[1] % 8, height = 1 + data[2] % 8;
        const size_t bytes = static_cast<size_t>(width * height + 7) / 8;
        const size_t have = std::min(bytes, size - 3);
        level = Generated(width, height, data + 3, have);
        at = 3 + have;
    }

    static constexpr float kFrames[] = {0.1f, 0.05f, 1.0f / 30.0f, 1.0f / 60.0f}; // 0.1 s: the longest frame the window lets through
    sawdust::GameReplay game(level, false);
    game.SetFrame(kFrames[(data[0] >> 1) & 3]);
    Require(game.WaitForRest(), level.source + ": the level never came to rest after it was built");
    playcheck::Player player(game, level.LevelData);
    std::string played;
    for (size_t i = at; i < size && played.size() < kMaxCommands && !game.Won(); ++i) {
        played += Command(data[i]);
        const std::string problem = player.Play(played.back());
        Require(problem.empty(), level.source + " after " + played + ": " + problem);
    }
    return 0;
}
