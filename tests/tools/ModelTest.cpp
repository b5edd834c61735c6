// The untimed model against the rules of a move, the wood's fall, the worm's fall and the fetch-back.
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "Fixture.h"
#include "solver/Model.h"

namespace sawdust::solver {
namespace {

using test::Board;
using test::Picture;

struct CommandCase {
    const char* what;
    State before;
    Command command;
    Outcome outcome;
    Worm after;
};

TEST(ModelCommand, ClassifiesReversalRefusalBlockAndStep) {
    const Worm start = kStartWorm;
    const CommandCase cases[] = {
        {"toward the tail of a straight worm reverses", {0, start}, Command::Left, Outcome::Reversed,
         {{-2, 1}, {-1, 1}, {0, 1}}},
        {"after a reversal the same command steps", {0, {{-2, 1}, {-1, 1}, {0, 1}}}, Command::Left, Outcome::Stepped,
         {{-3, 1}, {-2, 1}, {-1, 1}}},
        {"into the floor is blocked", {0, start}, Command::Down, Outcome::Blocked, start},
        {"a vertical worm reverses downward", {0, {{1, 3}, {1, 2}, {1, 1}}}, Command::Down, Outcome::Reversed,
         {{1, 1}, {1, 2}, {1, 3}}},
        {"body above a bent worm's head refuses up", {0, {{2, 1}, {2, 2}, {1, 2}}}, Command::Up, Outcome::Refused,
         {{2, 1}, {2, 2}, {1, 2}}},
        {"body right of a bent worm's head refuses right", {0, {{0, 2}, {1, 2}, {1, 1}}}, Command::Right,
         Outcome::Refused, {{0, 2}, {1, 2}, {1, 1}}},
        {"up into the air is a step", {0, start}, Command::Up, Outcome::Stepped, {{0, 2}, {0, 1}, {-1, 1}}},
    };
    const Model model(Board(1, 1));
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.what);
        const StepResult r = model.Apply(c.before, c.command);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.state.worm, c.after);
        EXPECT_EQ(r.state.wood, c.before.wood);
        EXPECT_FALSE(r.won);
    }
}

TEST(ModelEat, HeadEatsTheCellAndTheWinCheckSeesItBeforeAnythingFalls) {
    // The column rests on the head after the bite; that board is already the blueprint.
    const Model model(Board(1, 2, {{1, 2}}));
    const StepResult r = model.Apply(model.Start(), Command::Right);
    EXPECT_EQ(r.outcome, Outcome::Stepped);
    EXPECT_EQ(r.eatenBit, BitIndex(1, 1));
    EXPECT_TRUE(r.won);
    EXPECT_EQ(r.state, Picture(-1, {"..#",
                                     "TBH"}));
}

TEST(ModelWoodFall, GroupsFallUntilFloorWoodOrWorm) {
    struct Case {
        const char* what;
        State before;
        State after;
    };
    const Case cases[] = {
        {"a column left behind by the tail drops to the floor",
         Picture(1, {"#...",
                     "#...",
                     "TBH."}),
         Picture(1, {"....",
                     "#...",
                     "#TBH"})},
        {"a cell drops onto standing wood, not through it",
         Picture(1, {"#....",
                     ".....",
                     ".....",
                     "#TBH."}),
         Picture(1, {".....",
                     ".....",
                     "#....",
                     "#.TBH"})},
        {"a cell resting on the worm stays up",
         Picture(1, {".#..",
                     "TBH.",
                     "#.##"}),
         Picture(1, {".#..",
                     ".TBH",
                     "#.##"})},
    };
    const Model model(Board(5, 4));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StepResult r = model.Apply(c.before, Command::Right);
        EXPECT_EQ(r.outcome, Outcome::Stepped);
        EXPECT_EQ(r.state, c.after);
    }
}

TEST(ModelWormFall, WormDropsUntilHeldAndWoodOnItFollows) {
    // The cell rides down on the tail, a pass per cell of fall.
    const Model model(Board(3, 4));
    const StepResult r = model.Apply(Picture(1, {".#..",
                                                 "TBH.",
                                                 "....",
                                                 "...."}),
                                     Command::Right);
    EXPECT_EQ(r.state, Picture(1, {"....",
                                   "....",
                                   ".#..",
                                   ".TBH"}));
}

TEST(ModelWormFall, WoodSlidingPastAStandingColumnCatchesTheWorm) {
    // The freed pair is beside the column when the fall check runs 0.1 s after the step, so the
    // worm counts as held; the pair then drops on and leaves the worm hanging in the air.
    const Model model(Board(2, 5));
    const StepResult r = model.Apply(Picture(1, {".#...",
                                                 ".#...",
                                                 "#TBH.",
                                                 "#....",
                                                 "#...."}),
                                     Command::Right);
    EXPECT_EQ(r.state, Picture(1, {".....",
                                   ".....",
                                   "#.TBH",
                                   "##...",
                                   "##..."}));
}

