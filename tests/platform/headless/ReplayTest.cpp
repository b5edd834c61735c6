#include <gtest/gtest.h>

#include <string>

#include "board/LevelData.h"
#include "platform/headless/Replay.h"
#include "platform/store/LevelFiles.h"

namespace {

struct Outcome {
    bool won;
    std::array<GridPos, 3> worm;
    std::vector<GridPos> cells;
    bool operator==(const Outcome&) const = default;
};

Outcome Play(const LevelConfig& level, const std::string& moves, float frame) {
    sawdust::GameReplay game(level, false);
    game.SetFrame(frame);
    EXPECT_TRUE(game.WaitForRest());
    for (char c : moves) EXPECT_TRUE(game.Apply(c));
    EXPECT_TRUE(game.WaitForResult());
    return {game.Won(), game.Worm(), game.Cells()};
}

// A level played at 30, 60 or 144 frames a second, or with an odd frame length, ends the same.
TEST(Replay, TheOutcomeDoesNotDependOnTheFrameRate) {
    const LevelLists lists = LoadLevelLists(SAWDUST_ASSET_DIR "/levels");
    ASSERT_TRUE(lists.error.empty()) << lists.error;
    ASSERT_GE(lists.hard.size(), 3u);
    for (const LevelConfig* level : {&lists.normal.back(), &lists.hard[0], &lists.hard.back()}) {
        SCOPED_TRACE(level->source);
        // The stored solution after a walk off the board and the undos that take it back.
        const std::string moves = "LLLLLZZZZ" + level->Solution;
        const Outcome reference = Play(*level, moves, 1.0f / 60.0f);
        EXPECT_TRUE(reference.won);
        for (float frame : {1.0f / 30.0f, 1.0f / 144.0f, 0.0137f}) {
            EXPECT_TRUE(Play(*level, moves, frame) == reference) << "frame " << frame;
        }
    }
}

} // namespace
