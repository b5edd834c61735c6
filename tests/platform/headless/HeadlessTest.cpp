/*
 * Runs the game's command line without a window and checks what a calling script would see: the
 * exit status, the JSON line on stdout and the messages on stderr. A test writes its input files
 * into a scratch folder, passes their paths to Headless, and reads code, out and err from the
 * Outcome. The status is 0 for a run that was played, won or not, 2 for a refused start, which
 * prints nothing on stdout, and 1 when a win could not be saved. The tests with a data folder also
 * depend on order, because a later run or a store opened on that folder must find what an earlier
 * run left there.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "board/LevelCode.h"
#include "board/LevelData.h"
#include "platform/store/PlayerFolder.h"
#include "platform/store/SqlitePreferenceStore.h"
#include "progress/PlayerData.h"
#include "support/Captured.h"
#include "support/HeadlessRun.h"
#include "support/SpecialFiles.h"
#include "platform/store/LevelFiles.h"
#ifndef __EMSCRIPTEN__
#include "platform/store/StoreTestSupport.h" // mounts a disk of its own, which node has not
#endif

namespace fs = std::filesystem;

namespace {

using headlessrun::Headless;
using headlessrun::Outcome;

// Every file of a folder with its bytes, to see that nothing changed.
std::string Listing(const std::string& dir) {
    // Entries follow the directory iterator's order, which is unspecified, so the result serves
    // only for comparison with another listing of the same folder. Subfolders are not descended
    // into.
    std::string all;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        // Name and bytes both go in, so an added, renamed or rewritten file alters the string: a
        // file "a" holding "xy" adds "a:xy" and a line break.
        all += entry.path().filename().string() + ":" +
               std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) + "\n";
    }
    return all;
}

// Gives each test a scratch folder that is gone again when the test ends, so no test finds the
// files or data folders of the one before.
class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_STREAM_CAPTURE();
        // The process id keeps test processes that run at the same time out of each other's
        // folder; within one process the tests take turns.
        m_Dir = fs::temp_directory_path() / ("sawdust-headless-" + std::to_string(::getpid()));
        fs::create_directories(m_Dir);
    }
    void TearDown() override { fs::remove_all(m_Dir); }
    std::string Write(const char* name, const char* text) {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // it, so the file is complete before a run reads it. An existing file of that name is
        // replaced.
        std::ofstream(m_Dir / name) << text;
        return (m_Dir / name).string();
    }
    fs::path m_Dir;
};

TEST_F(HeadlessTest, PrintsTheOutcomeOfTheMovesAsOneJsonLine) {
    // A full board of 3 by 2 cells, of which (1,1) and (3,1) must remain. RRUR eats (1,1), (2,1),
    // (2,2) and (3,2); the leftover (1,2) falls to (1,1), and what stands is the blueprint.
    const std::string level = Write("l.json", R"({"hard": false, "Level": 0, "Width": 3, "Height": 2,
        "ListPosBluePrintBlock": [[1, 1], [3, 1]]})");
    struct Case {
        const char* moves;
        const char* line;
    };
    // "commands" counts every letter, even one without effect, while "moves" counts the moves that
    // still stand: RRZZYYY is 7 commands, but two undone and two redone bites leave 2 moves, and
    // the third Y finds nothing to redo.
    const Case cases[] = {
        {"", R"({"won":false,"commands":0,"sim_seconds":3.100000,"worm":[[0,1],[-1,1],[-2,1]],"cells":[[1,1],[1,2],[2,1],[2,2],[3,1],[3,2]],"moves":0,"best":null,"redo":0})"},
        {"RZ", R"({"won":false,"commands":2,"sim_seconds":3.200000,"worm":[[0,1],[-1,1],[-2,1]],"cells":[[1,1],[1,2],[2,1],[2,2],[3,1],[3,2]],"moves":0,"best":null,"redo":1})"},
        // The last bite leaves (1,2) in the air; it drops onto (1,1) and wins on landing.
        {"RRUR", R"({"won":true,"commands":4,"sim_seconds":5.750000,"worm":[[3,2],[2,2],[2,1]],"cells":[[1,1],[3,1]],"moves":4,"best":null,"redo":0,"par":false})"},
        // Undo is locked once the level is won: the eaten cells stay eaten.
        {"RRURZZ", R"({"won":true,"commands":6,"sim_seconds":5.750000,"worm":[[3,2],[2,2],[2,1]],"cells":[[1,1],[3,1]],"moves":4,"best":null,"redo":0,"par":false})"},
        // Y takes the undone bites again, one a letter, and none past the last.
        {"RRZZY", R"({"won":false,"commands":5,"sim_seconds":3.300000,"worm":[[1,1],[0,1],[-1,1]],"cells":[[1,2],[2,1],[2,2],[3,1],[3,2]],"moves":1,"best":null,"redo":1})"},
        {"RRZZYYY", R"({"won":false,"commands":7,"sim_seconds":3.300000,"worm":[[2,1],[1,1],[0,1]],"cells":[[1,2],[2,2],[3,1],[3,2]],"moves":2,"best":null,"redo":0})"},
        // A new move forgets what could be redone.
        {"RRZZUY", R"({"won":false,"commands":6,"sim_seconds":3.400000,"worm":[[0,2],[0,1],[-1,1]],"cells":[[1,1],[1,2],[2,1],[2,2],[3,1],[3,2]],"moves":1,"best":null,"redo":0})"},
    };
    for (const Case& c : cases) {
        // The first case passes an empty string, which --moves accepts as no moves at all.
        const Outcome run = Headless({"--level", level, "--moves", c.moves});
        EXPECT_EQ(run.code, 0) << run.err;
        // The whole of stdout is compared, so a stray message there, a different key order or a
        // change in the simulated time fails the test as surely as a wrong board.
        EXPECT_EQ(run.out, std::string(c.line) + "\n") << c.moves;
    }
    // The level's best known length, where its file has one.
    const std::string best = Write("best.json", R"({"hard": false, "Level": 0, "Width": 3, "Height": 2,
        "ListPosBluePrintBlock": [[1, 1], [3, 1]], "Solution": "RRUR", "SolutionLength": 4})");
    const Outcome run = Headless({"--level", best, "--moves", "RRZ"});
    EXPECT_EQ(run.code, 0) << run.err;
    // The closing brace is part of the search: without a win the line ends after "redo" and has no
    // "par" key.
    EXPECT_NE(run.out.find(R"("moves":1,"best":4,"redo":1})"), std::string::npos) << run.out;
}

// After a win the line says whether it kept to the level's best length; an undone move does
// not count against it, and a level without a best length never keeps par.
TEST_F(HeadlessTest, AWinSaysWhetherItKeptPar) {
    const struct {
        const char* best; // the file's SolutionLength, or nullptr for none
        const char* moves;
        // Only the end of the line is compared, because the part before it differs between cases,
        // for example in the number of commands.
        const char* tail;
    } cases[] = {
        {"4", "RRUR", R"("moves":4,"best":4,"redo":0,"par":true})"},
        {"4", "RZRRUR", R"("moves":4,"best":4,"redo":0,"par":true})"},
        {"5", "RRUR", R"("moves":4,"best":5,"redo":0,"par":true})"},
        {"3", "RRUR", R"("moves":4,"best":3,"redo":0,"par":false})"},
        {nullptr, "RRUR", R"("moves":4,"best":null,"redo":0,"par":false})"},
    };
    for (const auto& c : cases) {
        // The file states a length but no solution, and the run takes the number as given. Par
        // means at most that many moves: the 4 moves of RRUR keep to 4 and 5 but not to 3. RZRRUR
        // has six letters, yet its first R is undone, so it also counts 4.
        const std::string text = std::string(R"({"hard": false, "Level": 0, "Width": 3, "Height": 2,
            "ListPosBluePrintBlock": [[1, 1], [3, 1]])") +
                                 (c.best ? std::string(R"(, "SolutionLength": )") + c.best : std::string()) + "}";
        const std::string level = Write("par.json", text.c_str());
        const Outcome run = Headless({"--level", level, "--moves", c.moves});
        EXPECT_EQ(run.code, 0) << run.err;
        const std::string tail = std::string(c.tail) + "\n";
        // Without this check a shorter output would make the unsigned subtraction below wrap
        // round, and substr would throw instead of reporting the output.
        ASSERT_GE(run.out.size(), tail.size()) << run.out;
        EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail) << (c.best ? c.best : "none") << " " << c.moves;
    }
}

TEST_F(HeadlessTest, BadInputExitsWithTwoAndSaysWhy) {
    // This file is accepted by itself, so in the cases that use it the refusal must come from the
    // other arguments.
    const std::string good = Write("g.json", R"({"hard": false, "Level": 0})");
    const std::string bad = Write("b.json", R"({"hard": false, "Level": 0, "Width": 12})");
    // The number is refused together with a data folder, where the level needs a place in the
    // pack's list for its mark.
    const std::string far = Write("f.json", R"({"hard": false, "Level": 99})");
    const std::string below = Write("n.json", R"({"hard": false, "Level": 0, "SolutionLength": -1})");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Positions count characters from 1, not bytes: the two-byte letter in the fifth case is named
    // whole, at position 2. A control character is shown as an escape, so the message stays
    // readable.
    const Case cases[] = {
        {{"--level", bad}, "b.json: Width: 12 is outside"},
        {{"--level", below}, "n.json: SolutionLength: must not be negative, found -1"},
        {{"--level", (m_Dir / "none.json").string()}, "none.json: cannot"},
        {{"--level", good, "--moves", "RUX"}, "'X' at position 3 is not a command"},
        {{"--level", good, "--moves", "R\xC3\xA9X"}, "'\xC3\xA9' at position 2 is not a command"},
        {{"--level", good, "--moves", "RU\x1B"}, "'\\x1B' at position 3 is not a command"},
        {{"--level", good, "--data-dir", ""}, "--data-dir needs a value, not an empty one"},
        {{"--level", far, "--data-dir", (m_Dir / "data").string()}, "Level: 99 is not a level of the pack's normal list (0 to"},
        {{"--moves", "R"}, "--headless needs --level PATH"},
        {{"--level"}, "--level needs a value"},
        {{"--level", good, "--fast"}, "unknown option '--fast'"},
        {{"--script", "wait 1", "--remote-config", "ftp://127.0.0.1/c.json"}, "only file paths, file:, http:// and https://"},
        {{"--script", "wait 1", "--remote-config", "https://user@example.com/c.json"}, "holds a user name"},
        {{"--level", good, "--remote-config", "c.json"}, "--remote-config goes with --script"},
        {{"--level", good, "--screens", m_Dir.string()}, "--screens goes with --script"},
    };
    for (const Case& c : cases) {
        const Outcome run = Headless(c.args);
        EXPECT_EQ(run.code, 2);
        // A refused start must leave stdout empty, so that a script reading it never takes part of
        // a result for a played game.
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    EXPECT_FALSE(fs::exists(m_Dir / "data")) << "a refused start made the data folder";
}

TEST_F(HeadlessTest, ALevelCodePlaysItsLevelAndABadOneExitsWithTwo) {
    SKIP_WITHOUT_STREAM_CAPTURE();
    // The right column is to remain, so RRUL eats (1,1), (2,1), (2,2) and (1,2) and wins in 4
    // moves. No best length is set here; the one checked below comes with the code.
    LevelData post;
    post.Width = 3;
    post.Height = 2;
    post.ListPosBluePrintBlock = {{3, 1}, {3, 2}};
    const std::string code = sawdust::EncodeLevel(post, "Post").code;
    const Outcome won = Headless({"--level-code", code, "--moves", "RRUL"});
    EXPECT_EQ(won.code, 0) << won.err;
    EXPECT_NE(won.out.find("\"won\":true"), std::string::npos) << won.out;
    EXPECT_NE(won.out.find("\"best\":4"), std::string::npos) << "the proof's length is the level's best: " << won.out;
    // Both cells of this 2 by 1 board belong to the blueprint, which leaves nothing to eat. The
    // encoder still returns a code for it, and the refusal comes when a run is given that code.
    const std::string unsolvable = sawdust::EncodeLevel(LevelData{false, 0, 2, 1, {{1, 1}, {2, 1}}}, "").code;
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--level-code", code.substr(0, code.size() - 2)}, "level code: the code is truncated"},
        {{"--level-code", unsolvable}, "level code: its level cannot be won"},
        {{"--level-code", code, "--data-dir", (m_Dir / "data").string()}, "--data-dir has nothing to mark"},
        {{"--level-code", code, "--level", (m_Dir / "x.json").string()}, "do not mix"},
    };
    for (const auto& [args, message] : cases) {
        const Outcome run = Headless(args);
        EXPECT_EQ(run.code, 2);
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    }
    EXPECT_FALSE(fs::exists(m_Dir / "data"));
}

TEST_F(HeadlessTest, AFifoADeviceOrAFolderWhereATemplateOrTheLevelShouldBeIsARefusedStart) {
    const fs::path screens = m_Dir / "screens";
    // The templates are copied because one of them is replaced below; the game's own assets must
    // stay as they are for the other tests.
    fs::copy(std::string(SAWDUST_ASSET_DIR) + "/screens", screens);
    const std::string level = (m_Dir / "level.json").string();
    const std::string home = (screens / "pfb_Home.json").string();
    for (const specialfiles::Special& s : specialfiles::Kinds()) {
        SCOPED_TRACE(s.name);
        // The same two paths are used for every kind, so each call has to replace what the
        // previous round put there.
        ASSERT_TRUE(specialfiles::Make(home, s.kind));
        ASSERT_TRUE(specialfiles::Make(level, s.kind));
        Outcome script{}, replay{};
        // Opening a FIFO that nobody writes to can block for good, so the run gets a time limit.
        // The assertion ends the test if it is exceeded, since there is then no outcome to check.
        ASSERT_TRUE(specialfiles::FinishesInTime(
            [&] { script = Headless({"--script", "wait 1", "--screens", screens.string()}); }, home))
            << "blocked on the template";
        ASSERT_TRUE(specialfiles::FinishesInTime([&] { replay = Headless({"--level", level}); }, level))
            << "blocked on the level";
        // The window says the same and exits with 2 as well (a refused start).
        EXPECT_EQ(script.code, 2);
        EXPECT_EQ(script.out, "");
        EXPECT_EQ(script.err, "sawdust: a screen cannot be built: " + home + ": /: " + s.says + "\n");
        EXPECT_EQ(replay.code, 2);
        EXPECT_NE(replay.err.find(level + ": " + s.says + "\n"), std::string::npos) << replay.err;
    }
}

TEST_F(HeadlessTest, AScriptedRunTakesItsPacingFromTheRemoteDocumentAndSaysSo) {
    const std::string good = Write("good.json", R"({"Inter_Time": 120, "LevelPassedToShowInter": 2})");
    // The closing brace is left out on purpose, which makes this document invalid JSON.
    const std::string broken = Write("broken.json", R"({"Inter_Time": 120)");
    const fs::path data = m_Dir / "data";
    fs::create_directories(data);
    // The data folder can name the address itself; the second case relies on this file and passes
    // no --remote-config.
    std::ofstream(data / "remote_config.json") << R"({"address": "file:)" << good << R"("})";
    struct Case {
        std::vector<std::string> args;
        std::vector<const char*> said;
        const char* notSaid;
    };
    const Case cases[] = {
        {{"--remote-config", "file:" + good},
         {"Fetching data...", "Fetch completed successfully!", "Remote data loaded and ready (last fetch time ",
          "Remote config: gapTimeInter = 120", "Remote config: levelPassedToShowInter = 2"},
         "Fetch failed"},
        {{"--data-dir", data.string()}, {"Remote config: gapTimeInter = 120"}, "Fetch failed"},
        {{"--remote-config", broken},
         {"Fetch encountered an error.", "Fetch failed for unknown reason", "is not valid JSON",
          "Fetch throttled until 2."},
         "Remote data loaded"},
    };
    for (const Case& c : cases) {
        // The fetch happens while the script waits, so the three simulated seconds must be long
        // enough for it to end and be logged.
        std::vector<std::string> args = {"--script", "wait 3"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome run = Headless(args);
        // A document that cannot be used does not fail the run: the broken case logs its error and
        // still exits with 0.
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.out.rfind("{\"won\":false", 0), 0u) << run.out;
        for (const char* line : c.said) EXPECT_NE(run.err.find(line), std::string::npos) << line << "\n" << run.err;
        EXPECT_EQ(run.err.find(c.notSaid), std::string::npos) << run.err;
    }
}

// With a data folder the level counts as the player's: a win marks it in its place in the
// pack, and the next run keeps the marks it finds.
TEST_F(HeadlessTest, DataDirKeepsTheMarksOfWonLevels) {
    const std::string data = (m_Dir / "data").string();
    const LevelLists pack = LoadLevelLists(SAWDUST_ASSET_DIR "/levels");
    ASSERT_TRUE(pack.error.empty()) << pack.error;
    // The places used below go up to 7 in the normal list and 1 in the hard one; a smaller pack
    // must stop the test before it indexes past the end.
    ASSERT_GE(pack.normal.size(), 8u);
    ASSERT_GE(pack.hard.size(), 2u);
    // A hard level is won between two normal ones, so each run must keep the marks of both lists,
    // not just those of the list it adds to.
    const LevelConfig* won[] = {&pack.normal[3], &pack.hard[1], &pack.normal[7]};
    for (const LevelConfig* level : won) {
        const Outcome run = Headless({"--level", level->source, "--moves", level->Solution, "--data-dir", data});
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_NE(run.out.find("\"won\":true"), std::string::npos) << run.out;
    }
    // Played but not won: no mark.
    EXPECT_EQ(Headless({"--level", pack.normal[5].source, "--data-dir", data}).code, 0);

    platform::SqlitePreferenceStore store(data);
    // Marks are one character a level, in list order: wins at places 3 and 7 make the normal
    // string start with "00010001". Place 5 was played without moves and stays '0'.
    std::string normal(pack.normal.size(), '0'), hard(pack.hard.size(), '0');
    normal[3] = normal[7] = hard[1] = '1';
    EXPECT_EQ(store.GetString(PrefKey::Apple), normal);
    EXPECT_EQ(store.GetString(PrefKey::AppleHard), hard);
}

// A folder another copy holds is refused, and the refusal changes nothing in it.
TEST_F(HeadlessTest, AFolderInUseIsLeftAlone) {
    const std::string data = (m_Dir / "data").string();
    const LevelLists pack = LoadLevelLists(SAWDUST_ASSET_DIR "/levels");
    ASSERT_TRUE(pack.error.empty()) << pack.error;
    const LevelConfig& level = pack.normal[0];
    ASSERT_EQ(Headless({"--level", level.source, "--moves", level.Solution, "--data-dir", data}).code, 0);
    // Taken before the lock, while the second listing is made with the lock held, so holding the
    // lock must not add or alter a file either.
    const std::string before = Listing(data);

    platform::FolderLock other;
    // This succeeds only because the finished run has let go of the folder. The lock object has to
    // outlive the refused run below.
    ASSERT_EQ(other.Take(data, nullptr), platform::FolderLock::Result::Held);
    // The moves would win a level not yet marked, so a run that went on despite the lock would
    // show up as a changed store.
    const Outcome refused = Headless({"--level", pack.normal[1].source, "--moves", pack.normal[1].Solution, "--data-dir", data});
    EXPECT_EQ(refused.code, 2);
    EXPECT_EQ(refused.err, "sawdust: another copy of the game is using '" + data + "'\n");
    EXPECT_TRUE(refused.out.empty());
    EXPECT_EQ(Listing(data), before);
}

#ifndef __EMSCRIPTEN__
// Takes every free block of the file system holding path.
void FillUp(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // A failed assertion in a helper returns from the helper only, not from the test that called
    // it.
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const std::string chunk(4096, 'f');
    // A partial write still counts as progress; the loop ends at the first write that adds
    // nothing, which on a full disk is an error.
    while (write(fd, chunk.data(), chunk.size()) > 0) {}
    close(fd);
}

// A win the disk had no room for is not a success: the line still says what was played, the
// store says what it lost, and the exit status tells a script that the progress is gone.
TEST_F(HeadlessTest, AWinThatCannotBeSavedExitsWithOne) {
    const LevelLists pack = LoadLevelLists(SAWDUST_ASSET_DIR "/levels");
    ASSERT_TRUE(pack.error.empty()) << pack.error;
    const LevelConfig& level = pack.normal[0];
    const std::string disk = (m_Dir / "disk").string();
    fs::create_directory(disk);
    EXPECT_CHILD_PASSES(storetest::RunInChild([&] {
        // A small disk of its own keeps the filling away from the real one and short: 1 MiB holds
        // at most 256 chunks of 4096 bytes.
        storetest::MountTmpfs(disk, "size=1m");
        const std::string data = disk + "/data", filler = disk + "/filler";
        // The same win is reached in both ways a run can be driven, by plain moves and by a script
        // that taps through the screens, since both must report the loss.
        const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
            {"--moves", {"--level", level.source, "--moves", level.Solution, "--data-dir", data}},
            {"--script", {"--data-dir", data, "--script", "tap pfb_TutorialPanel/btnWelcomeSkip; tap list 0; moves " + level.Solution + "; wait 1"}},
        };
        for (const auto& [name, args] : cases) {
            SCOPED_TRACE(name);
            // Each case starts from a new folder, so it cannot find the store of the case before.
            fs::remove_all(data);
            // The folder and its store are made while there is room; the win finds none.
            ASSERT_EQ(Headless({"--level", pack.normal[1].source, "--data-dir", data}).code, 0);
            FillUp(filler);
            const Outcome run = Headless(args);
            // Removed before the checks, so that the next case has room again to make its folder.
            fs::remove(filler);
            EXPECT_EQ(run.code, 1) << run.err;
            EXPECT_NE(run.out.find("\"won\":true"), std::string::npos) << run.out;
            EXPECT_NE(run.err.find("unsaved changes are lost"), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("sawdust: the progress of this run could not be saved"), std::string::npos) << run.err;
        }
    }));
}
#endif

} // namespace
