/*
 * Turns graphics into pixel-space draw items and settles their final colour and hit area. A Draw
 * override passes its transform to Add, which drops what cannot be seen and otherwise returns an
 * item to fill in.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>

#include "engine/ui/Selectable.h"

namespace engine {

DrawItem* UiDrawContext::Add(DrawItem::Kind kind, const Affine& m) const {
    const Vec2 c[4] = {m.Apply({0, 0}), m.Apply({1, 0}), m.Apply({1, 1}), m.Apply({0, 1})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vec2& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    // Off the window or outside the viewport: nothing to draw (long lists stay cheap).
    if (x1 < 0.0f || y1 < 0.0f || x0 > list->pixelSize.x || y0 > list->pixelSize.y) return nullptr;
    // Merely touching the clip edge counts as outside. A partly covered item is kept whole and
    // carries clipRect along for the cut.
    if (clip && (x1 <= clipRect.x || y1 <= clipRect.y || x0 >= clipRect.x + clipRect.w || y0 >= clipRect.y + clipRect.h)) {
        return nullptr;
    }
    DrawItem& item = list->items.emplace_back();
    item.kind = kind;
    item.space = DrawSpace::Pixels;
    item.layer = layer;
    // Read after emplace_back, so the first item in the list gets 1.
    item.sequence = static_cast<uint32_t>(list->items.size());
    item.transform = m;
    item.clip = clip;
    item.clipRect = clipRect;
    return &item;
}

RectTransform* Graphic::GetRectTransform() const { return GetComponent<RectTransform>(); }

Color Graphic::DrawColor(const UiDrawContext& ctx) const {
    Color c = color;
    const Selectable* owner = m_Owner.Get();
    // The owner must still target this graphic; a control that has switched to another one no
    // longer tints it.
    if (owner && owner->TargetGraphic() == this) c = c * owner->StateTint(ctx.interactable);
    c.a *= ctx.alpha;
    return c;
}

bool Graphic::HitTest(Vec2 localPoint) const {
    const RectTransform* rt = GetRectTransform();
    return rt && rt->LastRectContains(localPoint);
}

void Graphic::Awake() {
    if (!GetComponent<RectTransform>()) GetNode().AddComponent<RectTransform>();
}

} // namespace engine
