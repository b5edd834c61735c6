/*
 * Supplies the normal and hard level lists, each decided on its own: the files in its folder if
 * there are any, else a copy of a small table compiled in here. Normal is handled before hard, and
 * a load failure ends the work at once with the error text set, so callers need to look at the
 * error before using either list.
 */
#include "platform/app/BuiltinLevels.h"
#include "platform/store/LevelFiles.h"

#include <filesystem>

namespace sawdust {

namespace {

struct Builtin {
    const char* name;
    int32_t width;
    int32_t height;
    std::vector<GridPos> blueprint;
    const char* solution; // a shortest one, found by sawdust-solve
};

// Small boards with a gentle climb; the hard two need the worm to work from above.
const std::vector<Builtin>& Normal() {
    static const std::vector<Builtin> levels = {
        {"Shelf", 3, 2, {{1, 1}, {2, 1}, {3, 1}}, "URRR"},
        {"Tower", 4, 4, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {2, 2}, {3, 2}, {2, 3}, {3, 3}}, "URUURRRDD"},
        {"Boot", 4, 3, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {1, 3}}, "UUURRDDRURD"},
        {"Trident", 5, 4, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {1, 2}, {3, 2}, {5, 2}, {3, 3}}, "RURUURRRDLD"},
        {"Hill", 5, 4, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {2, 2}, {3, 2}, {4, 2}, {3, 3}}, "URUURDRRURDD"},
    };
    return levels;
}

const std::vector<Builtin>& Hard() {
    static const std::vector<Builtin> levels = {
        {"Crown", 5, 5,
         {{1, 1}, {3, 1}, {5, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {2, 3}, {3, 3}, {4, 3}, {3, 4}},
         "RRURRDRRUULULULLDLD"},
        {"Candlestick", 5, 5,
         {{1, 1}, {5, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {1, 3}, {3, 3}, {5, 3}, {3, 4}},
         "RRURDRURRRULLLUULLLDRD"},
    };
    return levels;
}

// One file ending in exactly .json is enough, whatever it holds. A missing or unreadable folder
// sets ec, which skips the loop and gives false instead of throwing, so it counts as a list
// without files.
bool HasLevelFiles(const std::filesystem::path& folder) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".json") return true;
    }
    return false;
}

} // namespace

std::vector<LevelConfig> BuiltinLevels(bool hard) {
    std::vector<LevelConfig> out;
    const std::vector<Builtin>& source = hard ? Hard() : Normal();
    for (size_t i = 0; i < source.size(); ++i) {
        LevelConfig config;
        config.LevelData.hard = hard;
        // The level number is the position in the table, from 0, so reordering a table renumbers
        // its levels. Candlestick, second in the hard table, gets Level 1 and the source text
        // "built-in hard 1".
        config.LevelData.Level = static_cast<int32_t>(i);
        config.LevelData.Width = source[i].width;
        config.LevelData.Height = source[i].height;
        config.LevelData.ListPosBluePrintBlock = source[i].blueprint;
        config.Name = source[i].name;
        config.Solution = source[i].solution;
        config.source = std::string("built-in ") + (hard ? "hard " : "normal ") + std::to_string(i);
        out.push_back(std::move(config));
    }
    return out;
}

GameLevels LoadGameLevels(const std::string& levelsFolder) {
    GameLevels levels;
    // A list without files is still being authored; a list with a broken file is a fault to fix.
    for (const bool hard : {false, true}) {
        const std::string folder = levelsFolder + (hard ? "/hard" : "/normal");
        std::vector<LevelConfig>& list = hard ? levels.hard : levels.normal;
        if (!HasLevelFiles(folder)) {
            list = BuiltinLevels(hard);
            (hard ? levels.builtinHard : levels.builtinNormal) = true;
            continue;
        }
        LevelListLoad loaded = LoadLevelList(folder, hard);
        if (!loaded.ok()) {
            // When the normal list fails, the hard folder is not looked at and its list stays
            // empty; when the hard list fails, the normal one is already filled in.
            levels.error = loaded.error;
            return levels;
        }
        list = std::move(loaded.levels);
    }
    return levels;
}

} // namespace sawdust
