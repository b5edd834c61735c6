// The time-sliced search against the blocking one, and searches that start from a position met
// in play.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Fixture.h"
#include "solver/LevelFile.h"
#include "solver/Stepwise.h"

namespace sawdust::solver {
namespace {

using test::Board;
using test::Picture;

// The argument is the path below levels/, so it carries its folder too, as in "hard/010.json".
Level Shipped(const char* file) { return LoadLevel(std::filesystem::path(SAWDUST_ASSET_DIR) / "levels" / file); }

// Runs a search to its end in slices of `budget` and hands back its result. `runs` counts only the
// slices that left work over: a search that finishes in its third call gives 2, and one that
// finishes in its first gives 0.
SolveResult RunStepwise(const Model& model, const SolveLimits& limits, size_t budget, int& runs) {
    StepwiseSearch search(model, limits);
    runs = 0;
    while (!search.Run(budget)) {
        ++runs;
        EXPECT_FALSE(search.Done());
    }
    EXPECT_TRUE(search.Done());
    // Calling again after the end must be harmless, so a caller need not track which slice was the
    // last.
    EXPECT_TRUE(search.Run(budget)) << "a finished search stays finished";
    return search.Result();
}

TEST(Stepwise, GivesSolvesAnswerWhateverTheSlices) {
    std::vector<Cell> bottom;
    for (int x = 1; x <= kMaxSide; ++x) bottom.push_back({x, 1});
    struct Case {
        const char* what;
        Level level;
        SolveLimits limits;
    } cases[] = {
        {"one bite", Board(1, 1), {}},
        {"a cup whose left rim is the cell that fell", Board(3, 3, {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {3, 2}}), {}},
        {"nothing wins: a walled-in cell", Board(3, 2, {{1, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}), {}},
        {"gives up at its state limit", Board(kMaxSide, kMaxSide, bottom), {.maxStates = 5000}},
        {"a shipped level", Shipped("normal/010.json"), {}},
        {"a shipped level with wide layers", Shipped("hard/010.json"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Model model(c.level);
        const SolveResult want = Solve(model, c.limits);
        // The smallest slice possible, an odd size that stops at uneven places, and one meant to
        // hold any of these searches whole.
        for (size_t budget : {size_t{1}, size_t{37}, size_t{100'000'000}}) {
            SCOPED_TRACE(budget);
            int runs = 0;
            const SolveResult got = RunStepwise(model, c.limits, budget, runs);
            EXPECT_EQ(got.solved, want.solved);
            EXPECT_EQ(got.gaveUp, want.gaveUp);
            EXPECT_EQ(got.memoryLimit, want.memoryLimit);
            EXPECT_EQ(got.solution, want.solution);
            // Equal counts, not just equal answers: where a slice ends may not change which states
            // are met, nor the point at which the state limit stops the search.
            EXPECT_EQ(got.visited, want.visited);
            EXPECT_EQ(got.depth, want.depth);
            // A small budget really does cut the work into many slices.
            if (budget == 1 && want.visited > 100) {
                EXPECT_GT(runs, 100);
            }
            if (budget == 100'000'000) {
                EXPECT_EQ(runs, 0);
            }
        }
    }
}

TEST(Stepwise, GivesUpAtItsMemoryLimitWithinIt) {
    std::vector<Cell> bottom;
    for (int x = 1; x <= kMaxSide; ++x) bottom.push_back({x, 1});
    int runs = 0;
    // The temporary Model lives until the whole statement ends, so the reference RunStepwise takes
    // stays valid throughout the search.
    const SolveResult r = RunStepwise(Model(Board(kMaxSide, kMaxSide, bottom)), {.maxMemoryMib = 16}, 5000, runs);
    EXPECT_TRUE(r.gaveUp);
    EXPECT_TRUE(r.memoryLimit);
    EXPECT_FALSE(r.solved);
    EXPECT_GT(r.depth, 3);
    EXPECT_LE(r.peakBytes, size_t{16} << 20);

    // What it held is given back to a shared budget once it has finished.
    MemoryBudget budget(size_t{16} << 20);
    RunStepwise(Model(Board(kMaxSide, kMaxSide, bottom)), {.shared = &budget}, 5000, runs);
    // Taking the full 16 MiB works only if the search left none of it taken.
    EXPECT_TRUE(budget.Take(size_t{16} << 20));
}

TEST(Stepwise, AKeptSearchGivesItsMemoryBackAPieceAtATime) {
    const Model model(Shipped("hard/010.json"));
    const SolveResult want = Solve(model);
    constexpr size_t kBudget = size_t{64} << 20;
    // Probes the budget by taking all of it, which fails while anyone holds a part. A successful
    // probe gives it straight back, so probing changes nothing.
    const auto holdsNothing = [](MemoryBudget& budget) {
        if (!budget.Take(kBudget)) return false;
        budget.Give(kBudget);
        return true;
    };
    // Declared outside both blocks because each search keeps a pointer to it and must not outlive
    // it.
    MemoryBudget budget(kBudget);
    {
        StepwiseSearch search(model, {.shared = &budget});
        search.KeepWhenDone();
        search.Prepare();
        while (!search.Run(2000)) {
        }
        EXPECT_EQ(search.Result().solution, want.solution) << "kept or not, readied or not, the same answer";
        EXPECT_EQ(search.Result().visited, want.visited);
        EXPECT_FALSE(holdsNothing(budget)) << "a kept search holds its memory once done";
        // Starts at 1 because the call that returns true never enters the loop: false, false, true
        // makes 3 pieces.
        int pieces = 1;
        while (!search.GiveBack(0.0)) {
            ++pieces;
            ASSERT_FALSE(holdsNothing(budget)) << "given back all at once before its last piece";
        }
        EXPECT_GT(pieces, 1);
        EXPECT_TRUE(holdsNothing(budget));
        EXPECT_TRUE(search.GiveBack(0.0)) << "nothing more to give";
        EXPECT_EQ(search.Result().solution, want.solution) << "the answer outlives the memory";
    }
    {
        // Given back part way, a search is over for good and proves nothing.
        StepwiseSearch search(model, {.shared = &budget});
        // The slice must end with work left over, or the rest of this block would be testing a
        // finished search.
        EXPECT_FALSE(search.Run(500));
        EXPECT_TRUE(search.GiveBack(1e9));
        EXPECT_TRUE(search.Done());
        // Giving up is what sets this apart from a level proved unwinnable, where solved and
        // gaveUp are both false.
        EXPECT_TRUE(search.Result().gaveUp);
        EXPECT_FALSE(search.Result().solved);
        EXPECT_TRUE(search.Run(500));
        EXPECT_TRUE(holdsNothing(budget));
    }
}

TEST(Stepwise, SearchesFromAPositionMetInPlay) {
    // From any point of a shortest solution, what is left of it is a shortest finish.
    const Level level = Shipped("hard/010.json");
    const Model whole(level);
    // With an empty solution, size() - 1 below would wrap round to a huge count.
    ASSERT_FALSE(level.solution.empty());
    for (size_t played : {size_t{0}, size_t{1}, level.solution.size() / 2, level.solution.size() - 1}) {
        SCOPED_TRACE(played);
        State at = whole.Start();
        for (size_t i = 0; i < played; ++i) at = whole.Next(at, *CommandFromChar(level.solution[i])).state;
        const Model from(level, at);
        EXPECT_EQ(from.Start(), at);
        int runs = 0;
        const SolveResult r = RunStepwise(from, {}, 500, runs);
        ASSERT_TRUE(r.solved);
        // With L commands in all and p played, L - p must remain. A shorter finish would, added to
        // those p, beat the shortest solution. The last case leaves exactly one command.
        EXPECT_EQ(r.solution.size(), level.solution.size() - played);
        State s = at;
        bool won = false;
        for (char ch : r.solution) {
            // Checked before each step, so the win has to come on the last command and not
            // earlier.
            ASSERT_FALSE(won) << "won before the end of " << r.solution;
            const Successor next = from.Next(s, *CommandFromChar(ch));
            s = next.state;
            won = next.won;
        }
        EXPECT_TRUE(won);
    }

    // A worm that left the board is carried back to the level's start, not to the position's.
    const Level strip = Board(3, 1, {{3, 1}});
    const Model fromThere(strip, Picture(-1, {"TBH##"})); // the first bite taken
    StepResult r{fromThere.Start()};
    // The bound ends the loop even if the worm is never carried back. Stopping at the first fetch
    // leaves `r` as the state right after it.
    for (int i = 0; i < 8 && !r.fetched; ++i) r = fromThere.Apply(r.state, Command::Left);
    EXPECT_TRUE(r.fetched);
    // The position's worm is already one bite further on, so this comparison tells the two
    // starting places apart.
    EXPECT_EQ(r.state.worm, kStartWorm);
}

TEST(Stepwise, RefusesAPositionThatCannotBe) {
    const Level level = Board(3, 3);
    // Wood in column 4 of a board 3 wide; the worm itself is fine.
    EXPECT_THROW(Model(level, {CellBit(4, 1), kStartWorm}), std::invalid_argument);
    // The worm has a gap, from column 1 to column 3. With no wood on the board, only its shape can
    // be at fault.
    EXPECT_THROW(Model(level, {0, {{1, 1}, {3, 1}, {4, 1}}}), std::invalid_argument);
    // Neighbouring parts touch, but the first and third share a cell.
    EXPECT_THROW(Model(level, {0, {{1, 1}, {2, 1}, {1, 1}}}), std::invalid_argument);
    // A bent worm is fine: each part is one cell from the next and no cell is used twice.
    EXPECT_NO_THROW(Model(level, {0, {{1, 1}, {1, 2}, {2, 2}}}));
}

} // namespace
} // namespace sawdust::solver
