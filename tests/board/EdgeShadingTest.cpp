/*
 * Checks that a cell's outline picture follows from which of its four neighbours are present, on
 * the wood and on the blueprint, and that eating a cell and then bringing it back updates the
 * cells beside it.
 */
#include <gtest/gtest.h>

#include "board/PuzzleFixture.h"

using namespace puzzletest;

namespace {

// mask = 8 up + 4 down + 2 left + 1 right, picture index = mask.
void ExpectMasks(GameReplay& game, const std::vector<std::pair<GridPos, int>>& expected) {
    RawBlockManager* wood = game.Scene().wood;
    for (auto [at, mask] : expected) {
        RawBlock* cell = CellAt(game, at);
        // The assertion leaves only this helper, so the calling test still runs its later checks.
        ASSERT_NE(cell, nullptr) << Str(at);
        EXPECT_EQ(cell->outLine->sprite, wood->sprites[static_cast<size_t>(mask)]) << Str(at) << " wants " << mask;
    }
}

TEST(EdgeShading, EachCellShowsThePictureOfItsNeighbourMask) {
    GameReplay game(Level(3, 2, {{2, 2}, {3, 2}}));
    ExpectMasks(game, {{{1, 1}, 9}, {{2, 1}, 11}, {{3, 1}, 10}, {{1, 2}, 5}, {{2, 2}, 7}, {{3, 2}, 6}});
    Play(game, "R"); // eat (1,1)
    // Without (1,1), the cell (2,1) loses its left bit, 11 - 2 = 9, and (1,2) its down bit, 5 - 4
    // = 1.
    ExpectMasks(game, {{{2, 1}, 9}, {{1, 2}, 1}, {{2, 2}, 7}});
    Play(game, "Z");
    ExpectMasks(game, {{{1, 1}, 9}, {{2, 1}, 11}, {{1, 2}, 5}});

    // The blueprint's own cells shade against each other only.
    BluePrintManager* paper = game.Scene().blueprint;
    ASSERT_EQ(paper->ListBlock.size(), 2u);
    EXPECT_EQ(paper->ListBlock[0]->outLine->sprite, paper->sprites[1]); // (2,2): right neighbour
    EXPECT_EQ(paper->ListBlock[1]->outLine->sprite, paper->sprites[2]); // (3,2): left neighbour
}

} // namespace
