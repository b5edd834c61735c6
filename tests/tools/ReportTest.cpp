// The difficulty report: dead ends and winning first moves on boards small enough to reason about.
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "Fixture.h"
#include "solver/LevelFile.h"
#include "solver/Pack.h"
#include "solver/Report.h"
#include "solver/Solver.h"

namespace sawdust::solver {
namespace {

using test::Board;
using test::Picture;

// Step: keep the bottom row and the top right cell. Climbing first wins (UR); biting straight
// in (R) drops nothing, since the top left cell hangs on its neighbour, and that board already
// has as many cells as the blueprint: a trap the column rule cannot see. The reversal (L) loses
// nothing. Stile: the cell to keep stands in the way, so biting straight in spoils the blueprint.
TEST(Report, CountsDeadEndsAndTheFirstMovesThatStillWin) {
    struct Case {
        const char* what;
        Level level;
        int length;
        std::vector<State> dead;
        int winningFirstMoves;
        int firstMoves;
    } cases[] = {
        {"step", Board(2, 2, {{1, 1}, {2, 1}, {2, 2}}), 2, {Picture(-1, {"..##", "TBH#"})}, 2, 3},
        {"stile", Board(2, 1, {{1, 1}}), 4, {}, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<State> dead;
        const Difficulty d = MeasureLevel(c.level, kDefaultExploreStates, &dead);
        ASSERT_TRUE(d.measured);
        EXPECT_EQ(d.length, c.length);
        EXPECT_EQ(d.visited, Solve(Model(c.level)).visited) << "the states the search holds before its answer";
        EXPECT_EQ(dead, c.dead);
        EXPECT_EQ(d.deadEnds, c.dead.size());
        EXPECT_EQ(d.winningFirstMoves, c.winningFirstMoves);
        EXPECT_EQ(d.firstMoves, c.firstMoves);
        EXPECT_GT(d.reachable, d.visited);
        EXPECT_DOUBLE_EQ(d.measure, Measure(d));
    }
}

TEST(Report, DoesNotMeasureWhatCannotBeWonOrIsTooOpen) {
    // The cell to keep is walled in under the cells around it.
    const Difficulty walled = MeasureLevel(Board(3, 2, {{1, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}));
    EXPECT_FALSE(walled.measured);
    EXPECT_GT(walled.reachable, 0u);
    const Difficulty open = MeasureLevel(Board(3, 3, {{2, 2}}), 50);
    EXPECT_FALSE(open.measured);
    EXPECT_GT(open.reachable, 50u);
}

// More moves, a larger share of dead ends and a single way to begin each make a level harder.
TEST(Report, TheMeasureGrowsWithEachOfItsParts) {
    const Difficulty base{.measured = true, .length = 10, .visited = 1024, .deadEnds = 0, .firstMoves = 3,
                          .winningFirstMoves = 3};
    EXPECT_DOUBLE_EQ(Measure(base), 20.0);
    Difficulty longer = base, trapped = base, narrow = base, bigger = base;
    longer.length = 11;
    trapped.deadEnds = 512;
    narrow.winningFirstMoves = 1;
    bigger.visited = 4096;
    for (const Difficulty& d : {longer, trapped, narrow, bigger}) EXPECT_GT(Measure(d), Measure(base));
    EXPECT_DOUBLE_EQ(Measure(trapped), 25.0);
}

TEST(Report, OrdersByTheMeasureWithAStepBackAfterEachPeak) {
    struct Case {
        std::vector<double> measures;
        bool keepFirst;
        std::vector<size_t> order;
    } cases[] = {
        {{3, 1, 2}, false, {1, 2, 0}},
        {{3, 1, 2}, true, {0, 1, 2}},
        // Runs of five: 10 20 30 50 40, then 60 70 80 100 90, then 110.
        {{50, 10, 40, 30, 20, 90, 80, 70, 60, 100, 110}, false, {1, 4, 3, 0, 2, 8, 7, 6, 9, 5, 10}},
        {{5, 1, 2, 3, 4, 6}, true, {0, 1, 2, 3, 5, 4}},
        {{2, 1, 1}, false, {1, 2, 0}}, // ties keep their order
        {{}, true, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(MeasureOrder(c.measures, c.keepFirst), c.order);
}

TEST(Report, PrintsEachListWithItsCurve) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("sawdust-report-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "normal");
    Level step = Board(2, 2, {{1, 1}, {2, 1}, {2, 2}});
    step.name = "Step";
    Level stile = Board(2, 1, {{1, 1}});
    stile.index = 1;
    stile.name = "Stile";
    SaveLevel(step, dir / "normal" / "000.json");
    SaveLevel(stile, dir / "normal" / "001.json");
    std::ostringstream out, err;
    EXPECT_EQ(RunPack("report", dir, out, err), 0) << err.str();
    const std::string text = out.str();
    // Step's measure, 2 x (1 + 1/4) + log2(4) = 4.5, and the stile's, the largest, get bars in proportion.
    EXPECT_NE(text.find("      0 Step                    2        4        1    2/3      4.5  ###"), std::string::npos) << text;
    EXPECT_NE(text.find("      1 Stile                   4       19        0    2/3      8.2  " + std::string(40, '#') + "\n"),
              std::string::npos) << text;
    EXPECT_NE(text.find("1 rises, 0 steps back (the largest 0.0)\n  in the measure's order\n"), std::string::npos) << text;

    // The same two as a hard list the other way round, where no level is held first.
    fs::create_directories(dir / "hard");
    stile.hard = step.hard = true;
    stile.index = 0;
    step.index = 1;
    SaveLevel(stile, dir / "hard" / "000.json");
    SaveLevel(step, dir / "hard" / "001.json");
    out.str("");
    EXPECT_EQ(RunPack("report", dir, out, err), 0) << err.str();
    EXPECT_NE(out.str().find("0 rises, 1 steps back (the largest 3.7)\n  not in the measure's order, which is:\n"
                             "    Step\n    Stile\n"),
              std::string::npos) << out.str();
    fs::remove_all(dir / "hard");

    Level walled = Board(3, 2, {{1, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}});
    walled.index = 2;
    SaveLevel(walled, dir / "normal" / "002.json");
    out.str("");
    err.str("");
    EXPECT_EQ(RunPack("report", dir, out, err), 1);
    EXPECT_NE(out.str().find("cannot be won"), std::string::npos) << out.str();
    EXPECT_NE(err.str().find("normal/002.json: not measured"), std::string::npos) << err.str();
    fs::remove_all(dir);
}

} // namespace
} // namespace sawdust::solver
