#include <gtest/gtest.h>

#include <random>

#include "board/PuzzleFixture.h"

using namespace puzzletest;

namespace {

// One row of the table: the letters to play and the whole state expected afterwards. Refused and
// colliding commands leave history unchanged; only a collision is also logged, which is how "D"
// (0, 1) and "UD" (1, 0) are told apart.
struct MoveCase {
    const char* name;
    const char* moves;
    GridPos head, body, tail;
    engine::Vec2 direction;
    size_t history;
    int collides;
};

// From the start (tail (-2,1), body (-1,1), head (0,1), facing right) beside a 3 x 3 block.
TEST(WormMove, CommandsReverseRefuseCollideOrStep) {
    const MoveCase cases[] = {
        {"left toward the tail reverses", "L", {-2, 1}, {-1, 1}, {0, 1}, {-1, 0}, 1, 0},
        {"after a reversal left steps at once", "LL", {-3, 1}, {-2, 1}, {-1, 1}, {-1, 0}, 2, 0},
        {"right after a reversal reverses back", "LR", {0, 1}, {-1, 1}, {-2, 1}, {1, 0}, 2, 0},
        {"down into the floor collides", "D", {0, 1}, {-1, 1}, {-2, 1}, {1, 0}, 0, 1},
        {"up into the air is a step", "U", {0, 2}, {0, 1}, {-1, 1}, {1, 1}, 1, 0},
        {"body below the head refuses down", "UD", {0, 2}, {0, 1}, {-1, 1}, {1, 1}, 1, 0},
        {"right eats, then up eats and faces (1,1)", "RU", {1, 2}, {1, 1}, {0, 1}, {1, 1}, 2, 0},
        {"a later left faces (-1,0)", "RUL", {0, 2}, {1, 2}, {1, 1}, {-1, 0}, 3, 0},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The log outlives a single case, so an earlier collision would otherwise be counted again
        // here.
        engine::Log::Clear();
        GameReplay game(Unwinnable(3, 3));
        Play(game, c.moves);
        const auto worm = game.Worm();
        EXPECT_EQ(Str(worm[0]) + Str(worm[1]) + Str(worm[2]), Str(c.head) + Str(c.body) + Str(c.tail));
        EXPECT_EQ(game.Scene().worm->direction, c.direction);
        EXPECT_EQ(History(), c.history);
        EXPECT_EQ(engine::Log::Count("Collide"), c.collides);
    }
}

TEST(WormMove, EatingRemovesTheCellAndTheWinCheckSeesItBeforeTheWoodFalls) {
    // Eating (1,1) of a 1 x 2 column leaves (1,2) on the head: that is the win, and it stands.
    GameReplay game(Level(1, 2, {{1, 2}}));
    // Looked up before the move, because the checks below concern this same block once it has been
    // eaten.
    RawBlock* food = CellAt(game, {1, 1});
    ASSERT_TRUE(game.Apply('R'));
    EXPECT_FALSE(food->IsAvailable);
    EXPECT_FALSE(food->GetNode().ActiveSelf());
    EXPECT_TRUE(game.Won());
    EXPECT_EQ(Str(game.Cells()), "(1,2)");
}

TEST(WormMove, NoCommandUntilTheStepsFallCheckHasRun) {
    GameReplay game(Unwinnable(3, 3));
    WormController* worm = game.Scene().worm;
    worm->Move(MOVE_DIRECTION::UP);
    // Stops just short of the check; the further 0.02 s below brings the total to 0.11 s, just
    // past it.
    RunFor(game, 0.09);
    worm->Move(MOVE_DIRECTION::RIGHT); // refused: the check is due at 0.1 s
    EXPECT_EQ(History(), 1u);
    EXPECT_EQ(Str(game.Worm()[0]), "(0,2)");
    RunFor(game, 0.02);
    EXPECT_TRUE(worm->CanMove);
    worm->Move(MOVE_DIRECTION::RIGHT);
    EXPECT_EQ(History(), 2u);
}

TEST(WormMove, RespawnHidesTheWormAndRefusesCommandsFor3Point1Seconds) {
    // With false the respawn is still running when the test starts. The two waits straddle its
    // end: 3.05 s, then 3.15 s.
    GameReplay game(Unwinnable(3, 3), false);
    WormController* worm = game.Scene().worm;
    RunFor(game, 3.05);
    EXPECT_EQ(worm->GetNode().LocalScale(), engine::Vec3(0, 0, 0));
    EXPECT_TRUE(game.Scene().game->creating);
    worm->Move(MOVE_DIRECTION::UP);
    EXPECT_EQ(History(), 0u);
    RunFor(game, 0.1);
    EXPECT_EQ(worm->GetNode().LocalScale(), engine::Vec3(1, 1, 1));
    EXPECT_FALSE(game.Scene().game->creating);
    worm->Move(MOVE_DIRECTION::UP);
    EXPECT_EQ(History(), 1u);
}

TEST(WormMove, AfterAWinEveryCommandIsRefused) {
    GameReplay game(Level(2, 1, {{2, 1}}));
    Play(game, "R");
    ASSERT_TRUE(game.Won());
    const auto before = game.Worm();
    // From head (1,1), body (0,1), tail (-1,1) the first left would normally reverse the worm, so
    // unchanged segments show a refusal.
    Play(game, "LUL");
    EXPECT_EQ(game.Worm(), before);
}

TEST(WormMove, SegmentsLandOnTheirCellsAndTheTailPointsAtTheBody) {
    GameReplay game(Unwinnable(3, 3));
    Play(game, "RUL"); // bent: head (0,2), body (1,2), tail (1,1)
    const LevelScene& s = game.Scene();
    // Cell centres are relative to the wood's node, so its position is added to each.
    const engine::Vec3 origin = s.wood->GetNode().Position();
    EXPECT_EQ(s.worm->Head->Position(), origin + CellCentre({0, 2}));
    EXPECT_EQ(s.worm->Body->Position(), origin + CellCentre({1, 2}));
    EXPECT_EQ(s.worm->Tail->Position(), origin + CellCentre({1, 1}));
    EXPECT_FLOAT_EQ(s.worm->Tail->Rotation(), 90.0f); // pointing up, toward the body
    EXPECT_EQ(s.worm->Head->LocalScale().x, -1.0f);   // facing left: mirrored
}

} // namespace

