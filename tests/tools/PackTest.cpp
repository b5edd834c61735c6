// Level files, the shipped pack, and the pack checker.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Fixture.h"
#include "solver/Author.h"
#include "solver/InGame.h"
#include "solver/LevelFile.h"
#include "solver/Pack.h"

namespace sawdust::solver {
namespace {

namespace fs = std::filesystem;
// The tests below only read from this directory; whatever they write goes to a temporary one.
const fs::path kPackDir = fs::path(SAWDUST_ASSET_DIR) / "levels";

TEST(LevelFile, BadFieldsAreNamed) {
    // The JSON is a std::string and not a char pointer because the last row holds a NUL in its
    // middle, where a C string would end. An empty field marks input that is wrong as a whole,
    // such as an array at the top or text cut short, so that no single field is to blame.
    struct Case {
        std::string json;
        const char* field;
    } cases[] = {
        {R"({"Width": 9})", "Width"},
        {R"({"Height": "5"})", "Height"},
        {R"({"hard": 1})", "hard"},
        {R"({"Width": 2, "Height": 2, "ListPosBluePrintBlock": [[3, 1]]})", "ListPosBluePrintBlock"},
        {R"({"ListPosBluePrintBlock": [[1, 1], [1, 1]]})", "ListPosBluePrintBlock"},
        {R"({"ListPosBluePrintBlock": [[1]]})", "ListPosBluePrintBlock"},
        {R"({"HintMask": [true, 0]})", "HintMask"},
        {R"({"Solution": "RRX"})", "Solution"},
        {R"([1, 2])", ""},
        {R"({"Width": 2,)", ""},
        {R"({"Width": 2} x)", ""},
        // The JSON reader stops at a NUL, as at the end of its input: what follows must not pass.
        {std::string(R"({"Width": 2})") + '\0' + " x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            ParseLevel(c.json, "bad.json");
            ADD_FAILURE() << "accepted";
        } catch (const LevelError& e) {
            EXPECT_EQ(e.Field(), c.field);
            // Searching backwards from position 0 can match only at the very start, so a result of
            // 0 means the message begins with the file's name.
            EXPECT_EQ(std::string(e.what()).rfind("bad.json: ", 0), 0u) << e.what();
        }
    }
}

TEST(LevelFile, DefaultsAndRoundTrip) {
    const Level d = ParseLevel("{}", "empty.json");
    EXPECT_EQ(d.width, 5);
    EXPECT_EQ(d.height, 5);
    EXPECT_TRUE(d.blueprint.empty());

    // Each field is set to something other than an empty value, and the name holds quotes that
    // must be escaped on writing and restored on reading. The mask has 3 x 2 = 6 entries, one for
    // each cell.
    Level l = test::Board(3, 2, {{1, 1}, {3, 2}});
    l.hard = true;
    l.index = 7;
    l.name = "Two \"dots\"";
    l.solution = "URRD";
    l.solutionLength = 4;
    l.hintMask = {true, false, false, false, false, true};
    const Level back = ParseLevel(FormatLevel(l), "round.json");
    // Comparing the written text covers whatever FormatLevel writes in one check, without a
    // comparison for each field.
    EXPECT_EQ(FormatLevel(back), FormatLevel(l));
    EXPECT_EQ(back.blueprint, l.blueprint);
}

TEST(ShippedPack, EveryLevelIsValidAndItsStoredSolutionWins) {
    const std::vector<PackFile> pack = LoadPack(kPackDir);
    int counts[2] = {0, 0};
    for (const PackFile& f : pack) {
        SCOPED_TRACE(f.path.string());
        const Level& l = f.level;
        // The bool picks the counter, 0 for normal and 1 for hard. Each list must therefore be
        // numbered 0, 1, 2 and so on without gaps, in the order in which LoadPack returns it.
        EXPECT_EQ(l.index, counts[l.hard]++);
        EXPECT_EQ(f.path.parent_path().string(), l.hard ? "hard" : "normal");
        EXPECT_TRUE(l.width >= 1 && l.width <= kMaxSide && l.height >= 1 && l.height <= kMaxSide);
        std::set<Cell> cells;
        for (const Cell& c : l.blueprint) {
            EXPECT_TRUE(c.x >= 1 && c.x <= l.width && c.y >= 1 && c.y <= l.height);
            // The set refuses a cell it already holds, so a blueprint that lists a cell twice
            // fails here.
            EXPECT_TRUE(cells.insert(c).second);
        }
        ASSERT_EQ(l.hintMask.size(), static_cast<size_t>(l.width * l.height));
        EXPECT_EQ(l.solutionLength, static_cast<int>(l.solution.size()));
        const Replay r = ReplaySolution(l, l.solution);
        EXPECT_TRUE(r.won);
        // winAt counts from 0: a solution of three commands must win at 2. This also rules out
        // commands left over after the win.
        EXPECT_EQ(r.winAt + 1, l.solutionLength);
        EXPECT_EQ(ModelHintMask(l, l.solution), l.hintMask);
        // The finished wood rests in the blueprint's shape, so that it slides onto a match.
        EXPECT_EQ(r.final.wood, Model(l).Blueprint()) << Draw(r.final, l.width, l.height);
    }
    EXPECT_EQ(counts[0], 60);
    EXPECT_EQ(counts[1], 40);
}

TEST(InGame, HintMaskIsWhatTheGameLeavesStanding) {
    const Level plank = test::Board(4, 1, {{4, 1}});
    // The worm's head starts at x = 0, so three moves right bite cells 1, 2 and 3 and leave only
    // the fourth standing. The mask is true where wood stays.
    EXPECT_EQ(GameHintMask(plank, "RRR"), (std::vector<bool>{false, false, false, true}));
    struct Case {
        const char* solution;
        // RR leaves cell 3 uneaten, RRRL has already won before its last command, and an empty
        // solution never bites. The mask is refused in all three cases, as it would not describe a
        // finished level.
        const char* message;
    } cases[] = {{"RR", "does not win"}, {"RRRL", "wins after 3 of its commands"}, {"", "does not win"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.solution);
        try {
            GameHintMask(plank, c.solution);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// The real game, in simulated time, wins every level with its stored solution at the last
// command, and its hint mask is what the game leaves standing.
TEST(ShippedPack, EveryStoredSolutionWinsInTheGame) {
    const std::vector<PackFile> pack = LoadPack(kPackDir);
    ASSERT_FALSE(pack.empty());
    for (const PackFile& f : pack) {
        SCOPED_TRACE(f.path.string() + " " + f.level.solution);
        const GamePlay play = PlayInGame(f.level, f.level.solution);
        EXPECT_TRUE(play.rested);
        EXPECT_EQ(play.winAt + 1, f.level.solutionLength);
        // The game reports what was eaten and the mask stores what stays, so a copy is inverted
        // before the two are compared.
        std::vector<bool> standing = play.eaten;
        standing.flip();
        EXPECT_EQ(standing, f.level.hintMask);
        // Sets make the comparison independent of the order in which the game and the level file
        // list their cells.
        std::set<Cell> blueprint(f.level.blueprint.begin(), f.level.blueprint.end());
        EXPECT_EQ(std::set<Cell>(play.cells.begin(), play.cells.end()), blueprint);
    }
}

// The pack's proof plays levels in the game on several threads at once: each play is a game of
// its own, and comes out as the same play made alone.
TEST(ShippedPack, PlaysInTheGameOnManyThreadsAtOnceMatchThoseMadeAlone) {
    const std::vector<PackFile> pack = LoadPack(kPackDir);
    ASSERT_FALSE(pack.empty());
    std::vector<GamePlay> alone;
    for (const PackFile& f : pack) alone.push_back(PlayInGame(f.level, f.level.solution));
    // Sized before the threads start, so that each one writes to elements of its own and the
    // vector never reallocates under them. No lock is needed.
    std::vector<GamePlay> together(pack.size());
    constexpr size_t kThreads = 6;
    std::vector<std::thread> threads;
    for (size_t t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop goes on changing t. The vectors
        // captured by reference outlive the threads, which are joined below before any result is
        // read.
        threads.emplace_back([&, t] {
            // Each thread takes every sixth level from its own number on: thread 1 plays 1, 7, 13
            // and so on. No level is played by two threads.
            for (size_t i = t; i < pack.size(); i += kThreads) together[i] = PlayInGame(pack[i].level, pack[i].level.solution);
        });
    }
    for (std::thread& t : threads) t.join();
    for (size_t i = 0; i < pack.size(); ++i) {
        SCOPED_TRACE(pack[i].path.string());
        EXPECT_EQ(together[i].rested, alone[i].rested);
        EXPECT_EQ(together[i].winAt, alone[i].winAt);
        EXPECT_EQ(together[i].eaten, alone[i].eaten);
        EXPECT_EQ(together[i].cells, alone[i].cells);
    }
}

TEST(ShippedPack, MatchesItsDrawnSource) {
    std::ifstream in(fs::path(SAWDUST_TEST_DIR) / "../tools/solver/levels.txt");
    std::ostringstream text;
    text << in.rdbuf();
    const std::vector<Level> drawn = ParseLevelSource(text.str(), "levels.txt");
    const std::vector<PackFile> pack = LoadPack(kPackDir);
    // The loop uses one index for both lists, so unequal sizes must end the test here. Levels are
    // matched by position, which means the source has to keep the pack's order.
    ASSERT_EQ(drawn.size(), pack.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE(pack[i].path.string());
        EXPECT_EQ(drawn[i].hard, pack[i].level.hard);
        EXPECT_EQ(drawn[i].name, pack[i].level.name);
        EXPECT_EQ(drawn[i].width, pack[i].level.width);
        EXPECT_EQ(drawn[i].height, pack[i].level.height);
        EXPECT_EQ(drawn[i].blueprint, pack[i].level.blueprint);
    }
}

// Gives each test a small pack on disk to run the checker on, created before the test and deleted
// after it.
class PackChecker : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // directory. Anything left there by an earlier process with the same id is removed first.
        m_Dir = fs::temp_directory_path() / ("sawdust-pack-" + std::to_string(::getpid()));
        fs::remove_all(m_Dir);
        fs::create_directories(m_Dir / "normal");
    }
    void TearDown() override { fs::remove_all(m_Dir); }

    void Write(const char* name, Level l) { SaveLevel(l, m_Dir / "normal" / name); }
    int Run(const char* mode, std::string& out) {
        std::ostringstream s;
        // Both output streams go into one string, so a test can look for a message without knowing
        // which stream carries it. The tests below expect code 0 for a good pack, 1 for a failed
        // level, 2 for a bad file and 3 for a search that gave up.
        const int code = RunPack(mode, m_Dir, s, s);
        out = s.str();
        return code;
    }

    fs::path m_Dir;
};

// Fills in the stored results exactly as given, without checking them, so that tests can build
// stale levels. The length must be read before the solution is moved from.
Level Stored(Level l, int index, std::string solution, std::vector<bool> mask) {
    l.index = index;
    l.solutionLength = static_cast<int>(solution.size());
    l.solution = std::move(solution);
    l.hintMask = std::move(mask);
    return l;
}

TEST_F(PackChecker, FailsStaleLevelsAndRegenMendsThem) {
    // Level 0 is won by the first of the tutorial's two moves right.
    Write("000.json", Stored(test::Board(1, 2, {{1, 2}}), 0, "R", {false, true}));
    // Wins, but three commands too many.
    Write("001.json", Stored(test::Board(2, 2, {{1, 1}, {2, 1}}), 1, "UURDRR", {true, true, false, false}));
    // The bite is missing from the mask.
    Write("002.json", Stored(test::Board(2, 1, {{2, 1}}), 2, "R", {true, true}));
    // The blueprint is the whole board, so any bite spoils it: this is the level reported as
    // unsolvable.
    Write("003.json", Stored(test::Board(1, 1, {{1, 1}}), 3, "", {true}));
    // One of two shortest solutions; not the one the search finds first.
    Write("004.json", Stored(test::Board(2, 2), 4, "RURD", {false, false, false, false}));
    // Fails twice: its mask is empty where 9 entries are due, and its empty blueprint equals that
    // of level 4, although the boards differ in size.
    Write("005.json", Stored(test::Board(3, 3), 5, "", {}));

    std::string out;
    EXPECT_EQ(Run("check", out), 1);
    EXPECT_NE(out.find("tutorial"), std::string::npos) << out;
    EXPECT_NE(out.find("the shortest 3"), std::string::npos) << out;
    EXPECT_NE(out.find("HintMask is stale"), std::string::npos) << out;
    EXPECT_NE(out.find("unsolvable"), std::string::npos) << out;
    EXPECT_NE(out.find("normal/005.json  3x3  \"\"  FAILED\n    HintMask has 0 entries, the board 9 cells"),
              std::string::npos) << out;
    EXPECT_NE(out.find("    the same blueprint as normal/004.json"),
              std::string::npos) << out;
    EXPECT_EQ(out.find("warning"), std::string::npos) << out;

    Write("003.json", Stored(test::Board(1, 3, {{1, 1}}), 3, "", {})); // regen fills in the rest
    fs::remove(m_Dir / "normal" / "005.json");
    EXPECT_EQ(Run("regen", out), 1) << out; // the tutorial rule is not regen's to mend
    const Level mended = LoadLevel(m_Dir / "normal" / "001.json");
    EXPECT_EQ(mended.solutionLength, 3);
    EXPECT_EQ(mended.hintMask, (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(LoadLevel(m_Dir / "normal" / "002.json").hintMask, (std::vector<bool>{false, true}));
    EXPECT_EQ(LoadLevel(m_Dir / "normal" / "003.json").hintMask.size(), 3u);
    // The stored solution is already as short as any, so regen keeps it instead of putting the
    // search's own find in its place.
    EXPECT_EQ(LoadLevel(m_Dir / "normal" / "004.json").solution, "RURD");

    // Three bites are needed here, more than the tutorial's two moves make, so level 0 now keeps
    // the rule and the whole pack passes.
    Write("000.json", Stored(test::Board(4, 1, {{4, 1}}), 0, "RRR", {false, false, false, true}));
    EXPECT_EQ(Run("check", out), 0) << out;
}

TEST_F(PackChecker, AMaskSourceThatFailsFailsTheLevel) {
    Write("000.json", Stored(test::Board(4, 1, {{4, 1}}), 0, "RRR", {false, false, false, true}));
    std::ostringstream s;
    // The return type is spelled out because a body that only throws would be deduced to return
    // void. The level itself is valid, which leaves the throwing source as the one reason to fail.
    const HintMaskSource refusing = [](const Level&, std::string_view) -> std::vector<bool> {
        throw std::runtime_error("in the game, \"RRR\" does not win");
    };
    EXPECT_EQ(RunPack("check", m_Dir, s, s, refusing), 1);
    EXPECT_NE(s.str().find("FAILED\n    in the game, \"RRR\" does not win"), std::string::npos) << s.str();
    // Empties the stream, so that the next search sees only what regen printed.
    s.str("");
    EXPECT_EQ(RunPack("regen", m_Dir, s, s, refusing), 1);
    EXPECT_NE(s.str().find("not rewritten"), std::string::npos) << s.str();
}

// Levels solved side by side draw on one budget; one that runs out there is solved again alone,
// so the answer is the same as for one level at a time.
TEST_F(PackChecker, LevelsShareOneMemoryBudget) {
    size_t most = 0;
    for (int i = 0; i < 5; ++i) {
        char shipped[32], file[16];
        // Hard levels 2 to 6 are copied as 0 to 4 and given new indices to match, since a list is
        // numbered from 0.
        std::snprintf(shipped, sizeof shipped, "hard/%03d.json", i + 2);
        std::snprintf(file, sizeof file, "%03d.json", i);
        Level l = LoadLevel(kPackDir / shipped);
        l.index = i;
        fs::create_directories(m_Dir / "hard");
        SaveLevel(l, m_Dir / "hard" / file);
        most = std::max(most, Solve(Model(l)).peakBytes);
    }
    fs::remove(m_Dir / "normal");
    // The shift rounds down to whole MiB, and adding 2 puts the budget above the largest single
    // peak: 10.5 MiB gives 12. A quarter of that, 3, is too little for the same level even when it
    // is solved alone.
    const uint64_t enough = (most >> 20) + 2;
    for (uint64_t mib : {enough, enough / 4}) {
        SCOPED_TRACE(mib);
        std::ostringstream out, err;
        const int status = RunPack("check", m_Dir, out, err, ModelHintMask, {.maxMemoryMib = mib});
        if (mib == enough) {
            EXPECT_EQ(status, 0) << out.str() << err.str();
            EXPECT_EQ(err.str(), "");
        } else {
            EXPECT_EQ(status, 3) << out.str();
            EXPECT_NE(out.str().find("GAVE UP\n    gave up: the search reached its memory limit of " +
                                     std::to_string(mib) + " MiB"),
                      std::string::npos)
                << out.str();
        }
    }
}

TEST_F(PackChecker, BadFileIsNamed) {
    // Written directly, since the point is a file with a width out of range. The temporary stream
    // closes at the end of the statement, so the text is on disk before the checker reads it.
    std::ofstream(m_Dir / "normal" / "000.json") << R"({"Width": 0})";
    std::string out;
    EXPECT_EQ(Run("check", out), 2);
    EXPECT_NE(out.find("000.json: field 'Width'"), std::string::npos) << out;
}

} // namespace
} // namespace sawdust::solver
