/*
 * Turns sizes and a scroll position into pool numbers, touching no UI object. Make fills the
 * layout and Bind reads it to pick the first row and its slot. CellsPerRow needs no layout at all.
 */
#include "ui/ListLayout.h"

#include <algorithm>
#include <cmath>

ListLayout ListLayout::Make(int32_t rows, float rowHeight, float spacing, float viewportHeight, int32_t numBuffer) {
    ListLayout l;
    l.num = std::max(rows, 0);
    l.numBuffer = std::max(numBuffer, 0);
    l.rowHeight = rowHeight;
    l.rowPitch = rowHeight + spacing;
    l.contentHeight = l.rowPitch * static_cast<float>(l.num);
    l.numVisible = l.rowPitch > 0.0f ? static_cast<int32_t>(std::ceil(viewportHeight / l.rowPitch)) : 0;
    // Row 0 at the top of the content, one unit below its top edge.
    l.startY = l.contentHeight * 0.5f - rowHeight * 0.5f - 1.0f;
    l.numItems = std::min(l.num, l.numVisible + l.numBuffer);
    // The content's top edge meets the viewport's.
    l.topContentY = -(l.contentHeight - viewportHeight) * 0.5f;
    return l;
}

ListLayout::Binding ListLayout::Bind(float normalizedY) const {
    Binding b;
    // An empty pool would make the modulo below divide by zero.
    if (numItems <= 0) return b;
    // With 20 rows, 4 visible, a buffer of 2 and 6 pooled, position 0.25 gives ceil(0.75 x 16) =
    // 12, so start is 10 and first is 4: slots 4 and 5 show rows 10 and 11, slots 0 to 3 rows 12
    // to 15.
    const double t = std::ceil((1.0 - static_cast<double>(normalizedY)) * static_cast<double>(num - numVisible));
    b.start = std::max(0, static_cast<int32_t>(t) - numBuffer);
    b.first = b.start % numItems;
    return b;
}

int32_t ListLayout::CellsPerRow(bool landscape, float parentWidth, float cellWidth, float reserve, int32_t maxCells) {
    if (!landscape || cellWidth <= 0.0f) return 2;
    const float room = parentWidth - reserve;
    const int32_t fit = room > 0.0f ? static_cast<int32_t>(room / cellWidth) : 0;
    return std::clamp(fit, 2, std::max(maxCells, 2));
}