// The scene shows the level's rules: after every command of a seeded play (walks off the
// board and undos among them) the wood, the worm and the history are the rules' own, and a
// new level starts its rules anew.
TEST(WormMoveRules, TheSceneShowsTheLevelsRules) {
    GameReplay game(Unwinnable(5, 5));
    const WormController& worm = *game.Scene().worm;
    ASSERT_NE(worm.Model(), nullptr);
    std::mt19937 random(5);
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(game.Apply("UDLRLRZ"[random() % 7]));
        const sawdust::rules::State& rules = worm.Model()->Current();
        ASSERT_EQ(game.Scene().wood->WoodBits(), rules.wood) << "command " << i;
        ASSERT_EQ(worm.Cells(), rules.worm) << "command " << i;
        ASSERT_EQ(worm.direction.x, static_cast<float>(rules.facing.x));
        ASSERT_EQ(History(), worm.Model()->HistorySize());
    }
    EXPECT_TRUE(worm.Model()->Fetched()) << "the play never walked off the board";
    game.Scene().game->CreateLevel(false);
    EXPECT_EQ(History(), 0u);
    EXPECT_TRUE(worm.Model()->Waiting());
    EXPECT_EQ(worm.Model()->Current().wood, sawdust::rules::FullBoard(5, 5));
}

// A restart while the worm still falls and wood still drops leaves nothing of the old level
// running: no fall check or group step is due on the new board, which stands whole while the
// new worm waits to show.
TEST(WormMoveRules, ARestartMidFallLeavesNothingOfTheOldLevelDue) {
    GameReplay game(Unwinnable(3, 4));
    WormController* worm = game.Scene().worm;
    Remove(game, {{1, 1}, {2, 1}, {3, 1}});
    PlaceWorm(game, {0, 4}, {-1, 4}, {-2, 4});
    game.Scene().wood->ProcessCheckAllListAndMove(); // the block drops a cell
    worm->CheckFall();                               // and the worm beside it falls
    RunFor(game, 0.02);
    ASSERT_TRUE(worm->IsFallCheckPending());
    ASSERT_TRUE(game.Scene().wood->IsFalling());
    game.Scene().game->CreateLevel(false);
    EXPECT_FALSE(worm->IsFallCheckPending());
    EXPECT_FALSE(worm->GroupsInFlight());
    EXPECT_TRUE(worm->waitingToMove);
    RunFor(game, 1.0);
    EXPECT_EQ(game.Cells().size(), 12u);
    EXPECT_EQ(Str(game.Worm()[0]) + Str(game.Worm()[2]), "(0,1)(-2,1)");
    EXPECT_EQ(History(), 0u);
}
