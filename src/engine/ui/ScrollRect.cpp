#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/World.h"
#include "engine/ui/Graphic.h"

namespace engine {

namespace {

float& Axis(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
float Axis(const Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
float Min(const Rect& r, int axis) { return axis == 0 ? r.x : r.y; }
float Extent(const Rect& r, int axis) { return axis == 0 ? r.w : r.h; }

// How far a finger's overshoot stretches the content: less and less the further it pulls.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0.0f) return 0.0f;
    const float k = 1.0f - 1.0f / ((std::fabs(overStretching) * 0.55f / viewSize) + 1.0f);
    return k * viewSize * (overStretching < 0.0f ? -1.0f : 1.0f);
}

constexpr float kSettleDistance = 0.05f; // design units: closer than this to the end is at the end
constexpr float kSettleSpeed = 1.0f;     // design units per second

} // namespace

RectTransform* ScrollRect::View() const { return viewport ? viewport : GetComponent<RectTransform>(); }

Rect ScrollRect::ViewBounds() const {
    const RectTransform* view = View();
    return view ? view->GetRect() : Rect{};
}

Rect ScrollRect::ContentBounds() const {
    const RectTransform* view = View();
    if (!content || !view) return {};
    // Through the nodes between the two, not through the canvas: a scale above the view (a
    // list growing in from nothing) must not change where the content stands in the view.
    content->ForceUpdate();
    Affine m;
    const Node* n = &content->GetNode();
    for (; n && n != &view->GetNode(); n = n->Parent()) m = n->LocalMatrix() * m;
    if (!n) m = view->CanvasMatrix().Inverse() * content->CanvasMatrix();
    const Rect r = content->LastRect();
    const Vec2 c[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.w, r.y}), m.Apply({r.x + r.w, r.y + r.h}),
                       m.Apply({r.x, r.y + r.h})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vec2& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    Rect b{x0, y0, x1 - x0, y1 - y0};
    // Content smaller than the view counts as view-sized, grown about its pivot, so a short
    // list rests where its pivot puts it (top-pivoted content sticks to the top).
    const Rect v = ViewBounds();
    for (int axis = 0; axis < 2; ++axis) {
        const float excess = Extent(v, axis) - Extent(b, axis);
        if (excess <= 0.0f) continue;
        const float p = Axis(content->pivot, axis);
        if (axis == 0) {
            b.x -= excess * p;
            b.w = v.w;
        } else {
            b.y -= excess * p;
            b.h = v.h;
        }
    }
    return b;
}

Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
    Vec2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    Rect c = ContentBounds();
    c.x += delta.x;
    c.y += delta.y;
    const Rect v = ViewBounds();
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? horizontal : vertical)) continue;
        const float minOffset = Min(v, axis) - Min(c, axis);
        const float maxOffset = (Min(v, axis) + Extent(v, axis)) - (Min(c, axis) + Extent(c, axis));
        if (minOffset < -0.001f) {
            Axis(offset, axis) = minOffset;
        } else if (maxOffset > 0.001f) {
            Axis(offset, axis) = maxOffset;
        }
    }
    return offset;
}

Vec2 ScrollRect::NormalizedPosition() const {
    const Rect c = ContentBounds();
    const Rect v = ViewBounds();
    Vec2 out;
    for (int axis = 0; axis < 2; ++axis) {
        const float hidden = Extent(c, axis) - Extent(v, axis);
        if (hidden <= 0.001f) {
            Axis(out, axis) = Min(v, axis) > Min(c, axis) + 0.001f ? 1.0f : 0.0f;
        } else {
            Axis(out, axis) = (Min(v, axis) - Min(c, axis)) / hidden;
        }
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(Vec2 position) {
    if (!content) return;
    const Rect c = ContentBounds();
    const Rect v = ViewBounds();
    Vec2 anchored = content->anchoredPosition;
    for (int axis = 0; axis < 2; ++axis) {
        const float hidden = Extent(c, axis) - Extent(v, axis);
        if (hidden <= 0.0f || !std::isfinite(Axis(position, axis))) continue;
        const float wantMin = Min(v, axis) - Axis(position, axis) * hidden;
        Axis(anchored, axis) += wantMin - Min(c, axis);
    }
    SetContentPosition(anchored);
}

void ScrollRect::SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({NormalizedPosition().x, y}); }
void ScrollRect::SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, NormalizedPosition().y}); }

void ScrollRect::SetContentPosition(Vec2 anchored) {
    if (!content) return;
    if (content->anchoredPosition == anchored) return;
    content->anchoredPosition = anchored;
    content->ForceUpdate();
    NotifyIfMoved();
}

void ScrollRect::NotifyIfMoved() {
    if (!content) return;
    const Vec2 now = content->anchoredPosition;
    if (m_HasPrev && now == m_PrevPosition) return;
    m_HasPrev = true;
    m_PrevPosition = now;
    onValueChanged.Invoke(NormalizedPosition());
}

