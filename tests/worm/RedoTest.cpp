#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "board/PuzzleFixture.h"

using namespace puzzletest;

namespace {

// Everything an undo or a redo puts back: the worm's cells, facing and drawn places, and each
// wood cell's place and flags in build order.
struct State {
    std::array<GridPos, 3> worm;
    engine::Vec2 direction;
    std::array<engine::Vec3, 3> drawn;
    std::vector<std::tuple<GridPos, bool, bool, bool>> cells; // place, available, can eat, shown
    bool operator==(const State&) const = default;
};

State Take(GameReplay& game) {
    const WormController* w = game.Scene().worm;
    State s{game.Worm(), w->direction, {w->Head->Position(), w->Body->Position(), w->Tail->Position()}, {}};
    for (const RawBlock* cell : game.Scene().wood->ListRaw) {
        s.cells.emplace_back(cell->Position, cell->IsAvailable, cell->CanEat,
                             cell->GetNode().ActiveSelf());
    }
    return s;
}

size_t RedoCount() { return UndoManager::Instance()->RedoCount(); }

// The state now, then every state the history gives back undo after undo: equal lists mean
// equal histories, entry for entry.
std::vector<State> Rewind(GameReplay& game) {
    std::vector<State> states{Take(game)};
    while (History() > 0) {
        EXPECT_TRUE(game.Apply('Z'));
        states.push_back(Take(game));
    }
    return states;
}

struct RedoCase {
    const char* name;
    const char* moves;
    int undos; // then as many redos
};

TEST(Redo, UndoThenRedoReturnsToTheStateAndHistoryBeforeTheUndos) {
    const RedoCase cases[] = {
        {"a bite", "R", 1},
        {"a turn", "L", 1},
        {"two bites, one back", "RUR", 1},
        {"two bites and a climb, all back", "RUR", 3},
        {"a step that ended in a fall", "RUULLL", 1},
        {"a fall and what came before it", "RUULLL", 3},
        {"the fetch-back", "LLLLL", 2},
        {"bites, turns and falls, all back", "RURULLDLR", 99},
    };
    for (const RedoCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<State> expected;
        {
            GameReplay game(Unwinnable(4, 4));
            Play(game, c.moves);
            expected = Rewind(game);
        }
        GameReplay game(Unwinnable(4, 4));
        Play(game, c.moves);
        const State before = Take(game);
        const size_t entries = History();
        const size_t undos = std::min<size_t>(static_cast<size_t>(c.undos), entries);
        ASSERT_GT(undos, 0u);
        for (size_t i = 0; i < undos; ++i) Play(game, "Z");
        EXPECT_EQ(History(), entries - undos);
        EXPECT_EQ(RedoCount(), undos);
        for (size_t i = 1; i <= undos; ++i) {
            Play(game, "Y");
            EXPECT_EQ(History(), entries - undos + i);
            EXPECT_EQ(RedoCount(), undos - i);
            // Each redo lands where the matching undo started from.
            EXPECT_EQ(Take(game), expected[undos - i]) << "after redo " << i;
        }
        EXPECT_EQ(Take(game), before);
        Play(game, "Y"); // nothing left to redo: nothing changes
        EXPECT_EQ(Take(game), before);
        EXPECT_EQ(Rewind(game), expected);
    }
}

TEST(Redo, ANewMoveOrANewLevelForgetsWhatCanBeRedone) {
    GameReplay game(Unwinnable(4, 4));
    Play(game, "RUR");
    Play(game, "ZZ");
    ASSERT_EQ(RedoCount(), 2u);
    Play(game, "U"); // a step
    EXPECT_EQ(RedoCount(), 0u);
    const State after = Take(game);
    Play(game, "Y");
    EXPECT_EQ(Take(game), after);

    Play(game, "ZZ");
    ASSERT_EQ(RedoCount(), 2u);
    Play(game, "L"); // a turn of the worm is a move too
    EXPECT_EQ(RedoCount(), 0u);

    Play(game, "Z");
    ASSERT_EQ(RedoCount(), 1u);
    game.Scene().game->CreateLevel(false);
    ASSERT_TRUE(game.WaitForRest());
    EXPECT_EQ(RedoCount(), 0u);
    EXPECT_EQ(History(), 0u);
}

TEST(Redo, RefusedWhileTheWormIsAway) {
    GameReplay game(Unwinnable(4, 4));
    Play(game, "RUR");
    Play(game, "Z");
    WormController* worm = game.Scene().worm;
    const State undone = Take(game);
    worm->waitingToMove = true; // carried back by the hand, or not yet shown
    worm->RedoMovement();
    EXPECT_EQ(Take(game), undone);
    EXPECT_EQ(RedoCount(), 1u);
    worm->waitingToMove = false;
    Play(game, "Y");
    EXPECT_EQ(RedoCount(), 0u);
}

// The redo list keeps what each undone step changed, not the board: a long play undone whole
// costs about what its history did.
TEST(Redo, KeepsOnlyWhatEachUndoneStepChanged) {
    GameReplay game(Unwinnable(8, 8));
    Play(game, "RURURULULULLDRDRDR");
    const UndoManager& history = *UndoManager::Instance();
    const size_t entries = History();
    ASSERT_GT(entries, 10u);
    while (History() > 0) Play(game, "Z");
    EXPECT_EQ(RedoCount(), entries);
    // A copy of the board would take 64 cells of 16 bytes a step.
    EXPECT_LE(history.RedoBytes(), 128u * entries) << history.RedoBytes() / entries << " a step";
    while (RedoCount() > 0) Play(game, "Y");
    EXPECT_EQ(history.RedoBytes(), 0u);
}

// An undo while wood still falls keeps the board mid-chain for its redo; taken again once the
// chain has ended, no wood may be left hanging.
TEST(Redo, AnUndoneStepTakenWhileWoodFellComesBackOnBoardThatRests) {
    GameReplay game(Unwinnable(2, 5));
    Remove(game, {{2, 1}, {2, 2}, {2, 3}, {1, 3}, {1, 4}, {1, 5}});
    game.Scene().wood->ProcessCheckAllListAndMove();
    game.Scene().worm->Move(MOVE_DIRECTION::UP);
    RunFor(game, 0.1);
    ASSERT_TRUE(game.Scene().wood->IsFalling());
    game.Scene().worm->UndoMovement();
    ASSERT_TRUE(game.WaitForRest());
    game.Scene().worm->RedoMovement();
    ASSERT_TRUE(game.WaitForRest());
    EXPECT_EQ(Str(game.Cells()), "(1,1)(1,2)(2,1)(2,2)");
}
} // namespace
