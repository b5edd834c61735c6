// The daily level: dates, the shapes it may use, the same level for a date on every build, and
// the quality gate over a run of consecutive days (30 here; the long test runs a year).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include "board/DailyLevel.h"
#include "platform/headless/Replay.h"
#include "platform/store/LevelFiles.h"
#include "solver/Date.h"
#include "solver/Generator.h"
#include "solver/Solver.h"

namespace sawdust::solver {
namespace {

TEST(DailyDate, CountsDaysAndRefusesWhatIsNotOne) {
    struct Day {
        Date date;
        int64_t number;
    } days[] = {
        {{1970, 1, 1}, 0},      {{2000, 2, 29}, 11016}, {{2000, 3, 1}, 11017}, {{2027, 1, 5}, 20823},
        {{2100, 3, 1}, 47541},  {{2024, 12, 31}, 20088},
    };
    for (const Day& d : days) {
        EXPECT_EQ(DayNumber(d.date), d.number) << FormatDate(d.date);
        EXPECT_EQ(DateOfDay(d.number), d.date) << d.number;
        EXPECT_EQ(ParseDate(FormatDate(d.date)), d.date.year >= kFirstYear ? std::optional(d.date) : std::nullopt);
    }
    // Every day of a span comes back whole, one after another.
    for (int64_t n = DayNumber({2026, 12, 1}); n < DayNumber({2029, 3, 1}); ++n)
        ASSERT_EQ(DayNumber(*ParseDate(FormatDay(n))), n);

    struct Bad {
        const char* text;
        const char* why;
    } bad[] = {
        {"", "YYYY-MM-DD"},           {"2027-1-5", "YYYY-MM-DD"},      {"2027-01-05 ", "YYYY-MM-DD"},
        {"2027/01/05", "YYYY-MM-DD"}, {"+027-01-05", "YYYY-MM-DD"},    {"2027-02-29", "2027-02 has no day 29"},
        {"2100-02-29", "no day 29"},  {"2027-13-01", "no month 13"},   {"2027-00-10", "no month 0"},
        {"2027-04-31", "no day 31"},  {"1999-12-31", "from 2000"},     {"2027-01-00", "no day 0"},
    };
    for (const Bad& b : bad) {
        std::string why;
        EXPECT_FALSE(ParseDate(b.text, &why)) << b.text;
        EXPECT_NE(why.find(b.why), std::string::npos) << b.text << ": " << why;
    }
    EXPECT_TRUE(ParseDate("2024-02-29"));
}

Wood Shape(const std::vector<Cell>& cells) {
    Wood w = 0;
    for (const Cell& c : cells) w |= CellBit(c);
    return w;
}

TEST(DailyShapes, StandOnlyWhenConnectedToTheFloor) {
    struct Case {
        std::vector<Cell> cells;
        bool stands;
    } cases[] = {
        {{{1, 1}, {2, 1}, {2, 2}}, true},
        {{{1, 1}, {1, 2}, {2, 2}, {3, 2}}, true},  // an overhang held by its own group
        {{{1, 1}, {3, 1}}, false},                 // two pieces
        {{{1, 1}, {1, 3}}, false},                 // a cell floating over another
        {{{2, 2}, {3, 2}}, false},                 // nothing on the floor
        {{}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(Stands(Shape(c.cells)), c.stands) << c.cells.size();
    EXPECT_EQ(ShapeKey(Shape({{3, 2}, {4, 2}, {4, 3}})), Shape({{1, 1}, {2, 1}, {2, 2}}));
}

// The keys the generator passes over are those of the shipped levels, every one of them.
TEST(DailyShapes, ShippedKeysAreThePacksBlueprints) {
    const LevelLists pack = LoadLevelLists(std::string(SAWDUST_ASSET_DIR) + "/levels");
    ASSERT_TRUE(pack.error.empty()) << pack.error;
    std::set<Wood> keys;
    for (const auto* list : {&pack.normal, &pack.hard})
        for (const LevelConfig& l : *list) {
            Wood w = 0;
            for (const GridPos& p : l.LevelData.ListPosBluePrintBlock) w |= CellBit(p.x, p.y);
            keys.insert(ShapeKey(w));
        }
    const std::span<const Wood> shipped = ShippedShapeKeys();
    EXPECT_EQ(std::set<Wood>(shipped.begin(), shipped.end()), keys)
        << "the shipped levels changed: update the generator's table and its version";
    EXPECT_TRUE(std::is_sorted(shipped.begin(), shipped.end()));
}

uint64_t Digest(const Level& l) {
    std::string text = std::to_string(l.width) + "x" + std::to_string(l.height) + ":";
    for (const Cell& c : l.blueprint) text += std::to_string(c.x) + "," + std::to_string(c.y) + ";";
    text += l.solution + ":";
    for (bool b : l.hintMask) text += b ? '1' : '0';
    text += ":" + l.name;
    uint64_t h = 0xCBF29CE484222325ULL;
    for (unsigned char ch : text) h = (h ^ ch) * 0x100000001B3ULL;
    return h;
}

// The same table is checked by the desktop build and by the browser's (the suites compiled to
// wasm and run under node): a date's level is the same wherever it is made.
TEST(DailyGenerator, ADateMakesTheSameLevelOnEveryBuild) {
    struct Known {
        const char* date;
        uint64_t digest;
    } known[] = {
        {"2027-01-01", 0xEDBAEEC59FBEDF9AULL},
        {"2027-01-05", 0xF9523E2EA5A0A113ULL},
        {"2027-07-04", 0x64EAB0FB38F7DB67ULL},
        {"2028-02-29", 0x63712DA4D18C16B0ULL},
        {"2031-10-17", 0x3ECAA2DC3A3304B0ULL},
        {"2099-12-31", 0xA1020FF88370AFACULL},
    };
    for (const Known& k : known) {
        const Level level = GenerateDaily(DayNumber(*ParseDate(k.date)));
        EXPECT_EQ(Digest(level), k.digest) << k.date << std::hex << " 0x" << Digest(level);
    }
}

// A day made a slice at a time, as the game makes it, is the one made at once.
TEST(DailyGenerator, SlicesMakeTheSameLevelAsOneGo) {
    const int64_t day = DayNumber({2027, 3, 14});
    DailyGenerator sliced(day);
    int slices = 0;
    while (!sliced.Run(2000)) ++slices;
    ASSERT_FALSE(sliced.Failed());
    // A slice expands at most its budget: the searches are cut up, not run whole in one.
    EXPECT_GE(static_cast<uint64_t>(slices) + 1, (sliced.Stats().states + sliced.Stats().shapes) / 2000);
    EXPECT_EQ(Digest(sliced.Result()), Digest(GenerateDaily(day)));
    EXPECT_TRUE(sliced.Run(2000)) << "a finished generator stays finished";
}

int DaysToCheck() {
    const char* days = std::getenv("SAWDUST_DAILY_DAYS");
    return days ? std::max(1, std::atoi(days)) : 30;
}

// Consecutive days from the first of 2027: each proven by a fresh search to be shortest, within
// the band, standing, distinct from every other day and from the shipped levels, and its stored
// solution winning in the real game at its last command with the hint mask the game derives.
TEST(DailyGate, ConsecutiveDaysAreProvenDistinctAndWinInTheGame) {
    const int64_t first = DayNumber({2027, 1, 1});
    const std::span<const Wood> shipped = ShippedShapeKeys();
    std::set<Wood> seen;
    for (int64_t day = first; day < first + DaysToCheck(); ++day) {
        SCOPED_TRACE(FormatDay(day));
        const Level level = GenerateDaily(day);
        const Model model(level);
        const Wood blueprint = model.Blueprint();
        EXPECT_TRUE(Stands(blueprint));
        EXPECT_FALSE(std::binary_search(shipped.begin(), shipped.end(), ShapeKey(blueprint)));
        EXPECT_TRUE(seen.insert(ShapeKey(blueprint)).second) << "a blueprint seen on an earlier day";
        EXPECT_GE(level.solutionLength, kFewestMoves);
        EXPECT_LE(level.solutionLength, kMostMoves);
        EXPECT_EQ(level.solutionLength, static_cast<int>(level.solution.size()));

        const SolveResult proof = Solve(model);
        ASSERT_TRUE(proof.solved);
        EXPECT_EQ(proof.solution.size(), level.solution.size()) << "the stored solution is not a shortest one";

        GameReplay game(LevelConfigOf(level));
        int wonAt = -1;
        for (size_t i = 0; i < level.solution.size(); ++i) {
            ASSERT_TRUE(game.Apply(level.solution[i]));
            if (wonAt < 0 && game.Won()) wonAt = static_cast<int>(i);
        }
        EXPECT_EQ(wonAt + 1, static_cast<int>(level.solution.size())) << level.solution;
        std::vector<bool> mask = game.EatenInBuildOrder();
        mask.flip();
        EXPECT_EQ(mask, level.hintMask);
    }
}

} // namespace
} // namespace sawdust::solver
