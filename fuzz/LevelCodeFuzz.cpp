// The level code reader on arbitrary text: it refuses with one message naming the fault, or
// gives a level that writes back to exactly the code it was read from; a small search proves it
// or says why not, without running away.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "board/LevelCode.h"

using fuzzcheck::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const LevelLoad load = sawdust::ReadLevelCode(text);
    if (!load) {
        Require(load.error.rfind("level code: ", 0) == 0 && load.error.size() > 12, "refusal without a reason: " + load.error);
        return 0;
    }
    Require(text.size() <= sawdust::kLevelCodeMax, "a level read from a code longer than any level's");
    const LevelConfig& level = *load.level;
    Require(level.Solution.empty() && level.HintMask.empty(), "a code read with a proof it does not carry");
    const sawdust::LevelCodeWrite again = sawdust::EncodeLevel(level.LevelData, level.Name);
    Require(again.error.empty(), "a level read from a code cannot be written: " + again.error);
    Require(again.code == text, "the code written back differs: " + again.code);
    sawdust::solver::SolveLimits limits;
    limits.maxStates = 2000;
    const LevelLoad proven = sawdust::DecodeLevelCode(text, limits);
    if (proven) {
        Require(proven.level->SolutionLength == static_cast<int32_t>(proven.level->Solution.size()), "length and solution differ");
        Require(proven.level->HintMask.size() == static_cast<size_t>(level.LevelData.Width * level.LevelData.Height),
                "hint mask of the wrong size");
    } else {
        Require(proven.error.rfind("level code: its level ", 0) == 0, "a proof refused without a reason: " + proven.error);
    }
    return 0;
}
