#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <tuple>
#include <vector>

#include "board/PuzzleFixture.h"
#include "worm/HandGrabWormIn.h"

using namespace puzzletest;

namespace {

struct Snapshot {
    std::array<GridPos, 3> worm;
    Cells cells;
    engine::Vec2 direction;
    std::array<engine::Vec3, 3> drawn;
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take(GameReplay& game) {
    const WormController* w = game.Scene().worm;
    return {game.Worm(), game.Cells(), w->direction, {w->Head->Position(), w->Body->Position(), w->Tail->Position()}};
}

std::string Describe(const Snapshot& s) {
    return Str(s.worm[0]) + Str(s.worm[1]) + Str(s.worm[2]) + " cells " + Str(s.cells) + " facing " +
           std::to_string(s.direction.x) + "," + std::to_string(s.direction.y);
}

struct UndoCase {
    const char* name;
    const char* moves;    // then one undo
    const char* expected; // the state that undo must bring back: after these moves
};

TEST(Undo, RestoresTheStateBeforeTheLastRecordedCommand) {
    const UndoCase cases[] = {
        {"empty history changes nothing", "", ""},
        {"after eating", "R", ""},
        {"after a reversal", "L", ""},
        {"after a refused command", "UD", ""},
        {"after a second bite", "RUR", "RU"},
        // The fall of two cells dropped the step's entry and the one before it.
        {"after a step that ended in a fall", "RUULLL", "RUU"},
        // The exit step's entry went with the fetch-back.
        {"after the fetch-back", "LLLLL", "LLL"},
    };
    for (const UndoCase& c : cases) {
        SCOPED_TRACE(c.name);
        Snapshot expected, restored;
        {
            GameReplay game(Unwinnable(3, 3));
            Play(game, c.expected);
            expected = Take(game);
        }
        {
            GameReplay game(Unwinnable(3, 3));
            Play(game, c.moves);
            Play(game, "Z");
            restored = Take(game);
            ExpectCellsCentred(game);
        }
        EXPECT_EQ(restored, expected) << Describe(restored) << " vs " << Describe(expected);
    }
}

TEST(Undo, EatenCellComesBackActiveWithItsEdgesRedrawn) {
    GameReplay game(Unwinnable(3, 3));
    RawBlock* food = CellAt(game, {1, 1});
    RawBlock* neighbour = CellAt(game, {2, 1});
    const engine::Sprite* whole = neighbour->outLine->sprite;
    Play(game, "R");
    EXPECT_NE(neighbour->outLine->sprite, whole); // its left side is open now
    Play(game, "Z");
    EXPECT_TRUE(food->IsAvailable);
    EXPECT_TRUE(food->GetNode().ActiveSelf());
    EXPECT_EQ(neighbour->outLine->sprite, whole);
    EXPECT_EQ(History(), 0u);
}

TEST(Undo, RestoresCellsToTheCentreOfTheirCellEvenMidFall) {
    // A floating pair of cells falls for three steps; the snapshot of a command given during
    // the fall records them between cells, and undo puts them back on their cells while the
    // chain goes on around them.
    GameReplay game(Unwinnable(2, 5));
    Remove(game, {{2, 1}, {2, 2}, {2, 3}, {1, 3}, {1, 4}, {1, 5}});
    game.Scene().wood->ProcessCheckAllListAndMove();
    game.Scene().worm->Move(MOVE_DIRECTION::UP);
    RunFor(game, 0.1); // the worm rests again; the wood is mid-way through its second step
    ASSERT_TRUE(game.Scene().worm->CanMove);
    ASSERT_TRUE(game.Scene().wood->IsFalling());
    game.Scene().worm->UndoMovement();
    ExpectCellsCentred(game);
    EXPECT_EQ(Str(game.Cells()), "(1,1)(1,2)(2,3)(2,4)");
    ASSERT_TRUE(game.WaitForRest());
    ExpectCellsCentred(game);
    EXPECT_EQ(Str(game.Cells()), "(1,1)(1,2)(2,1)(2,2)");
}

// Everything an undo puts back, every cell's flags included, in the board's build order.
struct FullState {
    Snapshot shown;
    std::vector<std::tuple<GridPos, bool, bool>> cells; // position, available, can eat
    bool operator==(const FullState&) const = default;
};

FullState TakeFull(GameReplay& game) {
    FullState s{Take(game), {}};
    for (const RawBlock* cell : game.Scene().wood->ListRaw) {
        s.cells.emplace_back(cell->Position, cell->IsAvailable, cell->CanEat);
    }
    return s;
}

// The history keeps a compact state a step, not a copy of the scene's board: a long play on
// 8 x 8 costs at most 128 bytes a step (a copy of every cell took 1,616), and undoing it all
// the way back gives every earlier board exactly.
TEST(Undo, HistoryKeepsOnlyWhatEachStepChangedAndRewindsExactly) {
    GameReplay game(Unwinnable(8, 8));
    std::mt19937 random(20270104); // its raw numbers are the same everywhere
    std::vector<FullState> before; // the state each entry stands for, oldest first
    int commands = 0;
    while (History() < 150 && commands < 2000) {
        const FullState now = TakeFull(game);
        const size_t entries = History();
        const char command = "UDLRLR"[random() % 6]; // a third of them turns the worm round when they can
        ASSERT_TRUE(game.Apply(command));
        ++commands;
        if (History() == entries + 1) {
            before.push_back(now);
        } else {
            ASSERT_LE(History(), entries);
            before.resize(History());
        }
    }
    ASSERT_EQ(History(), 150u);
    const UndoManager& history = *UndoManager::Instance();
    EXPECT_LE(history.HistoryBytes(), 128u * History()) << history.HistoryBytes() / History() << " bytes a step";

    while (!before.empty()) {
        ASSERT_TRUE(game.Apply('Z'));
        ASSERT_EQ(History(), before.size() - 1);
        ASSERT_EQ(TakeFull(game), before.back()) << "undo back to entry " << before.size() - 1 << ": "
                                                 << Describe(TakeFull(game).shown) << " vs "
                                                 << Describe(before.back().shown);
        before.pop_back();
    }
    EXPECT_EQ(history.HistoryBytes(), 0u);
}


struct ExitCase {
    const char* name;
    int width;
    const char* moves;
    float side;
};

TEST(FetchBack, AWormWhollyOutsideIsCarriedBackFromItsSide) {
    const ExitCase cases[] = {
        {"walking left: fetched when the tail reaches -4", 1, "LLLLL", 1.0f},
        {"walking right: fetched when the tail reaches 9", 1, "RRRRRRRRRRR", -1.0f},
    };
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameReplay game(Level(c.width, 1, {{1, 1}}));
        const std::string moves = c.moves;
        Play(game, moves.substr(0, moves.size() - 1));
        const LevelScene& s = game.Scene();
        const engine::Vec3 restScale = s.hand->GetNode().LocalScale();
        s.worm->Move(c.side > 0 ? MOVE_DIRECTION::LEFT : MOVE_DIRECTION::RIGHT);
        EXPECT_TRUE(s.worm->waitingToMove);
        EXPECT_TRUE(s.game->creating);
        EXPECT_FLOAT_EQ(s.hand->GetNode().LocalScale().x, c.side * std::abs(restScale.x));

        RunFor(game, 0.31); // the hand has reached the worm: reset and hidden
        EXPECT_EQ(s.worm->GetNode().LocalScale(), engine::Vec3(0, 0, 0));
        EXPECT_EQ(Str(game.Worm()[0]), "(0,1)");
        EXPECT_TRUE(s.hand->wormSprite->ActiveSelf());
        s.game->CreateLevel(false); // refused while the worm is carried: the history stays
        EXPECT_EQ(History(), moves.size() - 1);
        RunFor(game, 0.5); // 0.81 s: shown on the start cells, commands accepted
        EXPECT_FALSE(s.worm->waitingToMove);
        EXPECT_FALSE(s.game->creating);
        EXPECT_FALSE(s.hand->wormSprite->ActiveSelf());
        EXPECT_TRUE(s.hand->IsBusy());
        RunFor(game, 1.0); // 1.81 s: back at rest
        EXPECT_FALSE(s.hand->IsBusy());
        EXPECT_EQ(s.hand->GetNode().Position().x, c.side * s.hand->defaultPosition.x);
    }
}

// While the hand has put the worm down hidden and it waits to show, an undo would bring back
// the cells it stood on before it walked off, but a hidden worm cannot be drawn there: it
// showed on the start cells while its cells were off the board, and its next steps hit ground
// that was not there. The undo is refused until the worm shows.
TEST(FetchBack, UndoWaitsUntilTheCarriedWormShows) {
    std::array<engine::Vec3, 3> startDrawn;
    {
        GameReplay fresh(Unwinnable(3, 3));
        startDrawn = Take(fresh).drawn;
    }
    GameReplay game(Unwinnable(3, 3));
    Play(game, "LLLL");
    const LevelScene& s = game.Scene();
    s.worm->Move(MOVE_DIRECTION::LEFT);
    RunFor(game, 0.5); // put down hidden on the start cells, not yet shown
    ASSERT_TRUE(s.worm->waitingToMove);
    ASSERT_TRUE(s.worm->CanMove);
    s.worm->UndoMovement();
    EXPECT_EQ(History(), 4u);
    ASSERT_TRUE(game.WaitForRest());
    EXPECT_EQ(Str(game.Worm()[0]) + Str(game.Worm()[1]) + Str(game.Worm()[2]), "(0,1)(-1,1)(-2,1)");
    EXPECT_EQ(Take(game).drawn, startDrawn);
    // Once shown, undo takes back the last step that is still recorded.
    Play(game, "Z");
    EXPECT_EQ(History(), 3u);
    EXPECT_EQ(Str(game.Worm()[0]), "(-4,1)"); // the state after LLL (the first L turned the worm)
}

TEST(FetchBack, HeadAndBodyOutsideWithTheTailInsideStays) {
    GameReplay game(Unwinnable(3, 3));
    Play(game, "LLLL"); // head (-5,1), body (-4,1), tail (-3,1)
    EXPECT_EQ(Str(game.Worm()[2]), "(-3,1)");
    EXPECT_FALSE(game.Scene().worm->waitingToMove);
    EXPECT_EQ(History(), 4u);
}

} // namespace
