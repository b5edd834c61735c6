/*
 * Resets a group's record and drops its linked cells one cell per call.
 */
#include "board/CompareBlockProcessor.h"

#include "board/Blocks.h"

void CompareBlockProcessor::Reset() {
    Available = true;
    ListLinkedBlocks.clear();
}

void CompareBlockProcessor::MoveAllBlock() {
    for (RawBlock* b : ListLinkedBlocks) b->MoveDown();
}
