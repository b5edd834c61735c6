#include <gtest/gtest.h>

#include "board/CreateController.h"
#include "board/PuzzleFixture.h"

using namespace puzzletest;

namespace {

TEST(BlockFall, AFreshBoardIsOneGroupThatStaysPut) {
    GameReplay game(Unwinnable(4, 3));
    const auto before = game.Cells();
    game.Scene().wood->ProcessCheckAllListAndMove();
    EXPECT_EQ(game.Cells(), before);
    ASSERT_TRUE(game.WaitForRest());
    EXPECT_EQ(game.Cells(), before);
    EXPECT_EQ(game.Cells().size(), 12u);
}

TEST(BlockFall, EatingUnderAColumnTiedSidewaysToTheFloorDropsNothing) {
    GameReplay game(Unwinnable(2, 3));
    Play(game, "R"); // (1,1) eaten; (1,2) and (1,3) hang on (2,2), (2,3)
    EXPECT_EQ(Str(game.Cells()), "(1,2)(1,3)(2,1)(2,2)(2,3)");
}

TEST(BlockFall, AFloatingGroupStepsEverySixHundredthsAndLandsOnTheFloor) {
    // Rows 1 and 2 gone: the 3 x 2 group above falls two cells. The blueprint is where it
    // lands, so the win check at the end of the last step's picture tween says when.
    GameReplay game(Level(3, 4, {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}));
    Remove(game, {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}});
    RawBlockManager* wood = game.Scene().wood;
    const double t0 = game.World().UnscaledTime();
    wood->ProcessCheckAllListAndMove();
    EXPECT_EQ(Str(game.Cells()), "(1,2)(1,3)(2,2)(2,3)(3,2)(3,3)"); // the first step is at once
    RunFor(game, 0.059);
    EXPECT_EQ(game.Cells()[0].y, 2);
    RunFor(game, 0.002);
    EXPECT_EQ(game.Cells()[0].y, 1);
    while (!game.Won() && game.World().UnscaledTime() < t0 + 1.0) game.World().Tick(GameReplay::kFrame / 8);
    EXPECT_NEAR(game.World().UnscaledTime() - t0, 0.11, 0.003);
    ASSERT_TRUE(game.WaitForRest());
    ExpectCellsCentred(game);
}

TEST(BlockFall, MoreGroupsThanRecordsAllFall) {
    // Eight separate single cells in the air, against five records.
    GameReplay game(Unwinnable(8, 4));
    Cells removed;
    for (int x = 1; x <= 8; ++x) {
        removed.push_back({x, 1});
        removed.push_back({x, 3});
        removed.push_back({x, x % 2 ? 4 : 2});
    }
    Remove(game, removed);
    game.Scene().wood->ProcessCheckAllListAndMove();
    ASSERT_TRUE(game.WaitForRest());
    EXPECT_EQ(Str(game.Cells()), "(1,1)(2,1)(3,1)(4,1)(5,1)(6,1)(7,1)(8,1)");
    ExpectCellsCentred(game);
}

TEST(BlockFall, AGroupHeldByTheWormFallsWhenTheWormStepsAway) {
    GameReplay game(Unwinnable(1, 3));
    Play(game, "R"); // the head holds (1,2)-(1,3) up
    EXPECT_EQ(Str(game.Cells()), "(1,2)(1,3)");
    Play(game, "L"); // a reversal: the tail now stands under the column, still holding it
    EXPECT_EQ(Str(game.Cells()), "(1,2)(1,3)");
    Play(game, "L"); // the worm walks off (1,1) and the column drops onto the floor
    EXPECT_EQ(Str(game.Cells()), "(1,1)(1,2)");
    ExpectCellsCentred(game);
}

TEST(BlockFall, InterleavedChainsKeepEveryCellOnItsCell) {
    // Three single cells fall from different heights; worm steps given meanwhile start passes
    // of their own, so a cell can be stepped again before its last step's picture has landed.
    GameReplay game(Unwinnable(3, 6));
    Cells removed;
    for (int x = 1; x <= 3; ++x)
        for (int y = 1; y <= 6; ++y)
            if (!(x == 1 && y == 6) && !(x == 2 && y == 4) && !(x == 3 && y == 2)) removed.push_back({x, y});
    Remove(game, removed);
    WormController* worm = game.Scene().worm;
    game.Scene().wood->ProcessCheckAllListAndMove();
    RunFor(game, 0.1);
    worm->Move(MOVE_DIRECTION::UP);
    RunFor(game, 0.1);
    worm->Move(MOVE_DIRECTION::LEFT);
    ASSERT_EQ(History(), 2u);
    ASSERT_TRUE(game.WaitForRest());
    EXPECT_EQ(Str(game.Cells()), "(1,1)(2,1)(3,1)");
    ExpectCellsCentred(game);
}

TEST(CellPool, CopiesAreNamedInOrderAndReturnedObjectsComeBackLastInFirstOut) {
    GameReplay game(Unwinnable(2, 1));
    CreateController* pool = game.Scene().pool;
    const size_t stacked = pool->StackSize("RawBlock");
    engine::Node* a = pool->GetPoolObject(PoolEnum::RawBlock, false);
    a->SetActive(true);
    engine::Node* b = pool->GetPoolObject(PoolEnum::RawBlock, false);
    b->SetActive(true);
    EXPECT_EQ(pool->StackSize("RawBlock"), stacked - 2);
    pool->Despawn(a);
    pool->Despawn(b);
    EXPECT_EQ(pool->GetPoolObject(PoolEnum::RawBlock, true), b);
    EXPECT_EQ(pool->GetPoolObject(PoolEnum::RawBlock, true), a);
    EXPECT_EQ(pool->Container("RawBlock")->Name(), "RawBlock_pool");
    std::vector<std::string> names;
    for (engine::Node* child : pool->Container("RawBlock")->Children()) names.push_back(child->Name());
    ASSERT_GE(names.size(), 12u);
    EXPECT_EQ(names[0], "RawBlock_00");
    EXPECT_EQ(names[9], "RawBlock_09");
    EXPECT_EQ(names[10], "RawBlock_10");
}

TEST(CellPool, ANewLevelReturnsEveryCellAndReusesThem) {
    GameReplay game(Unwinnable(3, 3));
    std::vector<RawBlock*> first = game.Scene().wood->ListRaw;
    Play(game, "RU");
    game.Scene().game->CreateLevel(false);
    ASSERT_TRUE(game.WaitForRest());
    std::vector<RawBlock*> second = game.Scene().wood->ListRaw;
    std::sort(first.begin(), first.end());
    std::sort(second.begin(), second.end());
    EXPECT_EQ(first, second);
    EXPECT_EQ(game.Cells().size(), 9u);
    ExpectCellsCentred(game);
}

} // namespace
