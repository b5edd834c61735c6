// The level tools' reader on arbitrary text: it throws LevelError naming the file, or gives a
// level that writes out and reads back the same, from a text that was all JSON (no NUL byte).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "solver/LevelFile.h"

using fuzzcheck::Require;
using namespace sawdust::solver;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Level level;
    try {
        level = ParseLevel(text, "fuzz.json");
    } catch (const LevelError& e) {
        Require(e.File() == "fuzz.json" && std::string(e.what()).size() > 11, std::string("refusal without a reason: ") + e.what());
        return 0;
    }
    // A NUL ends the JSON reader's input early: text after one would be taken unread.
    Require(text.find('\0') == std::string_view::npos, "a level with a NUL byte in its text");
    Require(level.width >= 1 && level.width <= kMaxSide && level.height >= 1 && level.height <= kMaxSide, "board size");
    for (const Cell& c : level.blueprint)
        Require(c.x >= 1 && c.x <= level.width && c.y >= 1 && c.y <= level.height, "blueprint cell off the board");

    const std::string written = FormatLevel(level);
    Level again;
    try {
        again = ParseLevel(written, "written.json");
    } catch (const LevelError& e) {
        Require(false, std::string("a level it wrote does not read back: ") + e.what() + "\n" + written);
    }
    Require(FormatLevel(again) == written, "a level does not read back as written:\n" + written);
    return 0;
}
