#include "platform/app/ArtCrop.h"

#include <algorithm>
#include <cmath>

namespace sawdust {

namespace {

constexpr int kMinBucket = 16;
// A crop stays about window-sized however large the whole picture would be: the density may
// go well past what a whole rasterization could afford.
constexpr int kMaxCropBucket = 32768;
constexpr int kMaxCropSide = 8192;
// Below this a whole rasterization costs little, and one texture serves every frame.
constexpr double kSmallTexels = 256.0 * 256.0;
// Filtering at the window's edge reads the texel beyond it.
constexpr double kPadPixels = 1.0;

int Cell(double fraction, bool up) {
    const double cells = fraction * ArtCrop::kGrid;
    const double snapped = up ? std::ceil(cells) : std::floor(cells);
    return static_cast<int>(std::clamp(snapped, 0.0, static_cast<double>(ArtCrop::kGrid)));
}

} // namespace

int ArtBucket(float pixels, int maxBucket) {
    int bucket = kMinBucket;
    while (bucket < maxBucket) {
        if (pixels <= static_cast<float>(bucket)) return bucket;
        const int half = bucket + bucket / 2;
        if (pixels <= static_cast<float>(half)) return std::min(half, maxBucket);
        bucket *= 2;
    }
    return maxBucket;
}

std::optional<ArtCrop> ChooseArtCrop(const ArtPlacement& p, int windowWidth, int windowHeight) {
    if (!std::isfinite(p.left) || !std::isfinite(p.width) || !std::isfinite(p.top) || !std::isfinite(p.height) ||
        !(p.aspect > 0.0f) || !std::isfinite(p.aspect)) {
        return std::nullopt;
    }
    const double w = std::fabs(static_cast<double>(p.width)), h = std::fabs(static_cast<double>(p.height));
    if (w < 1.0 || h < 1.0 || windowWidth <= 0 || windowHeight <= 0) return std::nullopt;
    const double left = std::min<double>(p.left, p.left + p.width), right = left + w;
    const double top = std::min<double>(p.top, p.top + p.height), bottom = top + h;
    const double vx0 = std::max(left, 0.0), vx1 = std::min(right, static_cast<double>(windowWidth));
    const double vy0 = std::max(top, 0.0), vy1 = std::min(bottom, static_cast<double>(windowHeight));
    if (vx1 <= vx0 || vy1 <= vy0) return std::nullopt;
    if ((vx1 - vx0) * (vy1 - vy0) >= 0.5 * w * h) return std::nullopt;
    // The whole picture as the cache would rasterize it: its longest side on screen, its own shape.
    const double longest = ArtBucket(static_cast<float>(std::max(w, h)), kWholeArtMaxBucket);
    const double shortShare = std::min<double>(p.aspect, 1.0 / p.aspect);
    if (longest * longest * shortShare <= kSmallTexels) return std::nullopt;

    // The visible part as fractions of the picture from its left and top edges.
    double u0 = (vx0 - kPadPixels - p.left) / p.width, u1 = (vx1 + kPadPixels - p.left) / p.width;
    double v0 = (vy0 - kPadPixels - p.top) / p.height, v1 = (vy1 + kPadPixels - p.top) / p.height;
    if (u0 > u1) std::swap(u0, u1);
    if (v0 > v1) std::swap(v0, v1);
    ArtCrop crop;
    crop.x0 = Cell(u0, false);
    crop.x1 = Cell(u1, true);
    crop.y0 = Cell(v0, false);
    crop.y1 = Cell(v1, true);
    if (crop.x1 <= crop.x0 || crop.y1 <= crop.y0) return std::nullopt;
    crop.virtualWidth = ArtBucket(static_cast<float>(w), kMaxCropBucket);
    crop.virtualHeight = ArtBucket(static_cast<float>(h), kMaxCropBucket);
    const int pw = crop.PixelWidth(), ph = crop.PixelHeight();
    if (pw < 1 || ph < 1 || pw > kMaxCropSide || ph > kMaxCropSide) return std::nullopt;
    return crop;
}

} // namespace sawdust
