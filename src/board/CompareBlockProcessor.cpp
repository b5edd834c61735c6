#include "board/CompareBlockProcessor.h"

#include "board/Blocks.h"
#include "board/RawBlockManager.h"

void CompareBlockProcessor::LoadCanMove() {
    CanMove = false;
    if (ListBottomBlocks.empty()) return;
    const RawBlockManager* board = ListLinkedBlocks.empty() ? nullptr : ListLinkedBlocks.front()->Board();
    if (board && board->OnRulesGrid()) {
        // The rules' free test over the board's bits.
        sawdust::rules::Wood bottoms = 0;
        for (const RawBlock* b : ListBottomBlocks) bottoms |= sawdust::rules::CellBit(b->Position.x, b->Position.y);
        CanMove = sawdust::rules::CanFall(bottoms, board->WoodBits(), board->WormBits());
        return;
    }
    // A board the rules' grid cannot name: cell by cell.
    for (RawBlock* b : ListBottomBlocks) {
        if (b->Position.y == 1) return;
        if (b->HasExistBlockDown()) return;
        if (HasWormBelow(b->Position)) return;
    }
    CanMove = true;
}

bool CompareBlockProcessor::HasWormBelow(GridPos pos) const {
    // The group's own board knows its worm.
    const RawBlockManager* board = ListLinkedBlocks.empty() ? nullptr : ListLinkedBlocks.front()->Board();
    return board && board->WormAt({pos.x, pos.y - 1});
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
