#include "platform/headless/Headless.h"

#include <cstdio>
#include <string>

#include "board/LevelData.h"
#include "engine/Log.h"
#include "platform/headless/Replay.h"

namespace sawdust {

namespace {

constexpr const char* kUsage =
    "usage: sawdust --headless --level PATH [--moves STRING]\n"
    "  plays the level in simulated time, one command of STRING (U, D, L, R; Z undoes) each time\n"
    "  the board is at rest, and prints the outcome as one JSON line\n";

int Fail(const std::string& message) {
    std::fprintf(stderr, "sawdust: %s\n%s", message.c_str(), kUsage);
    return 2;
}

} // namespace

int RunHeadless(int argc, char** argv) {
    std::string level, moves;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--headless") continue;
        if (arg == "--level" || arg == "--moves") {
            if (i + 1 >= argc) return Fail(arg + " needs a value");
            (arg == "--level" ? level : moves) = argv[++i];
            continue;
        }
        return Fail("unknown option '" + arg + "' for --headless");
    }
    if (level.empty()) return Fail("--headless needs --level PATH");
    for (size_t i = 0; i < moves.size(); ++i) {
        if (!GameReplay::IsCommand(moves[i])) {
            return Fail("--moves: '" + std::string(1, moves[i]) + "' at position " + std::to_string(i + 1) +
                        " is not a command (use U, D, L, R, or Z to undo)");
        }
    }
    const LevelLoad loaded = LoadLevelFile(level);
    if (!loaded) return Fail(loaded.error);

    GameReplay replay(*loaded.level);
    for (char c : moves) {
        if (!replay.Apply(c)) {
            std::fprintf(stderr, "sawdust: the game did not come to rest after command %d\n", replay.Commands());
            return 1;
        }
    }
    if (!replay.WaitForRest() || !replay.WaitForResult()) {
        std::fprintf(stderr, "sawdust: the game did not come to rest\n");
        return 1;
    }
    std::printf("%s\n", replay.ResultJson().c_str());
    return 0;
}

} // namespace sawdust
