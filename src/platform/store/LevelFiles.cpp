/*
 * Loads level files into lists, all or nothing: the first fault empties the list and leaves one
 * message naming the file or folder. LoadLevelLists builds both lists on LoadLevelList, which
 * takes each file through LoadLevelFile.
 */
#include "platform/store/LevelFiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/files/RegularFile.h"

LevelLoad LoadLevelFile(const std::string& path) {
    std::string error;
    const std::optional<std::string> text = platform::ReadRegularFile(path, kMaxLevelFileBytes, error);
    if (!text) {
        LevelLoad result;
        result.error = path + ": " + error;
        return result;
    }
    return ParseLevel(*text, path);
}

LevelListLoad LoadLevelList(const std::string& folder, bool hard) {
    LevelListLoad result;
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    // Whatever bears a level's name is read as one: a FIFO or a folder called 005.json is
    // refused by name rather than skipped, which would only show as a gap in the numbering.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".json") files.push_back(it->path());
    }
    if (ec) {
        result.error = folder + ": cannot list the level folder (" + ec.message() + ")";
        return result;
    }
    // Directory order is unspecified, and the position checked below depends on this sort. Names
    // compare as text: 10.json comes before 2.json, while 002.json comes before 010.json.
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.filename().string() < b.filename().string(); });
    for (size_t i = 0; i < files.size(); ++i) {
        LevelLoad one = LoadLevelFile(files[i].string());
        if (!one) {
            result.error = one.error;
            result.levels.clear();
            return result;
        }
        const LevelData& d = one.level->LevelData;
        // Numbers start at 0 and have no gaps: levels 0, 1, 3 fail at the third file, where i is 2
        // but Level is 3. A duplicate fails the same way.
        if (d.Level != static_cast<int32_t>(i)) {
            result.error = files[i].string() + ": Level: is " + std::to_string(d.Level) + " but the file is number " +
                           std::to_string(i) + " of its list";
            result.levels.clear();
            return result;
        }
        if (d.hard != hard) {
            result.error = files[i].string() + ": hard: must be " + (hard ? "true" : "false") + " in this list";
            result.levels.clear();
            return result;
        }
        // Moves the level out from under d, so d must not be read after this.
        result.levels.push_back(std::move(*one.level));
    }
    return result;
}

LevelLists LoadLevelLists(const std::string& levelsFolder) {
    LevelLists lists;
    LevelListLoad normal = LoadLevelList(levelsFolder + "/normal", false);
    if (!normal.ok()) {
        lists.error = normal.error;
        return lists;
    }
    LevelListLoad hard = LoadLevelList(levelsFolder + "/hard", true);
    if (!hard.ok()) {
        lists.error = hard.error;
        return lists;
    }
    // Filled only once both lists have loaded, so a fault in the hard list leaves the normal one
    // empty too.
    lists.normal = std::move(normal.levels);
    lists.hard = std::move(hard.levels);
    return lists;
}