TEST(ModelFetch, WormWhollyOutsideThePlayAreaIsCarriedBackToItsStart) {
    const Model model(Board(2, 2));
    // Left along the floor: the tail reaches column -4 on the fifth command.
    State s = model.Apply(model.Start(), Command::Left).state;
    for (int i = 0; i < 3; ++i) s = model.Apply(s, Command::Left).state;
    EXPECT_EQ(s.worm, (Worm{{-5, 1}, {-4, 1}, {-3, 1}}));
    const StepResult out = model.Apply(s, Command::Left);
    EXPECT_TRUE(out.fetched);
    EXPECT_EQ(out.state, model.Start());

    // Right, high above the floor: the worm falls meanwhile and still comes back.
    const StepResult high = model.Apply({0, {{10, 6}, {9, 6}, {8, 6}}}, Command::Right);
    EXPECT_TRUE(high.fetched);
    EXPECT_EQ(high.state.worm, kStartWorm);
    // Two segments beyond column 8 are not enough.
    EXPECT_FALSE(model.Apply({0, {{9, 1}, {8, 1}, {7, 1}}}, Command::Up).fetched);
}

TEST(ModelWin, FallingWoodWinsAtTheCellItPasses) {
    // The freed cell passes (1, 2) on its way down; the check when that step lands sees the blueprint.
    const State before = Picture(1, {"#...",
                                     "TBH.",
                                     "..#."});
    const State rest = Picture(1, {"....",
                                   ".TBH",
                                   "#.#."});
    struct Case {
        std::vector<Cell> blueprint;
        bool won;
    } cases[] = {{{{1, 2}, {3, 1}}, true}, {{{1, 1}, {3, 1}}, true}, {{{1, 3}, {3, 1}}, false}};
    for (const Case& c : cases) {
        const StepResult r = Model(Board(3, 3, c.blueprint)).Apply(before, Command::Right);
        EXPECT_EQ(r.won, c.won);
        EXPECT_EQ(r.state, rest);
    }
}

TEST(ModelNext, AgreesWithTheTimelineOnEveryStateASearchReaches) {
    // Random boards explored breadth first: each state is met the way the search meets it, and
    // both ways of settling a command must end alike, falls, fetch-backs and wins included.
    std::mt19937 rng(4711);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int falls = 0, wins = 0;
    for (int n = 0; n < 40; ++n) {
        Level level = Board(pick(1, 6), pick(1, 6));
        const int keep = pick(10, 70);
        for (int y = 1; y <= level.height; ++y)
            for (int x = 1; x <= level.width; ++x)
                if (pick(0, 99) < keep) level.blueprint.push_back({x, y});
        const Model model(level);
        std::set<State> seen{model.Start()};
        std::vector<State> todo{model.Start()};
        for (size_t i = 0; i < todo.size() && todo.size() < 4000; ++i) {
            for (Command c : kCommands) {
                const StepResult full = model.Apply(todo[i], c);
                const Successor next = model.Next(todo[i], c);
                ASSERT_EQ(next.outcome, full.outcome) << Draw(todo[i], level.width, level.height) << ToChar(c);
                ASSERT_EQ(next.state, full.state) << Draw(todo[i], level.width, level.height) << ToChar(c);
                ASSERT_EQ(next.won, full.won) << Draw(todo[i], level.width, level.height) << ToChar(c);
                const Wood bitten = full.eatenBit >= 0 ? Wood{1} << full.eatenBit : 0;
                falls += full.state.wood != (todo[i].wood & ~bitten);
                wins += full.won;
                if (seen.insert(full.state).second) todo.push_back(full.state);
            }
        }
    }
    EXPECT_GT(falls, 1000);
    EXPECT_GT(wins, 20);
}

TEST(ModelCanStillWin, EachColumnMustKeepEnoughWoodAtOrAboveEachBlueprintCell) {
    // Blueprint: the top of the left column and the bottom of the right one.
    const Model model(Board(2, 3, {{1, 3}, {2, 1}}));
    struct Case {
        const char* what;
        State board;
        bool canWin;
    } cases[] = {
        {"the full board", Picture(1, {"##", "##", "##"}), true},
        {"the blueprint itself", Picture(1, {"#.", "..", ".#"}), true},
        {"wood above a blueprint cell can still fall onto it", Picture(1, {"##", "..", ".."}), true},
        {"enough wood in the column, but all of it below the cell", Picture(1, {".#", "##", "##"}), false},
        {"a column emptied", Picture(1, {"#.", "#.", "#."}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(model.CanStillWin(c.board.wood), c.canWin);
    }
    // A blueprint cell off the board is never met.
    EXPECT_FALSE(Model(Board(2, 2, {{3, 1}})).CanStillWin(FullBoard(2, 2)));
}

TEST(ModelPacking, RestingWormsRoundTrip) {
    for (const Worm& w : {kStartWorm, Worm{{1, 3}, {1, 2}, {2, 2}}, Worm{{10, 11}, {9, 11}, {9, 10}},
                          Worm{{-5, 1}, {-4, 1}, {-3, 1}}})
        EXPECT_EQ(UnpackWorm(PackWorm(w)), w);
}

} // namespace
} // namespace sawdust::solver
