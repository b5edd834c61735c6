/*
 * Runs the headless program's progress export and import on throwaway folders and checks exit
 * codes, output and what the folders hold afterwards. Each test seeds a folder through a
 * preference store in an inner block, so that the store is destroyed before the program opens the
 * same folder. From then on progress travels only through the folder and the printed code, and a
 * second export serves to compare two states.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/store/SqlitePreferenceStore.h"
#include "progress/PlayerData.h"
#include "progress/ProgressCode.h"
#include "support/Captured.h"
#include "support/HeadlessRun.h"

namespace fs = std::filesystem;

namespace {

using headlessrun::Headless;
using headlessrun::Outcome;

// Clears whatever an earlier process with the same id left behind, so a test starts from an empty
// folder; the name keeps two folders of one test apart.
fs::path Folder(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("sawdust-progress-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A player's folder exported and imported into another one: the second holds the same
// progress, a win in the first's marks included.
TEST(ProgressTool, ExportThenImportCarriesTheProgressToAnotherFolder) {
    SKIP_WITHOUT_STREAM_CAPTURE();
    const fs::path from = Folder("from"), to = Folder("to");
    {
        platform::SqlitePreferenceStore store(from.string());
        // Marks a returning player, so that the script's first tap meets the level list and not
        // the tutorial.
        store.SetInt(PrefKey::FirstOpen, 1);
    }
    ASSERT_EQ(Headless({"--data-dir", from.string(), "--script", "tap list 0; moves RRR; wait 1"}).code, 0);
    const Outcome exported = Headless({"--export-progress", "--data-dir", from.string()});
    ASSERT_EQ(exported.code, 0) << exported.err;
    // The code is the first line without its line end, fit to pass as an argument.
    const std::string code = exported.out.substr(0, exported.out.find('\n'));
    EXPECT_TRUE(code.starts_with("SAW1-")) << exported.out;

    const Outcome imported = Headless({"--import-progress", code, "--data-dir", to.string()});
    ASSERT_EQ(imported.code, 0) << imported.err;
    EXPECT_EQ(Headless({"--export-progress", "--data-dir", to.string()}).out, exported.out);
    // The first mark belongs to level 0, the one the script won.
    EXPECT_EQ(platform::SqlitePreferenceStore(to.string()).GetString(PrefKey::Apple).substr(0, 1), "1");
    fs::remove_all(from);
    fs::remove_all(to);
}

// A bad code or command line exits with 2 and one line saying why; the folder keeps its progress.
TEST(ProgressTool, ABadCodeExitsWith2AndChangesNothing) {
    SKIP_WITHOUT_STREAM_CAPTURE();
    const fs::path dir = Folder("bad");
    {
        platform::SqlitePreferenceStore store(dir.string());
        store.SetString(PrefKey::Apple, "111");
        store.SetInt(PrefKey::HintCount, 9);
    }
    const std::string before = Headless({"--export-progress", "--data-dir", dir.string()}).out;
    std::string damaged = before.substr(0, before.size() - 1);
    // Index 8 lies beyond the five characters of "SAW1-", so the prefix stays readable and only
    // the body is wrong. Choosing between x and y makes sure the character really changes.
    damaged[8] = damaged[8] == 'x' ? 'y' : 'x';
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const std::vector<Case> cases{
        {{"--import-progress", damaged}, progress_code::kDamaged},
        {{"--import-progress", "SAW7-AAAA"}, progress_code::kNewer},
        {{"--import-progress", "my progress"}, progress_code::kNotACode},
        {{"--import-progress", ""}, progress_code::kEmpty},
        {{"--import-progress"}, "--import-progress needs a value"},
        {{"--export-progress", "--import-progress", before}, "do not mix"},
        {{"--export-progress", "--level", "x"}, "unknown option"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // The folder option comes after the row's own, so the bare --import-progress also shows
        // that a following option isn't taken for its value.
        args.insert(args.end(), {"--data-dir", dir.string()});
        const Outcome run = Headless(args);
        EXPECT_EQ(run.code, 2) << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "") << c.says;
    }
    // One comparison after the loop covers all the rows, as a change made by any of them would
    // still be there.
    EXPECT_EQ(Headless({"--export-progress", "--data-dir", dir.string()}).out, before);
    fs::remove_all(dir);
}

} // namespace
