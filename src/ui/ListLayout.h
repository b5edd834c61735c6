#pragma once
#include <algorithm>
#include <cstdint>

// The arithmetic of the recycling level list: how many rows the pool holds, where each row
// index sits in the content, and which row each pooled slot shows for a scroll position.
// Rows run downward from the top of the content; the content is centred in its parent.
struct ListLayout {
    int32_t num = 0;        // rows of the list
    int32_t numVisible = 0; // rows that fit in the viewport, rounded up
    int32_t numBuffer = 2;  // pooled rows beyond the visible ones
    int32_t numItems = 0;   // pooled rows in use
    float rowHeight = 0.0f;
    float rowPitch = 0.0f;      // row height + spacing
    float contentHeight = 0.0f; // rowPitch x num
    float startY = 0.0f;        // content y of row 0's centre
    float topContentY = 0.0f;   // the content's anchored y when scrolled to the top

    // How many level cells stand side by side in one row of the list: two upright; held
    // sideways, as many as fit in the room right of the title column (`reserve` wide), at
    // least two and at most `maxCells`. Any count, odd ones too.
    static int32_t CellsPerRow(bool landscape, float parentWidth, float cellWidth, float reserve, int32_t maxCells);
    // A row of `cells` is drawn by pieces of two cells (the last holds one when the count is
    // odd): how many pieces a row takes, and the x of piece j's middle, the row's cells being
    // centred on 0, `cellWidth` apart.
    static int32_t PiecesPerRow(int32_t cells) { return (std::max(cells, 1) + 1) / 2; }
    static float PieceX(int32_t piece, int32_t cells, float cellWidth) {
        const float firstCell = -static_cast<float>(cells - 1) * 0.5f * cellWidth;
        return firstCell + (static_cast<float>(2 * piece) + 0.5f) * cellWidth;
    }

    static ListLayout Make(int32_t rows, float rowHeight, float spacing, float viewportHeight, int32_t numBuffer);

    // The content y of row d's centre.
    float RowY(int32_t d) const { return startY - static_cast<float>(d) * rowPitch; }

    // Which rows the pool shows at a vertical normalized position (1 top, 0 bottom): the
    // first row index bound and the slot that takes it; the slots after it take the rows
    // after it, wrapping round to slot 0.
    struct Binding {
        int32_t start = 0;
        int32_t first = 0;
    };
    Binding Bind(float normalizedY) const;
    // The row index slot s shows under a binding (may pass the last row: the slot is hidden).
    int32_t RowOfSlot(int32_t slot, Binding b) const {
        return slot >= b.first ? b.start + (slot - b.first) : b.start + (numItems - b.first) + slot;
    }
};
