// Shortest solutions of small hand-made levels, and a level that cannot be won.
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Fixture.h"
#include "solver/LevelFile.h"
#include "solver/Pack.h"
#include "solver/Solver.h"

namespace sawdust::solver {
namespace {

using test::Board;

TEST(Solver, FindsKnownShortestSolutions) {
    struct Case {
        const char* what;
        Level level;
        size_t shortest;
    } cases[] = {
        {"one bite", Board(1, 1), 1},
        {"the bite itself wins while the worm holds the top cell up", Board(1, 2, {{1, 2}}), 1},
        {"climb over the cell that stays", Board(2, 1, {{1, 1}}), 4},
        {"keep the bottom row: step up first", Board(2, 2, {{1, 1}, {2, 1}}), 3},
        {"a cup whose left rim is the cell that fell", Board(3, 3, {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {3, 2}}), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (unsigned threads : {1u, 4u}) {
            const SolveResult r = Solve(Model(c.level), {.threads = threads});
            ASSERT_TRUE(r.solved);
            EXPECT_EQ(r.solution.size(), c.shortest) << r.solution;
            const Replay replay = ReplaySolution(c.level, r.solution);
            EXPECT_TRUE(replay.won);
            EXPECT_EQ(replay.winAt + 1, static_cast<int>(c.shortest));
        }
    }
}

TEST(Solver, ReportsUnwinnableLevels) {
    // A full board is never checked (nothing changed); a walled-in cell can never be bitten.
    for (const Level& level : {Board(1, 1, {{1, 1}}), Board(3, 2, {{1, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}})}) {
        const SolveResult r = Solve(Model(level));
        EXPECT_FALSE(r.solved);
        EXPECT_FALSE(r.gaveUp);
        EXPECT_GT(r.visited, 1u);
    }
    const SolveResult limited = Solve(Model(Board(3, 3, {{2, 2}})), {.maxStates = 5});
    EXPECT_TRUE(limited.gaveUp);
}

TEST(Solver, GivesUpAtItsLimitsAndSaysHowFarItGot) {
    // Legal, but its search grows without end: whole board wood, the bottom row to keep.
    std::vector<Cell> bottom;
    for (int x = 1; x <= kMaxSide; ++x) bottom.push_back({x, 1});
    const Model wide(Board(kMaxSide, kMaxSide, bottom));
    struct Case {
        const char* what;
        SolveLimits limits;
        bool memory;
    } cases[] = {
        {"states", {.maxStates = 1000}, false},
        {"memory", {.maxMemoryMib = 16}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SolveResult r = Solve(wide, c.limits);
        EXPECT_TRUE(r.gaveUp);
        EXPECT_FALSE(r.solved);
        EXPECT_EQ(r.memoryLimit, c.memory);
        EXPECT_GT(r.depth, 3);
        if (c.memory) EXPECT_LE(r.peakBytes, size_t{16} << 20);
        else EXPECT_GT(r.visited, 1000u);
    }

    // A shared budget that others have taken leaves nothing; a search gives back all it took.
    MemoryBudget budget(size_t{16} << 20);
    ASSERT_TRUE(budget.Take(size_t{16} << 20));
    const SolveResult starved = Solve(wide, {.shared = &budget});
    EXPECT_TRUE(starved.memoryLimit);
    EXPECT_EQ(starved.visited, 1u);
    budget.Give(size_t{16} << 20);
    EXPECT_TRUE(Solve(wide, {.shared = &budget}).memoryLimit);
    EXPECT_TRUE(budget.Take(size_t{16} << 20));
}

// The plain breadth-first search: every resting state, no pruning, no sharing out. The length
// of a shortest win, or none when nothing wins; unset when it passes the cap.
std::optional<std::optional<size_t>> PlainShortest(const Model& model, size_t cap, size_t& visited) {
    std::map<State, size_t> depth{{model.Start(), 0}};
    std::vector<State> layer{model.Start()};
    for (size_t d = 1; !layer.empty(); ++d) {
        std::vector<State> next;
        for (const State& s : layer)
            for (Command c : kCommands) {
                const StepResult r = model.Apply(s, c);
                if (r.won) return std::optional<size_t>(d);
                if (depth.emplace(r.state, d).second) next.push_back(r.state);
            }
        if (depth.size() > cap) return std::nullopt;
        layer.swap(next);
        visited = depth.size();
    }
    return std::optional<size_t>();
}

TEST(Solver, MatchesThePlainSearchOnRandomLevels) {
    // Dropping boards that can no longer win must change neither the shortest length nor the
    // verdict on levels that nothing wins, and the thread count must not change the answer.
    std::mt19937 rng(1234);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int solved = 0, unsolvable = 0;
    size_t plainStates = 0, searched = 0;
    for (int n = 0; n < 120; ++n) {
        Level level = Board(pick(1, 4), pick(1, 4));
        const int keep = pick(10, 90);
        for (int y = 1; y <= level.height; ++y)
            for (int x = 1; x <= level.width; ++x)
                if (pick(0, 99) < keep) level.blueprint.push_back({x, y});
        const Model model(level);
        size_t visited = 0;
        const auto plain = PlainShortest(model, 60'000, visited);
        if (!plain) continue;
        const SolveResult one = Solve(model, {.threads = 1});
        const SolveResult many = Solve(model, {.threads = 4});
        SCOPED_TRACE(Draw({FullBoard(level.width, level.height) & ~model.Blueprint(), kStartWorm}, level.width,
                          level.height));
        ASSERT_EQ(one.solved, plain->has_value());
        EXPECT_FALSE(one.gaveUp);
        EXPECT_EQ(many.solution, one.solution);
        EXPECT_EQ(many.visited, one.visited);
        if (one.solved) {
            ++solved;
            EXPECT_EQ(one.solution.size(), **plain);
            const Replay replay = ReplaySolution(level, one.solution);
            EXPECT_TRUE(replay.won);
            EXPECT_EQ(replay.winAt + 1, static_cast<int>(one.solution.size()));
        } else {
            ++unsolvable;
            plainStates += visited;
            searched += one.visited;
        }
    }
    EXPECT_GT(solved, 30);
    EXPECT_GT(unsolvable, 5);
    // The pruning did take part: the levels that nothing wins were settled on fewer states.
    EXPECT_LT(searched, plainStates);
}

TEST(Solver, SharingTheSearchOutChangesNothing) {
    // A shipped level with layers wide enough to be shared out among helpers.
    const Level level = LoadLevel(std::filesystem::path(SAWDUST_ASSET_DIR) / "levels/hard/010.json");
    const SolveResult alone = Solve(Model(level), {.threads = 1});
    ASSERT_TRUE(alone.solved);
    EXPECT_EQ(alone.solution, level.solution);
    for (unsigned threads : {2u, 3u, 8u}) {
        SCOPED_TRACE(threads);
        const SolveResult shared = Solve(Model(level), {.threads = threads});
        EXPECT_EQ(shared.solution, alone.solution);
        EXPECT_EQ(shared.visited, alone.visited);
        EXPECT_EQ(shared.depth, alone.depth);
    }
}

TEST(Replay, HintMaskFollowsCellsThroughTheirFall) {
    // The bottom cell is eaten, the two above drop, and then the one that was on top is eaten.
    const Level level = Board(1, 3, {{1, 1}});
    const Replay r = ReplaySolution(level, "RRRRLUL");
    EXPECT_TRUE(r.won);
    EXPECT_EQ(r.winAt, 6);
    EXPECT_EQ(ModelHintMask(level, "RRRRLUL"), (std::vector<bool>{false, true, false}));
    // Commands after the win are refused.
    EXPECT_EQ(ReplaySolution(level, "RRRRLULR").outcomes.back(), Outcome::Refused);
}

} // namespace
} // namespace sawdust::solver
