// --next from positions met in play, against a plain breadth-first search of the test's own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/store/LevelFiles.h"
#include "solver/Model.h"
#include "support/Captured.h"
#include "support/HeadlessRun.h"

namespace {

using headlessrun::Headless;
using namespace sawdust::solver;

// A column of three whose bottom cell is the blueprint: once that cell is eaten the two above
// fall into its place as soon as nothing holds them up, so an eaten blueprint cell is no loss.
constexpr const char* kColumn = R"({"hard": false, "Level": 0, "Width": 1, "Height": 3, "ListPosBluePrintBlock": [[1,1]]})";

// The process id keeps test processes that run at once from sharing the file, and the name stays
// the same within one process, so LevelPath can find it again and TearDown can remove it.
std::filesystem::path ColumnPath() {
    return std::filesystem::temp_directory_path() / ("sawdust-next-column-" + std::to_string(::getpid()) + ".json");
}

// "normal/003" becomes levels/normal/003.json under the asset folder. Only "column" is made here,
// from kColumn, on first use; the unnamed stream closes at the end of its statement, so the file
// is complete before its path is handed out.
std::string LevelPath(const char* name) {
    if (std::string(name) != "column") return std::string(SAWDUST_ASSET_DIR) + "/levels/" + name + ".json";
    if (!std::filesystem::exists(ColumnPath())) std::ofstream(ColumnPath()) << kColumn;
    return ColumnPath().string();
}

// A level that fails to load marks the test failed and comes back as an empty Level, since
// load.level can't be read then.
Level SearchLevel(const std::string& path) {
    const LevelLoad load = LoadLevelFile(path);
    EXPECT_TRUE(load) << load.error;
    Level l;
    if (!load) return l;
    l.width = load.level->LevelData.Width;
    l.height = load.level->LevelData.Height;
    for (const GridPos& p : load.level->LevelData.ListPosBluePrintBlock) l.blueprint.push_back({p.x, p.y});
    return l;
}

// Fewest moves from `from` to a win by every resting state in turn, no pruning; none when
// nothing wins.
std::optional<int> Distance(const Model& model, const State& from) {
    // The depths stored here are not read back; what counts is whether a state is a key already.
    std::map<State, int> seen{{from, 0}};
    std::vector<State> layer{from};
    // d is the number of moves that leads to the states made in this pass, so the first win met is
    // a shortest one. The starting state is not itself tested for a win, so the smallest answer is
    // 1, not 0.
    for (int d = 1; !layer.empty(); ++d) {
        std::vector<State> next;
        for (const State& s : layer)
            for (Command c : kCommands) {
                const StepResult r = model.Apply(s, c);
                if (r.won) return d;
                // emplace refuses a state met before, so each state is expanded once, at its least
                // depth. Without that, moves that lead back to old positions would keep the layers
                // from ever running empty.
                if (seen.emplace(r.state, d).second) next.push_back(r.state);
            }
        layer.swap(next);
    }
    return std::nullopt;
}

// The position a run's line reports.
State PositionOf(const nlohmann::json& line) {
    // The worm's three cells are kept in the order reported, while the wood cells are gathered
    // into one bit set, so their order in the JSON makes no difference to the State.
    State s;
    const auto& w = line.at("worm");
    s.worm = {{w[0][0], w[0][1]}, {w[1][0], w[1][1]}, {w[2][0], w[2][1]}};
    for (const auto& c : line.at("cells")) s.wood |= CellBit(c[0].get<int>(), c[1].get<int>());
    return s;
}

// The whole move string is played from the level's start on each call, so callers step forward or
// back by changing the string. The exit code is only an EXPECT: output that is not JSON still
// makes parse throw.
nlohmann::json Next(const std::string& level, const std::string& moves) {
    const headlessrun::Outcome run = Headless({"--level", level, "--moves", moves, "--next"});
    EXPECT_EQ(run.code, 0) << run.err;
    return nlohmann::json::parse(run.out);
}

class NextMove : public ::testing::Test {
protected:
    void SetUp() override { SKIP_WITHOUT_STREAM_CAPTURE(); }
    // remove only returns false when there is no such file, so tests that never asked for the
    // column pass through here too.
    void TearDown() override { std::filesystem::remove(ColumnPath()); }
};

TEST_F(NextMove, AnswersAsASearchOfItsOwnDoes) {
    struct Case {
        const char* what;
        const char* level;
        const char* moves;
        bool winnable;
    } cases[] = {
        {"untouched", "normal/003", "", true},
        {"half solved", "normal/003", "RR", true},
        {"one move from a win", "normal/003", "RRU", true},
        {"a longer level half solved", "normal/010", "UUUU", true},
        {"after the fetch-back", "normal/003", "RLLLLLL", true},
        {"dead by over-eating, which only a search tells", "normal/005", "RR", false},
        {"a blueprint cell eaten, the wood above still to fall into it", "column", "R", true},
        {"dead at once: a column lost its wood", "normal/010", "R", false},
        {"dead by a fallen group", "normal/003", "RRUR", false},
        {"dead a few moves back", "normal/005", "RRUUL", false},
        {"dead, undone and redone", "normal/005", "RRUZZY", false},
        {"dead, and undone to where it wins", "normal/005", "RRZ", true},
        // A worm that falls takes steps out of the history: undo goes back further.
        {"after worm falls", "normal/010", "UUUULLD", true},
        {"dead after a worm fall", "normal/010", "UUUULLRRD", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.level + " after \"" + c.moves + "\"");
        const std::string path = LevelPath(c.level);
        const Model model(SearchLevel(path));
        const nlohmann::json got = Next(path, c.moves);
        const State at = PositionOf(got);
        // The search starts from the position the run reports, not from one worked out from the
        // moves, so undo, redo and worm falls need no second implementation here.
        const std::optional<int> distance = Distance(model, at);
        // The winnable column is written by hand, so the search checks it first: a level file that
        // changed shows up as a wrong row and not as a wrong answer. The reads of *distance below
        // rely on this too.
        ASSERT_EQ(distance.has_value(), c.winnable) << "the table's case is not what it says";
        EXPECT_EQ(got.at("winnable").get<bool>(), c.winnable);
        if (c.winnable) {
            EXPECT_EQ(got.at("remaining").get<int>(), *distance);
            EXPECT_FALSE(got.contains("undo"));
            // The move given starts a shortest win.
            const StepResult step = model.Apply(at, *CommandFromChar(got.at("next").get<std::string>()[0]));
            // Distance doesn't test its starting state, so a final move has to be checked by the
            // step's own win flag. Any earlier move must leave the position exactly one nearer:
            // from 4 moves away to 3.
            if (*distance == 1) {
                EXPECT_TRUE(step.won);
            } else {
                EXPECT_EQ(Distance(model, step.state), *distance - 1);
            }
        } else {
            EXPECT_TRUE(got.at("next").is_null());
            EXPECT_TRUE(got.at("remaining").is_null());
            // Undo by undo, as the player would, until the position can be won again.
            const size_t moves = got.at("moves").get<size_t>();
            size_t undos = 1;
            // Tries one Z, then two, and so on, and stops at the first position with a win. For
            // normal/005 after "RR" the first try is "RRZ", which the table lists as winnable, so
            // the expected undo is 1.
            for (; undos <= moves; ++undos) {
                if (Distance(model, PositionOf(Next(path, c.moves + std::string(undos, 'Z'))))) break;
            }
            // With no winnable position found the loop ends at moves + 1, which fails here.
            ASSERT_LE(undos, moves);
            EXPECT_EQ(got.at("undo").get<size_t>(), undos);
        }
    }
}

TEST_F(NextMove, PlayingTheNextMoveWinsInTheRemainingMoves) {
    for (const auto& [level, start] : {std::pair{"normal/010", ""}, std::pair{"normal/003", "RLLLLLL"},
                                       std::pair{"hard/010", ""}}) {
        SCOPED_TRACE(std::string(level) + " after \"" + start + "\"");
        const std::string path = LevelPath(level);
        std::string moves = start;
        nlohmann::json got = Next(path, moves);
        const int remaining = got.at("remaining").get<int>();
        // The count must drop by one per move and the win must not come early: a start with 4
        // remaining has to report 4, 3, 2, 1 before the moves, then won with 0.
        for (int i = 0; i < remaining; ++i) {
            ASSERT_FALSE(got.at("won").get<bool>()) << "won early, after " << moves;
            ASSERT_EQ(got.at("remaining").get<int>(), remaining - i);
            moves += got.at("next").get<std::string>();
            got = Next(path, moves);
        }
        EXPECT_TRUE(got.at("won").get<bool>()) << moves;
        EXPECT_EQ(got.at("remaining").get<int>(), 0);
    }
}

TEST_F(NextMove, GivesUpPastItsStateLimitAndAnswersUnderIt) {
    struct Case {
        const char* what;
        const char* level;
        const char* moves;
        const char* limit; // null: the game's own
        bool givesUp;
    } cases[] = {
        {"the start, past a low limit", "normal/010", "", "50", true},
        {"the same start under the game's own limit", "normal/010", "", nullptr, false},
        {"a win found in the first layer needs no room", "normal/003", "RRU", "1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args{"--level", LevelPath(c.level), "--moves", c.moves, "--next"};
        // Without a limit in the row the option is left out altogether, which is how the default
        // limit gets tested.
        if (c.limit) args.insert(args.end(), {"--next-limit", c.limit});
        const headlessrun::Outcome run = Headless(args);
        // Giving up has an exit code of its own, 3, and still prints the JSON, so the output is
        // parsed in both cases.
        ASSERT_EQ(run.code, c.givesUp ? 3 : 0) << run.err;
        const nlohmann::json got = nlohmann::json::parse(run.out);
        EXPECT_FALSE(got.at("won").get<bool>()) << "the play itself is reported either way";
        if (c.givesUp) {
            EXPECT_TRUE(got.at("gave_up").get<bool>());
            EXPECT_TRUE(got.at("next").is_null());
            EXPECT_TRUE(got.at("remaining").is_null());
            // Null here means not known, as distinct from the false given for a position searched
            // and found dead.
            EXPECT_TRUE(got.at("winnable").is_null());
            EXPECT_NE(run.err.find("too deep"), std::string::npos) << run.err;
            // Rows that give up must name a limit, since c.limit is joined to a string here.
            EXPECT_NE(run.err.find(std::string("limits of ") + c.limit + " states"), std::string::npos) << run.err;
        } else {
            EXPECT_FALSE(got.contains("gave_up"));
            EXPECT_TRUE(got.at("winnable").get<bool>());
            EXPECT_TRUE(got.at("next").is_string());
            EXPECT_TRUE(run.err.empty()) << run.err;
        }
    }
}

TEST_F(NextMove, RefusesALimitThatIsNoCountOfStates) {
    const std::string level = LevelPath("normal/010");
    // The rows go just past each end of the range: 0 below 1, and 1000000001 above 1000000000. The
    // long run of nines doesn't fit in 64 bits, so it tests the number's reading as well as its
    // range.
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--next", "--next-limit", "0"}, "\"0\" is not a count of states"},
        {{"--next", "--next-limit", "-5"}, "\"-5\" is not a count of states"},
        {{"--next", "--next-limit", "12x"}, "\"12x\" is not a count of states"},
        {{"--next", "--next-limit", ""}, "\"\" is not a count of states"},
        {{"--next", "--next-limit", "1000000001"}, "from 1 to 1000000000"},
        {{"--next", "--next-limit", "99999999999999999999999"}, "is not a count of states"},
        {{"--next", "--next-limit"}, "--next-limit needs a value"},
        {{"--next-limit", "100"}, "--next-limit goes with --next"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--level", level};
        // The row's options go last, so that a bare --next-limit really ends the command line with
        // no value after it.
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.says);
        const headlessrun::Outcome run = Headless(args);
        EXPECT_EQ(run.code, 2);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

TEST_F(NextMove, GoesOnlyWithALevel) {
    const headlessrun::Outcome run = Headless({"--script", "wait 1", "--next"});
    // Refused as a bad command line, so nothing of the script's play may reach the output.
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("--next goes with --level"), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty());
}

} // namespace
