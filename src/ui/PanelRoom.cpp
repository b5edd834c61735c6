#include "ui/PanelRoom.h"

#include <algorithm>
#include <cmath>

#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "ui/AdOverlay.h"
#include "ui/UIBehavior.h"

using engine::Rect;
using engine::Vec2;
using engine::Vec3;

namespace {

// How far to move a span [lo, lo + len] so that it lies in [roomLo, roomLo + roomLen].
float Into(float lo, float len, float roomLo, float roomLen) {
    if (lo < roomLo) return roomLo - lo;
    if (lo + len > roomLo + roomLen) return roomLo + roomLen - (lo + len);
    return 0.0f;
}

Rect Union(const Rect& a, const Rect& b) {
    const float x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return {x, y, std::max(a.x + a.w, b.x + b.w) - x, std::max(a.y + a.h, b.y + b.h) - y};
}

} // namespace

PanelRoom::Fit PanelRoom::FitInto(const Rect& box, Vec2 pivot, const Rect& room) {
    Fit fit;
    if (box.w <= 0.0f || box.h <= 0.0f || room.w <= 0.0f || room.h <= 0.0f) return fit;
    fit.scale = std::min({1.0f, room.w / box.w, room.h / box.h});
    const Rect scaled{pivot.x + (box.x - pivot.x) * fit.scale, pivot.y + (box.y - pivot.y) * fit.scale, box.w * fit.scale,
                      box.h * fit.scale};
    fit.shift = {Into(scaled.x, scaled.w, room.x, room.w), Into(scaled.y, scaled.h, room.y, room.h)};
    return fit;
}

PanelRoom& PanelRoom::On(engine::Node& panel, const UIBehavior& screen) {
    PanelRoom* room = panel.GetComponent<PanelRoom>();
    if (!room) {
        room = panel.AddComponent<PanelRoom>();
        if (const auto* rect = panel.GetComponent<engine::RectTransform>()) room->m_Authored = rect->anchoredPosition;
    }
    room->m_Screen = &screen;
    return *room;
}

bool PanelRoom::Measure(Fit& out, Vec2& parentScale) const {
    const engine::Node& node = GetNode();
    const auto* rect = node.GetComponent<engine::RectTransform>();
    const engine::Node* parentNode = node.Parent();
    const auto* parent = parentNode ? parentNode->GetComponent<engine::RectTransform>() : nullptr;
    const engine::Canvas* canvas = rect ? rect->GetCanvas() : nullptr;
    if (!rect || !parent || !canvas) return false;
    rect->ForceUpdate();
    // The panel and what stands on it, in its own space (unscaled, its pivot at the origin).
    Rect box = rect->LastRect();
    for (const engine::Node* child : node.Children()) {
        if (!child->ActiveSelf()) continue;
        if (const auto* r = child->GetComponent<engine::RectTransform>()) {
            r->ForceUpdate();
            const Rect own = r->LastRect();
            const Vec3 at = child->LocalPosition();
            box = Union(box, {at.x + own.x, at.y + own.y, own.w, own.h});
        }
    }
    // Where the panel's pivot stands when it is in its authored place, in window pixels.
    const engine::Affine m = parent->CanvasMatrix();
    parentScale = {std::hypot(m.a, m.b), std::hypot(m.c, m.d)};
    if (parentScale.x <= 0.0f || parentScale.y <= 0.0f) return false;
    const Vec3 local = node.LocalPosition();
    const Vec2 moved = rect->anchoredPosition - m_Authored;
    const float s = canvas->ScaleFactor();
    const Vec2 pivot = m.Apply({local.x - moved.x, local.y - moved.y}) * s;
    const Vec2 k{parentScale.x * std::fabs(m_Rest.x) * s, parentScale.y * std::fabs(m_Rest.y) * s};
    const Rect drawn{pivot.x + box.x * k.x, pivot.y + box.y * k.y, box.w * k.x, box.h * k.y};

    // The room: the safe area, less the band the banner holds along its edge.
    const engine::UiSystem& ui = engine::UiSystem::Of(GetWorld());
    Rect room = ui.SafeRect();
    if (AdOverlays::HasInstance()) {
        const pfb_AdBanner* banner = AdOverlays::Instance()->pfb_AdBanner;
        const engine::Node* strip = banner && banner->IsVisible() ? banner->strip : nullptr;
        const auto* stripRect = strip && strip->ActiveInHierarchy() ? strip->GetComponent<engine::RectTransform>() : nullptr;
        const engine::Canvas* stripCanvas = stripRect ? stripRect->GetCanvas() : nullptr;
        if (stripRect && stripCanvas) {
            const Rect b = stripRect->WorldRect();
            const float bs = stripCanvas->ScaleFactor();
            const float bottom = b.y * bs, top = (b.y + b.h) * bs;
            if (b.h > 0.0f && (bottom + top) * 0.5f < room.y + room.h * 0.5f) {
                const float cut = std::clamp(top, room.y, room.y + room.h);
                room = {room.x, cut, room.w, room.y + room.h - cut};
            } else if (b.h > 0.0f) {
                room.h = std::clamp(bottom, room.y, room.y + room.h) - room.y;
            }
        }
    }
    // No margin: on a phone held sideways the panel needs every point to keep its buttons a
    // finger's size.
    out = FitInto(drawn, pivot, room);
    // The shift in canvas units; Apply turns it into the parent's.
    out.shift = {out.shift.x / s, out.shift.y / s};
    return true;
}

void PanelRoom::Apply(const Fit& fit, Vec2 parentScale, bool rescale) {
    auto* rect = GetNode().GetComponent<engine::RectTransform>();
    if (!rect) return;
    rect->anchoredPosition = {m_Authored.x + fit.shift.x / parentScale.x, m_Authored.y + fit.shift.y / parentScale.y};
    // A panel at rest takes the new scale at once; one growing or shrinking keeps its tween.
    const Vec3 now = GetNode().LocalScale();
    const Vec3 was{m_Rest.x * m_Fit.scale, m_Rest.y * m_Fit.scale, m_Rest.z * m_Fit.scale};
    if (rescale && std::fabs(now.x - was.x) < 1e-4f && std::fabs(now.y - was.y) < 1e-4f) {
        GetNode().SetLocalScale({m_Rest.x * fit.scale, m_Rest.y * fit.scale, m_Rest.z * fit.scale});
    }
    m_Fit = fit;
    // Its texts make up, inside their boxes, what the room took back (never past the text size).
    rect->heldBack = fit.scale;
}

Vec3 PanelRoom::Grow(Vec3 rest) {
    m_Rest = rest;
    Fit fit;
    Vec2 parentScale;
    if (Measure(fit, parentScale)) Apply(fit, parentScale, false);
    return {rest.x * m_Fit.scale, rest.y * m_Fit.scale, rest.z * m_Fit.scale};
}

void PanelRoom::Update() {
    if (!m_Screen || !m_Screen->IsVisible()) return;
    Fit fit;
    Vec2 parentScale;
    if (!Measure(fit, parentScale)) return;
    // Within a hair of the fit in place: nothing moved.
    if (std::fabs(fit.scale - m_Fit.scale) < 1e-4f && std::fabs(fit.shift.x - m_Fit.shift.x) < 0.05f &&
        std::fabs(fit.shift.y - m_Fit.shift.y) < 0.05f) {
        return;
    }
    Apply(fit, parentScale, true);
}
