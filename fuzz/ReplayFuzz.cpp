// Arbitrary commands on a shipped level or on a small generated board, in simulated time, with
// the rules of sound play checked after each one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "board/LevelData.h"
#include "engine/Log.h"
#include "platform/headless/Replay.h"
#include "support/PlayChecks.h"
#include "platform/store/LevelFiles.h"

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

// Plays the commands, checking each outcome; the board before the first command and after each
// one, until a win.
std::vector<playcheck::Board> Play(const LevelConfig& level, const std::string& commands, float frame) {
    sawdust::GameReplay game(level, false);
    game.SetFrame(frame);
    Require(game.WaitForRest(), level.source + ": the level never came to rest after it was built");
    playcheck::Player player(game, level.LevelData);
    std::vector<playcheck::Board> boards{playcheck::Snapshot(game)};
    for (size_t i = 0; i < commands.size() && !game.Won(); ++i) {
        const std::string problem = player.Play(commands[i]);
        Require(problem.empty(), level.source + " after " + commands.substr(0, i + 1) + ": " + problem);
        boards.push_back(playcheck::Snapshot(game));
    }
    return boards;
}

} // namespace

// Input: a mode byte. With its bit 0 clear the next byte picks a shipped level; with it set,
// two bytes of width and height (1 to 8) and one byte per eight cells of blueprint follow. Bits
// 1 and 2 pick the frame length; with bit 3 set the play is repeated at another frame length and
// must rest on the same boards. The remaining bytes are the commands: U, D, L, R, Z as letters,
// any other byte as one of them.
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

    std::string commands;
    for (size_t i = at; i < size && commands.size() < kMaxCommands; ++i) commands += Command(data[i]);

    // 0.1 s: the longest frame the window lets through.
    static constexpr float kFrames[] = {0.1f, 0.05f, 1.0f / 30.0f, 1.0f / 60.0f};
    const float frame = kFrames[(data[0] >> 1) & 3];
    const std::vector<playcheck::Board> boards = Play(level, commands, frame);
    // The same play at another frame rate rests on the same boards.
    if (data[0] & 8) {
        const float other = frame == kFrames[3] ? kFrames[0] : kFrames[3];
        const std::vector<playcheck::Board> again = Play(level, commands, other);
        for (size_t i = 0; i < boards.size() && i < again.size(); ++i)
            Require(boards[i] == again[i], level.source + " after " + commands.substr(0, i) + ": " +
                                               std::to_string(frame) + " s frames rest on " + playcheck::Str(boards[i]) +
                                               ", " + std::to_string(other) + " s frames on " + playcheck::Str(again[i]));
        Require(boards.size() == again.size(), level.source + " after " + commands + ": the win came at another command");
    }
    return 0;
}
