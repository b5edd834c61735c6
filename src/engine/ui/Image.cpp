/*
 * Queues one draw item for a UI image: a sprite, a nine-slice or a plain block. Draw reads the
 * rect as of the last layout and does not lay out again, so layout has to run first. Slices are
 * handed over as fractions, not lengths.
 */
#include "engine/ui/Image.h"

#include <algorithm>

namespace engine {

void Image::SetNativeSize() {
    RectTransform* rt = GetRectTransform();
    if (!rt || !sprite) return;
    rt->SetSize(sprite->size);
}

void Image::Draw(const UiDrawContext& ctx) const {
    const RectTransform* rt = GetRectTransform();
    if (!rt) return;
    const Color c = DrawColor(ctx);
    if (c.a <= 0.0f) return;
    Rect r = rt->LastRect();
    if (r.w <= 0.0f || r.h <= 0.0f) return;
    // Sliced with no border draws as a simple sprite. This test also guarantees a sprite for the
    // slice code below.
    const bool sliced = type == Type::Sliced && sprite && (border[0] + border[1] + border[2] + border[3]) > 0.0f;
    if (preserveAspect && sprite && !sliced && sprite->size.x > 0.0f && sprite->size.y > 0.0f) {
        // Largest box of the sprite's shape inside the rect, placed by the rect's pivot.
        const float aspect = sprite->size.x / sprite->size.y;
        // A 200x100 rect is wider than a square sprite (2 > 1), so the box is 100x100; a pivot of
        // 0.5 then shifts it right by 50.
        const Vec2 fit = r.w / r.h > aspect ? Vec2{r.h * aspect, r.h} : Vec2{r.w, r.w / aspect};
        const Vec2 p = rt->pivot;
        r = {r.x + (r.w - fit.x) * p.x, r.y + (r.h - fit.y) * p.y, fit.x, fit.y};
    }
    const Affine unit{r.w, 0, 0, r.h, r.x, r.y};
    DrawItem* item = ctx.Add(sprite ? DrawItem::Kind::Sprite : DrawItem::Kind::Rect, ctx.toPixels * unit);
    if (!item) return;
    item->color = c;
    item->sprite = sprite;
    if (!sliced) return;
    item->sliced = true;
    const float native[4] = {sprite->size.x, sprite->size.y, sprite->size.x, sprite->size.y};
    const float extent[4] = {r.w, r.h, r.w, r.h};
    for (int i = 0; i < 4; ++i) {
        const float b = std::max(border[i], 0.0f);
        item->sliceSource[i] = native[i] > 0.0f ? std::min(b / native[i], 1.0f) : 0.0f;
        // A border of 16 on a 64 wide sprite is 0.25 of the source but 0.05 of a 320 wide rect.
        item->sliceTarget[i] = b / extent[i];
    }
    // A rect narrower than its two borders shrinks them alike rather than overlapping.
    for (int axis = 0; axis < 2; ++axis) {
        const float sum = item->sliceTarget[axis] + item->sliceTarget[axis + 2];
        // Two borders of 60 on a width of 100 give 0.6 + 0.6 = 1.2, scaled to 0.5 each.
        if (sum > 1.0f) {
            item->sliceTarget[axis] /= sum;
            item->sliceTarget[axis + 2] /= sum;
        }
        const float src = item->sliceSource[axis] + item->sliceSource[axis + 2];
        if (src > 1.0f) {
            item->sliceSource[axis] /= src;
            item->sliceSource[axis + 2] /= src;
        }
    }
}

} // namespace engine
