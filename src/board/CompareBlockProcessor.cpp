/*
 * Decides whether a group of joined wood cells may drop one row, and drops it; LoadCanMove judges
 * the bottom cells and must run before CanMove is read for a step.
 */
#include "board/CompareBlockProcessor.h"

#include "board/Blocks.h"
#include "worm/WormController.h"

void CompareBlockProcessor::LoadCanMove() {
    CanMove = false;
    // An empty group has no cell to block it and would otherwise count as free to fall.
    if (ListBottomBlocks.empty()) return;
    for (RawBlock* b : ListBottomBlocks) {
        // One blocked cell holds the whole group, so the first hit leaves CanMove false.
        if (b->Position.y == 1) return;
        if (b->HasExistBlockDown()) return;
        if (HasWormBelow(b->Position)) return;
    }
    CanMove = true;
}

bool CompareBlockProcessor::HasWormBelow(GridPos pos) const {
    WormController* worm = WormController::Instance();
    if (!worm) return false;
    const GridPos below{pos.x, pos.y - 1};
    for (WormPiece* piece : {worm->WP_Head, worm->WP_Body, worm->WP_Tail}) {
        if (piece && piece->PosInMap == below) return true;
    }
    return false;
}

bool CompareBlockProcessor::BottomsBlockHasGroundBelow() const {
    for (RawBlock* b : ListBottomBlocks) {
        if (b->Position.y == 1) return true;
    }
    return false;
}

void CompareBlockProcessor::Reset() {
    CanMove = false;
    Available = true;
    LowestY = 1000;
    ListLinkedBlocks.clear();
    ListBottomBlocks.clear();
}

void CompareBlockProcessor::MoveAllBlock() {
    for (RawBlock* b : ListLinkedBlocks) b->MoveDown();
}
