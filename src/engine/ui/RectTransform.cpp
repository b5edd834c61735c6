/*
 * Works out where a UI element sits and how large it is, and keeps that in step with its node's
 * local position. Public reads go through Layout, which lays out the chain of parents first, then
 * LayoutIn turns the parent's rect into a size and a reference point, and Place settles node
 * against anchoredPosition. The results are cached in mutable members, so LastRect is current only
 * after a layout has run. A root canvas takes its size and place from Canvas instead of its
 * anchors.
 */
#include "engine/ui/RectTransform.h"

#include "engine/ui/Canvas.h"

namespace engine {

namespace {
Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }

// Transforms all four corners, since under rotation any of them can be the extreme one.
Rect Bounds(const Affine& m, const Rect& r) {
    const Vec2 c[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.w, r.y}), m.Apply({r.x + r.w, r.y + r.h}),
                       m.Apply({r.x, r.y + r.h})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vec2& p : c) {
        x0 = std::fmin(x0, p.x);
        x1 = std::fmax(x1, p.x);
        y0 = std::fmin(y0, p.y);
        y1 = std::fmax(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Canvas* RootCanvasOn(const Node& node) {
    Canvas* c = node.GetComponent<Canvas>();
    return c && c->IsRoot() ? c : nullptr;
}
} // namespace

void RectTransform::Layout() const {
    const Node& node = GetNode();
    if (Canvas* canvas = RootCanvasOn(node)) {
        // A root canvas is the canvas: its rect is the window's safe area in design units.
        m_Size = canvas->Size();
        const Vec2 at = canvas->Origin() + Mul(pivot, m_Size);
        const Vec3 lp = node.LocalPosition();
        if (lp.XY() != at) GetNode().SetLocalPosition({at.x, at.y, lp.z});
        return;
    }
    Rect parentRect{};
    if (const Node* parent = node.Parent()) {
        if (const RectTransform* prt = parent->GetComponent<RectTransform>()) {
            // Recursion climbs until a root canvas or a parent without a RectTransform, so
            // ancestors are current before their rect is used.
            prt->Layout();
            parentRect = prt->LastRect();
        }
    }
    LayoutIn(parentRect);
}

// pr is in the parent's local space, whose origin is the parent's pivot. With pr.x = -100, pr.w =
// 200, anchors 0.25 to 0.75 and sizeDelta 10, lo is -50, hi is 50 and the width is 110.
void RectTransform::LayoutIn(const Rect& pr) const {
    if (RootCanvasOn(GetNode())) {
        Layout();
        return;
    }
    const Vec2 lo{pr.x + anchorMin.x * pr.w, pr.y + anchorMin.y * pr.h};
    const Vec2 hi{pr.x + anchorMax.x * pr.w, pr.y + anchorMax.y * pr.h};
    m_Size = (hi - lo) + sizeDelta;
    Place(lo + Mul(hi - lo, pivot));
}

void RectTransform::Place(Vec2 reference) const {
    Node& node = GetNode();
    const Vec3 lp = node.LocalPosition();
    auto* self = const_cast<RectTransform*>(this);
    // Exact comparison with the values stored last time tells which side was changed. If nothing
    // changed, neither branch runs.
    if (!m_Placed || anchoredPosition != m_AppliedAnchored || (lp.XY() == m_AppliedLocal && reference != m_AppliedRef)) {
        // The rect moved (or its parent did): the node follows.
        const Vec2 at = reference + anchoredPosition;
        node.SetLocalPosition({at.x, at.y, lp.z});
    } else if (lp.XY() != m_AppliedLocal) {
        // The node was moved directly (a tween): the rect follows.
        self->anchoredPosition = lp.XY() - reference;
    }
    m_Placed = true;
    m_AppliedAnchored = anchoredPosition;
    m_AppliedLocal = node.LocalPosition().XY();
    m_AppliedRef = reference;
}

Rect RectTransform::GetRect() const {
    Layout();
    return LastRect();
}

Vec2 RectTransform::Size() const {
    Layout();
    return m_Size;
}

// Keeps climbing after a hit, so the outermost canvas wins over nested ones.
Canvas* RectTransform::GetCanvas() const {
    Canvas* found = nullptr;
    for (const Node* n = &GetNode(); n; n = n->Parent()) {
        if (Canvas* c = n->GetComponent<Canvas>()) found = c;
    }
    return found;
}

Affine RectTransform::CanvasMatrix() const {
    Layout();
    Affine m = GetNode().WorldMatrix();
    if (Canvas* canvas = GetCanvas()) {
        // Takes out what lies above the canvas node but keeps the canvas's own local transform.
        if (const Node* above = canvas->GetNode().Parent()) m = above->WorldMatrix().Inverse() * m;
    }
    return m;
}

Rect RectTransform::WorldRect() const {
    const Affine m = CanvasMatrix();
    return Bounds(m, LastRect());
}

// The argument is evaluated first and lays out, so the cached size is current for the test.
bool RectTransform::Contains(Vec2 canvasPoint) const { return LastRectContains(CanvasToLocal(canvasPoint)); }

Vec2 RectTransform::CanvasToLocal(Vec2 canvasPoint) const { return CanvasMatrix().Inverse().Apply(canvasPoint); }

Vec2 RectTransform::LocalToCanvas(Vec2 localPoint) const { return CanvasMatrix().Apply(localPoint); }

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    // Size() lays out first. From size 110 with sizeDelta 10, asking for 150 gives sizeDelta 50.
    const Vec2 current = Size();
    if (axis == Axis::Horizontal) {
        sizeDelta.x += size - current.x;
    } else {
        sizeDelta.y += size - current.y;
    }
    Layout();
}

void RectTransform::SetSize(Vec2 size) {
    SetSizeWithCurrentAnchors(Axis::Horizontal, size.x);
    SetSizeWithCurrentAnchors(Axis::Vertical, size.y);
}

void RectTransform::StretchToParent() {
    anchorMin = {0.0f, 0.0f};
    anchorMax = {1.0f, 1.0f};
    sizeDelta = {0.0f, 0.0f};
    anchoredPosition = {0.0f, 0.0f};
}

} // namespace engine
