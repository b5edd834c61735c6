// The game's level loader on arbitrary text: it refuses with one message naming the file, or
// gives a level that the board can be built from, from a text that was all JSON (no NUL byte).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "board/LevelData.h"

using fuzzcheck::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const LevelLoad load = ParseLevel(text, "fuzz.json");
    if (!load) {
        Require(load.error.rfind("fuzz.json: ", 0) == 0 && load.error.size() > 11, "refusal without a reason: " + load.error);
        return 0;
    }
    Require(load.error.empty(), "a loaded level with an error: " + load.error);
    // A NUL ends the JSON reader's input early: text after one would be taken unread.
    Require(text.find('\0') == std::string_view::npos, "a level with a NUL byte in its text");
    const LevelConfig& level = *load.level;
    const LevelData& d = level.LevelData;
    Require(d.Level >= 0, "negative level index");
    Require(d.Width >= kMinBoardSide && d.Width <= kMaxBoardSide, "width " + std::to_string(d.Width));
    Require(d.Height >= kMinBoardSide && d.Height <= kMaxBoardSide, "height " + std::to_string(d.Height));
    const auto& cells = d.ListPosBluePrintBlock;
    for (size_t i = 0; i < cells.size(); ++i) {
        const GridPos p = cells[i];
        Require(p.x >= 1 && p.x <= d.Width && p.y >= 1 && p.y <= d.Height, "blueprint cell off the board");
        Require(std::find(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(i), p) == cells.begin() + static_cast<std::ptrdiff_t>(i),
                "blueprint cell listed twice");
    }
    Require(level.HintMask.empty() || level.HintMask.size() == static_cast<size_t>(d.Width * d.Height),
            "hint mask of " + std::to_string(level.HintMask.size()) + " entries");
    Require(level.Solution.find_first_not_of("UDLR") == std::string::npos, "solution with a letter other than U, D, L, R");
    return 0;
}
