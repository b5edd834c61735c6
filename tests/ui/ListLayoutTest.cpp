#include <gtest/gtest.h>

#include <vector>

#include "ui/ListLayout.h"

namespace {

TEST(ListLayout, PoolCoversTheViewportPlusTheBuffer) {
    struct Case {
        int rows;
        int numVisible;
        int numItems;
    };
    // Viewport 1500, rows 300 + spacing 150: pitch 450, four visible, six pooled at most.
    for (const Case c : {Case{50, 4, 6}, Case{6, 4, 6}, Case{3, 4, 3}, Case{0, 4, 0}}) {
        const ListLayout l = ListLayout::Make(c.rows, 300.0f, 150.0f, 1500.0f, 2);
        EXPECT_FLOAT_EQ(l.rowPitch, 450.0f);
        EXPECT_EQ(l.numVisible, c.numVisible) << c.rows;
        EXPECT_EQ(l.numItems, c.numItems) << c.rows;
    }
}

TEST(ListLayout, RowZeroSitsAtTheTopAndTheContentStartsScrolledToTheTop) {
    const ListLayout l = ListLayout::Make(10, 300.0f, 150.0f, 1500.0f, 2);
    EXPECT_FLOAT_EQ(l.contentHeight, 4500.0f);
    EXPECT_FLOAT_EQ(l.RowY(0), 2250.0f - 150.0f - 1.0f);
    EXPECT_FLOAT_EQ(l.RowY(3), l.RowY(0) - 3 * 450.0f);
    EXPECT_FLOAT_EQ(l.topContentY, -1500.0f);
}

std::vector<int> Rows(const ListLayout& l, ListLayout::Binding b) {
    std::vector<int> out;
    for (int s = 0; s < l.numItems; ++s) out.push_back(l.RowOfSlot(s, b));
    return out;
}

TEST(ListLayout, SlotsTakeRowsFromTheFirstBoundAndWrapRound) {
    const ListLayout l = ListLayout::Make(17, 300.0f, 150.0f, 1500.0f, 2); // 13 rows of scroll
    const ListLayout::Binding top = l.Bind(1.0f);
    EXPECT_EQ(top.start, 0);
    EXPECT_EQ(Rows(l, top), (std::vector<int>{0, 1, 2, 3, 4, 5}));

    // t = ceil((1 - y) * 13) = 9: start 7, first 1; slot 0 takes the row after slot 5's.
    const ListLayout::Binding mid = l.Bind(1.0f - 8.5f / 13.0f);
    EXPECT_EQ(mid.start, 7);
    EXPECT_EQ(mid.first, 1);
    EXPECT_EQ(Rows(l, mid), (std::vector<int>{12, 7, 8, 9, 10, 11}));

    // At the bottom the pool ends on the last row.
    const ListLayout::Binding bottom = l.Bind(0.0f);
    EXPECT_EQ(bottom.start, 11);
    EXPECT_EQ(Rows(l, bottom), (std::vector<int>{12, 13, 14, 15, 16, 11}));

    // Every slot keeps the invariant d mod numItems = s.
    for (float y : {1.0f, 0.77f, 0.5f, 0.31f, 0.0f}) {
        const ListLayout::Binding b = l.Bind(y);
        for (int s = 0; s < l.numItems; ++s) EXPECT_EQ(l.RowOfSlot(s, b) % l.numItems, s) << y;
    }
}

TEST(ListLayout, AShortListNeverScrollsItsRowsAway) {
    const ListLayout l = ListLayout::Make(3, 300.0f, 150.0f, 1500.0f, 2);
    for (float y : {1.0f, 0.5f, 0.0f}) EXPECT_EQ(Rows(l, l.Bind(y)), (std::vector<int>{0, 1, 2})) << y;
}

TEST(ListLayout, SidewaysTheRowsHoldAsManyCellsAsFitBesideTheTitleOddCountsToo) {
    struct Case {
        bool landscape;
        float width;
        int cells;
    };
    // Cells 500 wide, 1000 kept for the title and the edges, two to six.
    for (const Case c : {Case{false, 3456.0f, 2}, Case{true, 1080.0f, 2}, Case{true, 1999.0f, 2}, Case{true, 2560.0f, 3},
                         Case{true, 2999.0f, 3}, Case{true, 3456.0f, 4}, Case{true, 3500.0f, 5}, Case{true, 4155.0f, 6},
                         Case{true, 8000.0f, 6}, Case{true, 0.0f, 2}}) {
        EXPECT_EQ(ListLayout::CellsPerRow(c.landscape, c.width, 500.0f, 1000.0f, 6), c.cells) << c.landscape << " " << c.width;
    }
}

// A row's pieces of two stand so that its cells are evenly spaced and centred, the last piece
// of an odd row holding its left cell at the row's end.
TEST(ListLayout, APiecesCellsLieEvenlyAcrossTheRow) {
    for (int cells = 1; cells <= 7; ++cells) {
        const int pieces = ListLayout::PiecesPerRow(cells);
        EXPECT_EQ(pieces, (cells + 1) / 2) << cells;
        std::vector<float> xs;
        for (int j = 0; j < pieces; ++j) {
            const float middle = ListLayout::PieceX(j, cells, 500.0f);
            xs.push_back(middle - 250.0f);
            if (2 * j + 1 < cells) xs.push_back(middle + 250.0f);
        }
        ASSERT_EQ(xs.size(), static_cast<size_t>(cells));
        for (int k = 0; k < cells; ++k) EXPECT_FLOAT_EQ(xs[static_cast<size_t>(k)], (k - (cells - 1) / 2.0f) * 500.0f) << cells << " " << k;
    }
}

} // namespace
