#pragma once
#include "engine/Math.h"
#include "engine/Scene.h"

namespace engine {

class Canvas;

// Layout of a screen element in design units of its canvas (origin bottom-left, y up):
// anchors (0..1 of the parent rect), pivot (0..1 of the own rect), anchored position (the
// pivot's offset from the anchor reference point) and sizeDelta (size beyond the anchors'
// span; the plain size when both anchors coincide).
//
// The rect drives its node's local position: the node sits at the pivot, in the parent's
// space whose origin is the parent's pivot. Both ways of moving an element work:
//  - writing anchoredPosition (or tweening it, Tweens::AnchorMove) moves the node;
//  - moving the node (Tweens::Move/LocalMove, SetLocalPosition) updates anchoredPosition.
// The two are reconciled whenever the rect is read or the UI lays out (every frame before
// input and drawing); if both changed since then, anchoredPosition wins.
// A parent without a RectTransform counts as an empty rect at its origin. The rect of a
// root canvas is the canvas itself (Canvas::Size()), bottom-left at the canvas origin.
class RectTransform : public Component {
public:
    RectTransform() { MarkKind(ComponentKind::kRectTransform); }
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.0f, 0.0f};
    Vec2 sizeDelta{100.0f, 100.0f};
    // How much of the UI system's text size a layout took back from this element's scale to
    // keep it in its room (1: none; 1 / UiScale: all). Its texts grow inside their boxes by
    // what was taken back, so a player's larger text still shows where the group cannot grow.
    float heldBack = 1.0f;

    // Own rect in local space: x, y = -pivot * size, w, h = size.
    Rect GetRect() const;
    Vec2 Size() const;
    // Axis-aligned bounds in canvas units, after the parents' layout and the nodes' position,
    // scale and rotation.
    Rect WorldRect() const;
    // Whether a point in canvas units lies inside the (possibly scaled or rotated) rect.
    bool Contains(Vec2 canvasPoint) const;

    enum class Axis : uint8_t { Horizontal, Vertical };
    // Sets sizeDelta so that the size along the axis is `size` with the current anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    void SetSize(Vec2 size); // both axes

    // Stretch to the parent (anchors 0..1, no inset).
    void StretchToParent();

    // Canvas units -> this rect's local space and back (its pivot at the origin).
    Vec2 CanvasToLocal(Vec2 canvasPoint) const;
    Vec2 LocalToCanvas(Vec2 localPoint) const;
    // This node's transform into canvas units.
    Affine CanvasMatrix() const;

    // The root canvas this element belongs to (null outside any canvas).
    Canvas* GetCanvas() const;

    // Reconciles the node position with the rect now (layout otherwise runs lazily).
    void ForceUpdate() const { Layout(); }

    // Internal, for the UI's top-down passes: lays out against a known parent rect, and the
    // rect as of the last layout.
    void LayoutIn(const Rect& parentRect) const;
    Rect LastRect() const { return {-pivot.x * m_Size.x, -pivot.y * m_Size.y, m_Size.x, m_Size.y}; }
    bool LastRectContains(Vec2 localPoint) const { return LastRect().Contains(localPoint); }

private:
    void Layout() const;
    void Place(Vec2 reference) const;

    mutable Vec2 m_Size{100.0f, 100.0f};
    mutable Vec2 m_AppliedAnchored{};
    mutable Vec2 m_AppliedLocal{};
    mutable Vec2 m_AppliedRef{};
    mutable bool m_Placed = false;
};

template <>
inline constexpr uint8_t kKindOf<RectTransform> = ComponentKind::kRectTransform;

} // namespace engine
