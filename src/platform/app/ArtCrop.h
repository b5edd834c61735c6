#pragma once
#include <optional>

namespace sawdust {

// The largest whole-picture rasterization, on its longest side.
inline constexpr int kWholeArtMaxBucket = 2048;

// The size ladder of rasterized art: 16, 24, 32, 48, 64, 96, ... (steps a half-octave apart),
// the smallest at least `pixels`, at most `maxBucket`.
int ArtBucket(float pixels, int maxBucket);

// A picture far larger than the window, rasterized only where it shows: the grid cells
// [x0, x1) x [y0, y1) of the picture cut in kGrid x kGrid, at a density that would make the
// whole picture virtualWidth x virtualHeight pixels. Both snap (the cells outward, the density
// to the bucket ladder per side), so a window that holds still asks for the same crop every
// frame and one being resized for a new crop only now and then.
struct ArtCrop {
    static constexpr int kGrid = 32;
    int virtualWidth = 0;
    int virtualHeight = 0;
    int x0 = 0, y0 = 0, x1 = kGrid, y1 = kGrid;

    // The crop's own pixels; neighbouring crops at one density meet without a gap.
    int PixelWidth() const { return Edge(virtualWidth, x1) - Edge(virtualWidth, x0); }
    int PixelHeight() const { return Edge(virtualHeight, y1) - Edge(virtualHeight, y0); }
    static int Edge(int size, int cell) { return static_cast<int>((static_cast<long long>(size) * cell + kGrid / 2) / kGrid); }

    bool operator==(const ArtCrop& o) const {
        return virtualWidth == o.virtualWidth && virtualHeight == o.virtualHeight && x0 == o.x0 && y0 == o.y0 &&
               x1 == o.x1 && y1 == o.y1;
    }
    bool operator<(const ArtCrop& o) const {
        if (virtualWidth != o.virtualWidth) return virtualWidth < o.virtualWidth;
        if (virtualHeight != o.virtualHeight) return virtualHeight < o.virtualHeight;
        if (x0 != o.x0) return x0 < o.x0;
        if (y0 != o.y0) return y0 < o.y0;
        if (x1 != o.x1) return x1 < o.x1;
        return y1 < o.y1;
    }
};

// Where an upright picture lands in a window of `windowWidth` x `windowHeight` pixels (rows
// running down): its left edge at x = left, its right edge at x = left + width (negative when
// mirrored), its top edge at y = top and its bottom at y = top + height (negative when upside
// down). `aspect` is the picture's own width over its height.
struct ArtPlacement {
    float left = 0.0f, width = 0.0f, top = 0.0f, height = 0.0f;
    float aspect = 1.0f;
};

// The crop to draw instead of the whole picture, or none when the whole picture is the better
// choice: when most of it shows, when its whole rasterization is small anyway, or when even the
// crop would be too large a texture.
std::optional<ArtCrop> ChooseArtCrop(const ArtPlacement& placement, int windowWidth, int windowHeight);

} // namespace sawdust
