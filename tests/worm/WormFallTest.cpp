#include <gtest/gtest.h>

#include "board/PuzzleFixture.h"

using namespace puzzletest;

namespace {

struct HeldCase {
    const char* name;
    int width, height;
    Cells removed;
    GridPos head, body, tail;
    bool held;
};

TEST(WormFall, HeldByTheFloorOrByWoodThatStandsOnIt) {
    const HeldCase cases[] = {
        {"a segment in row 1", 1, 1, {}, {3, 1}, {3, 2}, {3, 3}, true},
        {"beside a standing column with one segment", 1, 3, {}, {2, 3}, {3, 3}, {4, 3}, true},
        {"under a standing overhang", 2, 3, {{2, 1}, {2, 2}}, {2, 2}, {3, 2}, {4, 2}, true},
        {"lying on a group on the floor", 3, 1, {}, {1, 2}, {2, 2}, {3, 2}, true},
        {"touching only a group that floats", 1, 4, {{1, 1}, {1, 2}}, {1, 2}, {2, 2}, {3, 2}, false},
        {"in the air", 1, 1, {}, {3, 3}, {4, 3}, {5, 3}, false},
    };
    for (const HeldCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameReplay game(Unwinnable(c.width, c.height));
        Remove(game, c.removed);
        PlaceWorm(game, c.head, c.body, c.tail);
        EXPECT_EQ(game.Scene().worm->IsTouchGround(), c.held);
    }
}

TEST(WormFall, AnUnheldWormDropsACellEveryTenthAndEachCheckDropsAnUndoEntry) {
    // Up column 1 of a 3 x 3 block and off its left side along row 3: the tail leaves the
    // last support with the worm two rows above the floor.
    GameReplay game(Unwinnable(3, 3));
    Play(game, "RUULL");
    ASSERT_EQ(Str(game.Worm()[2]), "(1,3)");
    ASSERT_EQ(History(), 5u);
    WormController* worm = game.Scene().worm;

    worm->Move(MOVE_DIRECTION::LEFT);
    const double t0 = game.World().UnscaledTime();
    std::vector<std::pair<double, int>> drops; // when the head's row changed, and to what
    int row = game.Worm()[0].y;
    while (!worm->CanMove && game.World().UnscaledTime() < t0 + 2.0) {
        game.World().Tick(GameReplay::kFrame);
        if (game.Worm()[0].y != row) drops.push_back({game.World().UnscaledTime() - t0, row = game.Worm()[0].y});
    }
    const double restedAt = game.World().UnscaledTime() - t0;
    ASSERT_EQ(drops.size(), 2u);
    EXPECT_NEAR(drops[0].first, 0.1, 1e-6);
    EXPECT_NEAR(drops[1].first, 0.2, 1e-6);
    EXPECT_EQ(drops[1].second, 1);
    EXPECT_NEAR(restedAt, 0.3, 1e-6);
    EXPECT_EQ(Str(game.Worm()[0]) + Str(game.Worm()[2]), "(-2,1)(0,1)");
    EXPECT_EQ(History(), 4u); // the step's own entry and the one before it
    ASSERT_TRUE(game.WaitForRest());
    const engine::Vec3 origin = game.Scene().wood->GetNode().Position();
    EXPECT_EQ(worm->Head->Position(), origin + CellCentre({-2, 1}));
}

TEST(WormFall, WoodRestingOnTheWormFollowsItDown) {
    // A floating cell held up only by the head comes down with the worm.
    GameReplay game(Unwinnable(1, 4));
    Remove(game, {{1, 1}, {1, 2}, {1, 4}});
    PlaceWorm(game, {1, 2}, {2, 2}, {3, 2});
    game.Scene().worm->CheckFall();
    ASSERT_TRUE(game.WaitForRest());
    EXPECT_EQ(Str(game.Worm()[0]), "(1,1)");
    EXPECT_EQ(Str(game.Cells()), "(1,2)");
    ExpectCellsCentred(game);
}

} // namespace
