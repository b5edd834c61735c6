#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/Grid.h"
#include "rules/Board.h"

// The level record.
struct LevelData {
    bool hard = false;
    int32_t Level = 0;
    int32_t Width = 5;
    int32_t Height = 5;
    std::vector<GridPos> ListPosBluePrintBlock;

    // The level as the rules read it. A blueprint with a cell off the board, or one listed
    // twice, can never be matched by the wood: such a level is unreachable.
    sawdust::rules::Level Rules() const;
};

// One level asset: the record and what the file carries beside it.
struct LevelConfig {
    ::LevelData LevelData;
    std::string source;          // the file it came from, for messages
    std::string Name;            // optional, for people reading the pack
    std::vector<bool> HintMask;  // one entry per wood cell in build order; empty when absent
    std::string Solution;        // stored shortest solution (U, D, L, R); empty when absent
    int32_t SolutionLength = -1; // the best known number of commands; -1 when absent
};

struct LevelLoad {
    std::optional<LevelConfig> level;
    std::string error; // "<file>: <field>: <problem>" when level is empty
    explicit operator bool() const { return level.has_value(); }
};

struct LevelListLoad {
    std::vector<LevelConfig> levels;
    std::string error; // the first bad file; levels is empty then
    bool ok() const { return error.empty(); }
};

constexpr int32_t kMinBoardSide = 1;
constexpr int32_t kMaxBoardSide = 8;

// A level file is a few hundred bytes; one past this is not a level.
constexpr size_t kMaxLevelFileBytes = 1u << 20;

// Reads the text of a level file (assets/levels/FORMAT.md): exactly one JSON object, nothing
// after it but white space. Never throws: a bad file yields one message naming the file and
// the field at fault. The files themselves are read by the platform (platform/store/LevelFiles.h).
LevelLoad ParseLevel(std::string_view text, const std::string& source);

// The two lists of a pack: assets/levels/normal and assets/levels/hard.
struct LevelLists {
    std::vector<LevelConfig> normal;
    std::vector<LevelConfig> hard;
    std::string error;
};