void ScrollRect::Start() {
    RectTransform* view = View();
    if (view && !view->GetComponent<RectMask2D>()) view->GetNode().AddComponent<RectMask2D>();
    if (content) {
        m_HasPrev = true;
        m_PrevPosition = content->anchoredPosition;
    }
}

void ScrollRect::OnDisable() {
    m_Dragging = false;
    velocity = {};
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& data) {
    if (data.button != PointerButton::Left) return;
    velocity = {};
    if (content && !m_Dragging) {
        m_LastFramePosition = content->anchoredPosition;
        m_LastSampleTime = GetWorld().UnscaledTime();
    }
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    if (data.button != PointerButton::Left || !IsActiveAndEnabled() || !content || m_Dragging) return;
    const RectTransform* view = View();
    if (!view) return;
    m_Dragging = true;
    m_DragPointer = data.pointerId;
    // From the press, not from where the threshold was crossed: the content stays under the finger.
    m_PointerStart = view->CanvasToLocal(data.pressPosition);
    m_ContentStart = content->anchoredPosition;
    velocity = {};
}

void ScrollRect::OnDrag(PointerEventData& data) {
    if (!m_Dragging || data.pointerId != m_DragPointer || !content) return;
    const RectTransform* view = View();
    const Vec2 delta = view->CanvasToLocal(data.position) - m_PointerStart;
    Vec2 position = m_ContentStart + delta;
    if (!horizontal) position.x = content->anchoredPosition.x;
    if (!vertical) position.y = content->anchoredPosition.y;
    // Where the bounds would put it, then how far the finger may pull past them.
    const Vec2 offset = CalculateOffset(position - content->anchoredPosition);
    position += offset;
    if (movementType == MovementType::Elastic) {
        const Rect v = ViewBounds();
        if (offset.x != 0.0f) position.x -= RubberDelta(offset.x, v.w);
        if (offset.y != 0.0f) position.y -= RubberDelta(offset.y, v.h);
    }
    SetContentPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& data) {
    if (data.pointerId != m_DragPointer) return;
    m_Dragging = false;
    if (!inertia) velocity = {};
}

void ScrollRect::Update() {
    if (!content) return;
    const float dt = GetWorld().UnscaledDeltaTime();
    if (dt <= 0.0f) return;
    Vec2 position = content->anchoredPosition;
    if (m_Dragging) {
        // The finger's speed, smoothed over about a tenth of a second. Samples span the time
        // since the last one (the first since the press), so a steady drag reads the same
        // speed at any frame rate.
        const double now = GetWorld().UnscaledTime();
        const float span = static_cast<float>(now - m_LastSampleTime);
        if (inertia && span > 0.0f) {
            const Vec2 sample = (position - m_LastFramePosition) / span;
            velocity = Lerp(velocity, sample, 1.0f - std::exp(-10.0f * span));
        }
        m_LastFramePosition = position;
        m_LastSampleTime = now;
        NotifyIfMoved();
        return;
    }
    const Vec2 offset = CalculateOffset({});
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? horizontal : vertical)) {
            Axis(velocity, axis) = 0.0f;
            continue;
        }
        float& p = Axis(position, axis);
        float& v = Axis(velocity, axis);
        const float off = Axis(offset, axis);
        if (movementType == MovementType::Elastic && off != 0.0f && elasticity > 0.0f) {
            // A critically damped spring toward the end, solved exactly over dt.
            const float target = p + off;
            const float x0 = -off;
            const float w = 2.0f / elasticity;
            const float e = std::exp(-w * dt);
            const float x = (x0 + (v + w * x0) * dt) * e;
            v = (v - w * (v + w * x0) * dt) * e;
            p = target + x;
            if (std::fabs(x) < kSettleDistance && std::fabs(v) < kSettleSpeed * 10.0f) {
                p = target;
                v = 0.0f;
            }
        } else if (movementType == MovementType::Elastic && off != 0.0f) {
            p += off;
            v = 0.0f;
        } else if (inertia && v != 0.0f) {
            // v(t) = v0 r^t, integrated exactly: the same flick travels the same at any frame rate.
            const float r = std::clamp(decelerationRate, 0.0f, 0.9999f);
            if (r <= 0.0f) {
                v = 0.0f;
            } else {
                const float decay = std::pow(r, dt);
                p += v * (decay - 1.0f) / std::log(r);
                v *= decay;
            }
            if (std::fabs(v) < kSettleSpeed) v = 0.0f;
        } else {
            v = 0.0f;
        }
    }
    if (movementType == MovementType::Clamped) {
        const Vec2 clampOffset = CalculateOffset(position - content->anchoredPosition);
        position += clampOffset;
        if (clampOffset.x != 0.0f) velocity.x = 0.0f;
        if (clampOffset.y != 0.0f) velocity.y = 0.0f;
    }
    m_LastFramePosition = position;
    if (position != content->anchoredPosition) {
        SetContentPosition(position);
    } else {
        NotifyIfMoved();
    }
}

} // namespace engine
