#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>

#include "platform/app/ArtCrop.h"

namespace sawdust {
namespace {

// The level's wall in a 540 x 960 window: a portrait picture stretched sideways far past
// every edge.
constexpr ArtPlacement kWall{-930.0f, 2400.0f, -610.0f, 1710.0f, 1080.0f / 1920.0f};

ArtPlacement Moved(ArtPlacement p, float dx, float dy) {
    p.left += dx;
    p.top += dy;
    return p;
}

// Where the crop lands on screen: left, right, top, bottom.
struct Span {
    double left, right, top, bottom;
};

Span OnScreen(const ArtPlacement& p, const ArtCrop& c) {
    auto x = [&](int cell) { return p.left + p.width * ArtCrop::Edge(c.virtualWidth, cell) / c.virtualWidth; };
    auto y = [&](int cell) { return p.top + p.height * ArtCrop::Edge(c.virtualHeight, cell) / c.virtualHeight; };
    return {std::min(x(c.x0), x(c.x1)), std::max(x(c.x0), x(c.x1)), std::min(y(c.y0), y(c.y1)), std::max(y(c.y0), y(c.y1))};
}

TEST(ArtCrop, APictureFarLargerThanTheWindowIsCutToAboutTheWindowAtItsOwnDensityPerSide) {
    struct Case {
        const char* name;
        ArtPlacement place;
    };
    const Case cases[] = {
        {"upright", kWall},
        {"mirrored", ArtPlacement{kWall.left + kWall.width, -kWall.width, kWall.top, kWall.height, kWall.aspect}},
        {"upside down", ArtPlacement{kWall.left, kWall.width, kWall.top + kWall.height, -kWall.height, kWall.aspect}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ArtCrop> crop = ChooseArtCrop(c.place, 540, 960);
        ASSERT_TRUE(crop);
        // Stretched sideways: each side gets the bucket above its own size on screen.
        EXPECT_EQ(crop->virtualWidth, 3072);
        EXPECT_EQ(crop->virtualHeight, 2048);
        // It covers the window, and reaches past it by at most a grid step on each side.
        const Span s = OnScreen(c.place, *crop);
        const double stepX = kWall.width / ArtCrop::kGrid, stepY = kWall.height / ArtCrop::kGrid;
        EXPECT_LE(s.left, 0.0);
        EXPECT_LE(s.top, 0.0);
        EXPECT_GE(s.right, 540.0);
        EXPECT_GE(s.bottom, 960.0);
        EXPECT_GT(s.left, -stepX - 1.0);
        EXPECT_GT(s.top, -stepY - 1.0);
        EXPECT_LT(s.right, 540.0 + stepX + 1.0);
        EXPECT_LT(s.bottom, 960.0 + stepY + 1.0);
        EXPECT_EQ(crop->PixelWidth(), ArtCrop::Edge(3072, crop->x1) - ArtCrop::Edge(3072, crop->x0));
        EXPECT_LT(crop->PixelWidth() * crop->PixelHeight(), 1152 * 2048 / 2); // well under the whole picture
    }
    // Mirroring the picture mirrors the cells taken from it.
    const std::optional<ArtCrop> upright = ChooseArtCrop(cases[0].place, 540, 960);
    const std::optional<ArtCrop> mirrored = ChooseArtCrop(cases[1].place, 540, 960);
    ASSERT_TRUE(upright && mirrored);
    EXPECT_EQ(mirrored->x0, ArtCrop::kGrid - upright->x1);
    EXPECT_EQ(mirrored->x1, ArtCrop::kGrid - upright->x0);
    EXPECT_EQ(mirrored->y0, upright->y0);
}

TEST(ArtCrop, PicturesThatMostlyShowOrCostLittleWholeAreDrawnWhole) {
    struct Case {
        const char* name;
        ArtPlacement place;
        int windowWidth, windowHeight;
    };
    const Case cases[] = {
        {"inside the window", ArtPlacement{100, 200, 100, 200, 1.0f}, 540, 960},
        {"most of it shows", ArtPlacement{-30, 600, -20, 1000, 0.6f}, 540, 960},
        {"off the window", ArtPlacement{600, 2400, -610, 1710, 0.56f}, 540, 960},
        {"small whole", ArtPlacement{-150, 200, -150, 200, 1.0f}, 64, 64},
        {"thin whole", ArtPlacement{-900, 2000, 10, 20, 100.0f}, 540, 960},
        // Even the crop would be a texture larger than any kept.
        {"huge window", ArtPlacement{-11000, 30000, -11000, 30000, 1.0f}, 8192, 8192},
        {"no size", ArtPlacement{-900, 0, -600, 1710, 0.56f}, 540, 960},
        {"not a number", ArtPlacement{-900, std::numeric_limits<float>::infinity(), -600, 1710, 0.56f}, 540, 960},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ChooseArtCrop(c.place, c.windowWidth, c.windowHeight));
    }
    // A picture as large as the small one but with more to it is worth cutting.
    EXPECT_TRUE(ChooseArtCrop(ArtPlacement{-300, 400, -300, 400, 1.0f}, 64, 64));
}

TEST(ArtCrop, AStillWindowKeepsItsCropAndAMovingOneChangesItOnlyAtGridSteps) {
    const std::optional<ArtCrop> still = ChooseArtCrop(kWall, 540, 960);
    ASSERT_TRUE(still);
    // A pixel's move, a pixel more window and the picture a pixel larger: the same crop.
    EXPECT_EQ(ChooseArtCrop(Moved(kWall, 1.0f, -1.0f), 540, 960), still);
    EXPECT_EQ(ChooseArtCrop(kWall, 541, 961), still);
    ArtPlacement grown = kWall;
    grown.width += 1.0f;
    grown.height += 1.0f;
    EXPECT_EQ(ChooseArtCrop(grown, 540, 960), still);

    // Dragged across a grid step a pixel at a time, it changes a few times, not every pixel.
    int changes = 0;
    std::optional<ArtCrop> last = still;
    for (int dx = 1; dx <= 100; ++dx) {
        const std::optional<ArtCrop> now = ChooseArtCrop(Moved(kWall, static_cast<float>(dx), 0.0f), 540, 960);
        ASSERT_TRUE(now);
        if (!(*now == *last)) ++changes;
        last = now;
    }
    EXPECT_GE(changes, 1);
    EXPECT_LE(changes, 4);
}

} // namespace
} // namespace sawdust
