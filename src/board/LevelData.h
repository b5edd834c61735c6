#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/Grid.h"

// The level record.
struct LevelData {
    bool hard = false;
    int32_t Level = 0;
    int32_t Width = 5;
    int32_t Height = 5;
    std::vector<GridPos> ListPosBluePrintBlock;
};

// One level asset: the record and what the file carries beside it.
struct LevelConfig {
    ::LevelData LevelData;
    std::string source;          // the file it came from, for messages
    std::string Name;            // optional, for people reading the pack
    std::vector<bool> HintMask;  // one entry per wood cell in build order; empty when absent
    std::string Solution;        // stored shortest solution (U, D, L, R); empty when absent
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

// Reads a level file (assets/levels/FORMAT.md). Never throws: a bad file yields one message
// naming the file and the field at fault.
LevelLoad ParseLevel(std::string_view text, const std::string& source);
LevelLoad LoadLevelFile(const std::string& path);

// Every *.json of a folder in file-name order. Each level's `Level` must be its place in the
// list and its `hard` flag must match the list, or the marks and thumbnails would go astray.
LevelListLoad LoadLevelList(const std::string& folder, bool hard);

// assets/levels/normal and assets/levels/hard.
struct LevelLists {
    std::vector<LevelConfig> normal;
    std::vector<LevelConfig> hard;
    std::string error;
};
LevelLists LoadLevelLists(const std::string& levelsFolder);
