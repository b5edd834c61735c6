/*
 * Computes where a thumbnail's squares go: it measures the cells, picks one pitch that fits both
 * ways, then emits the block row by row and the outlying blueprint cells after it.
 */
#include "ui/Thumbnail.h"

#include <algorithm>
#include <set>
#include <utility>

std::vector<ThumbnailSquare> LayOutThumbnail(const LevelData& level, engine::Vec2 box, float gap) {
    std::set<std::pair<int32_t, int32_t>> blueprint;
    // Cells count from 1, and the floor of 1 keeps the divisions below valid for an empty level.
    int32_t minX = 1, minY = 1, maxX = std::max(level.Width, 1), maxY = std::max(level.Height, 1);
    for (GridPos p : level.ListPosBluePrintBlock) {
        blueprint.insert({p.x, p.y});
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    const float columns = static_cast<float>(maxX - minX + 1);
    const float rows = static_cast<float>(maxY - minY + 1);
    // A 5 by 4 level in a 100 by 100 box: pitch min(20, 25) = 20, side 20 * 0.88 = 17.6 at gap
    // 0.12, and cell (1, 1) is centred at (-40, -30).
    const float pitch = std::min(box.x / columns, box.y / rows);
    const float side = pitch * (1.0f - std::clamp(gap, 0.0f, 0.9f));
    const engine::Vec2 origin{-0.5f * pitch * columns, -0.5f * pitch * rows};

    std::vector<ThumbnailSquare> out;
    auto add = [&](int32_t x, int32_t y, bool inBlueprint) {
        out.push_back({{origin.x + (static_cast<float>(x - minX) + 0.5f) * pitch,
                        origin.y + (static_cast<float>(y - minY) + 0.5f) * pitch},
                       side, inBlueprint});
    };
    for (int32_t y = 1; y <= level.Height; ++y) {
        for (int32_t x = 1; x <= level.Width; ++x) add(x, y, blueprint.count({x, y}) != 0);
    }
    // A blueprint cell off the block still shows, so the shape reads whole.
    for (const auto& [x, y] : blueprint) {
        if (x < 1 || y < 1 || x > level.Width || y > level.Height) add(x, y, true);
    }
    return out;
}
