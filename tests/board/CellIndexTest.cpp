// The board's cell index in the situations play never makes but the index must still answer
// like a scan and like the scene's point query: a cell taken away by hand, two cells on one
// cell, a cell off the board.
#include "board/PuzzleFixture.h"

#include "engine/Physics.h"

namespace {

using namespace puzzletest;

RawBlock* Scan(const RawBlockManager& wood, GridPos p) {
    for (RawBlock* c : wood.ListRaw) {
        if (c->IsAvailable && c->Position == p) return c;
    }
    return nullptr;
}

void ExpectAgrees(GameReplay& game, const char* when) {
    RawBlockManager& wood = *game.Scene().wood;
    const uint32_t mask = game.Scene().worm->LayerRawBlock;
    const engine::Vec3 origin = wood.GetNode().Position();
    for (int32_t y = -1; y <= 5; ++y) {
        for (int32_t x = -1; x <= 5; ++x) {
            EXPECT_EQ(wood.GetRawBlockAvailableByPosition({x, y}), Scan(wood, {x, y})) << when << " " << Str({x, y});
            const engine::Vec3 c = origin + CellCentre({x, y});
            const engine::Collider2D* hit = game.World().OverlapPoint({c.x, c.y}, mask);
            EXPECT_EQ(wood.CellAtPoint({c.x, c.y}, mask), hit ? hit->GetComponent<RawBlock>() : nullptr)
                << when << " " << Str({x, y});
        }
    }
}

// Moves a cell to another cell the way the board's own paths do, telling the index.
void Put(RawBlockManager& wood, RawBlock* cell, GridPos to) {
    const GridPos from = cell->Position;
    cell->Position = to;
    cell->SnapToCell();
    wood.OnCellChanged(cell, from, cell->IsAvailable);
}

TEST(CellIndex, AnswersAsTheScanAndTheSceneWhateverShareACell) {
    GameReplay game(Unwinnable(3, 3));
    RawBlockManager& wood = *game.Scene().wood;
    ExpectAgrees(game, "built");

    Remove(game, {{2, 2}}); // by hand: the index is not told
    ExpectAgrees(game, "taken by hand");

    RawBlock* mover = CellAt(game, {3, 3});
    RawBlock* resident = CellAt(game, {1, 3});
    Put(wood, mover, {1, 3});
    ExpectAgrees(game, "two on one cell");

    mover->BeEat(); // the one that came last goes; the one that was there is found again
    ExpectAgrees(game, "one of the two eaten");
    EXPECT_EQ(wood.GetRawBlockAvailableByPosition({1, 3}), resident);

    Put(wood, resident, {5, 5}); // off the board
    ExpectAgrees(game, "one off the board");

    wood.RebuildIndex();
    ExpectAgrees(game, "rebuilt");
}

} // namespace
