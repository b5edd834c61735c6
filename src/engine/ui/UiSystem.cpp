/*
 * Lays out, draws and hit-tests the node trees under the root canvases, and turns mouse and touch
 * input into handler calls on the nodes. Drawing and hit testing walk the same tree in opposite
 * orders, so what is drawn last is hit first, and both lay out each node they visit before using
 * its rect. The state of a pointer lives in m_Pointers from frame to frame, and each input step
 * raycasts, then updates hover, press, drag and release in that order. Setters that alter the
 * usable screen bump m_ScreenGeneration only on a real change.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextMetrics.h"

namespace engine {

// A null graphic means that nothing was hit.
struct UiSystem::Hit {
    Graphic* graphic = nullptr;
};

// What one mouse or finger is doing between frames. Nodes are kept as Ref and read back through
// Get, because a handler may destroy any of them before the next event.
struct UiSystem::Pointer {
    int id = -1;
    bool held = false;
    bool seen = false; // has a known position
    Vec2 screen;
    PointerEventData data;
    Ref<Node> press;
    Ref<Node> rawPress;
    Ref<Node> drag;
    Ref<Node> enter;
    Ref<Node> lastPress;
    // Set at each press, not at the click. The start value lies far enough back that a first press
    // cannot pass for a repeat.
    double lastClickTime = -1e9;
    Ref<Graphic> hit;
};

namespace {

// Calls f on every enabled component of the node that implements H; whether there was one.
template <class H, class F>
bool ExecuteOn(Node* node, F&& f) {
    if (!node || !node->IsAlive() || !node->ActiveInHierarchy()) return false;
    bool any = false;
    const auto& comps = node->Components();
    // Goes by index and rereads the size on each pass, so a handler that adds a component to this
    // list does not leave a dangling iterator.
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (!c->IsAlive() || !c->Enabled()) continue;
        if (H* h = dynamic_cast<H*>(c)) {
            // Having the handler is what counts, whatever it does when called: the press loop in
            // ProcessPointer stops bubbling on this result.
            any = true;
            f(*h);
        }
    }
    return any;
}

// The test of ExecuteOn without the call, so that HandlerOf can look for a receiver before any
// event is sent.
template <class H>
bool Implements(const Node* node) {
    for (const auto& c : node->Components()) {
        if (c->IsAlive() && c->Enabled() && dynamic_cast<const H*>(c.get())) return true;
    }
    return false;
}

// The first node from here up that handles H.
template <class H>
Node* HandlerOf(Node* node) {
    for (Node* n = node; n && n->IsAlive(); n = n->Parent()) {
        if (Implements<H>(n)) return n;
    }
    return nullptr;
}

const RectTransform* RectOf(const Node& n) { return n.GetComponent<RectTransform>(); }

// All four corners are needed, since a rotation can make any of them the extreme one. The box then
// exceeds the shape: a 10 x 10 square turned by 45 degrees gives a box about 14.1 wide.
Rect PixelBounds(const Affine& m, const Rect& r) {
    const Vec2 c[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.w, r.y}), m.Apply({r.x + r.w, r.y + r.h}),
                       m.Apply({r.x, r.y + r.h})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vec2& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    // Rects that do not overlap give size 0 instead of a negative one: spans 0..10 and 20..30 give
    // x0 = 20, x1 = 10 and a width of max(0, -10) = 0.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The defaults are neutral: a tree starts from them, and ignoreParentGroups returns to them.
struct GroupState {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocks = true;
};

// Takes the parent's state by value and returns the node's own, so siblings do not affect each
// other. Alphas multiply (0.5 inside 0.5 gives 0.25), while one group that turns a flag off turns
// it off for everything below.
GroupState ApplyGroups(const Node& node, GroupState s) {
    for (const auto& c : node.Components()) {
        if (!c->IsKind(ComponentKind::kCanvasGroup)) continue;
        auto* g = static_cast<const CanvasGroup*>(c.get());
        if (!g->IsAlive() || !g->Enabled()) continue;
        // Drops all that was gathered so far, including from earlier groups on this same node,
        // before this group's own values are applied.
        if (g->ignoreParentGroups) s = GroupState{};
        s.alpha *= g->alpha;
        s.interactable = s.interactable && g->interactable;
        s.blocks = s.blocks && g->blocksRaycasts;
    }
    return s;
}

bool HasMask(const Node& node) {
    for (const auto& c : node.Components()) {
        if (c->IsAlive() && c->Enabled() && c->IsKind(ComponentKind::kRectMask)) return true;
    }
    return false;
}

// The canvas's own frame: design units scaled to pixels, bottom-left at the window's.
Affine CanvasToPixels(const Canvas& canvas) {
    const float s = canvas.ScaleFactor();
    return Affine{s, 0, 0, s, 0, 0};
}

// Lays a node out against its parent and returns its local -> pixel transform.
Affine Enter(const Node& node, const Affine& parentToPixels, const Rect& parentRect, bool root) {
    // Layout runs before LocalMatrix is read, so that the matrix matches the rect. A root has no
    // parent rect to fit into, which is why its callers pass an empty one.
    if (const RectTransform* rt = RectOf(node)) {
        if (root) {
            rt->ForceUpdate();
        } else {
            rt->LayoutIn(parentRect);
        }
    }
    return parentToPixels * node.LocalMatrix();
}

// Draws the node's own graphics before its children, so children cover their parent and later
// siblings cover earlier ones. The context is shared by the whole walk, so each node sets its
// matrix and group values before drawing.
void DrawTree(const Node& node, const Affine& parentToPixels, const Rect& parentRect, GroupState groups,
              UiDrawContext& ctx, bool root) {
    if (!node.ActiveSelf() || !node.IsAlive()) return;
    const Affine m = Enter(node, parentToPixels, parentRect, root);
    groups = ApplyGroups(node, groups);
    if (groups.alpha <= 0.0f) return; // a hidden screen draws nothing below
    const RectTransform* rt = RectOf(node);
    const Rect rect = rt ? rt->LastRect() : Rect{};
    // Saved because a mask applies only to this node and those below; without the restore at the
    // end it would clip the following siblings too.
    const bool oldClip = ctx.clip;
    const Rect oldClipRect = ctx.clipRect;
    if (rt && HasMask(node)) {
        const Rect mask = PixelBounds(m, rect);
        // A nested mask can only narrow the clip it inherits.
        ctx.clipRect = ctx.clip ? Intersect(ctx.clipRect, mask) : mask;
        ctx.clip = true;
    }
    ctx.toPixels = m;
    ctx.alpha = groups.alpha;
    ctx.interactable = groups.interactable;
    for (const auto& c : node.Components()) {
        if (!c->IsAlive() || !c->Enabled()) continue;
        if (c->IsKind(ComponentKind::kGraphic)) static_cast<const Graphic*>(c.get())->Draw(ctx);
    }
    for (const Node* child : node.Children()) DrawTree(*child, m, rect, groups, ctx, false);
    ctx.clip = oldClip;
    ctx.clipRect = oldClipRect;
}

// Mirrors DrawTree backwards: last child first, children before the node itself, last component
// first. The group alpha plays no part here; only blocksRaycasts takes a group out of hit testing.
Graphic* HitTree(Node& node, const Affine& parentToPixels, const Rect& parentRect, GroupState groups, Vec2 point,
                 bool root) {
    if (!node.ActiveSelf() || !node.IsAlive()) return nullptr;
    const Affine m = Enter(node, parentToPixels, parentRect, root);
    groups = ApplyGroups(node, groups);
    const RectTransform* rt = RectOf(node);
    const Rect rect = rt ? rt->LastRect() : Rect{};
    const Vec2 local = m.Inverse().Apply(point);
    // Outside a mask nothing below can be hit: clipped content does not catch taps.
    if (rt && HasMask(node) && !rect.Contains(local)) return nullptr;
    const auto& children = node.Children();
    // The index is tested before it is decremented, so an empty list runs no pass and the unsigned
    // value does not wrap inside the loop.
    for (size_t i = children.size(); i-- > 0;) {
        if (Graphic* g = HitTree(*children[i], m, rect, groups, point, false)) return g;
    }
    // Checked after the children and not before, because a group further down with
    // ignoreParentGroups can turn blocking back on for its own part of the tree.
    if (!groups.blocks) return nullptr;
    const auto& comps = node.Components();
    for (size_t i = comps.size(); i-- > 0;) {
        Component* c = comps[i].get();
        if (!c->IsAlive() || !c->Enabled()) continue;
        auto* g = c->IsKind(ComponentKind::kGraphic) ? static_cast<Graphic*>(c) : nullptr;
        if (g && g->raycastTarget && g->HitTest(local)) return g;
    }
    return nullptr;
}

} // namespace

UiSystem::UiSystem(World& world) : m_World(world) {}
// Defined here because destroying m_Pointers needs the full Pointer type, which the header only
// declares.
UiSystem::~UiSystem() = default;

UiSystem& UiSystem::Of(World& world) {
    if (auto* ui = dynamic_cast<UiSystem*>(world.InstalledUi())) return *ui;
    auto made = std::make_unique<UiSystem>(world);
    // Taken before the move; it stays valid because moving a unique_ptr leaves the object where it
    // is.
    UiSystem& ui = *made;
    world.InstallUi(std::move(made));
    return ui;
}

void UiSystem::SetScreenSize(int width, int height) {
    // At least 1 pixel a side, so a window reported as 0 x 0 still gives a usable size.
    const Vec2 size{static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1))};
    if (size == m_ScreenSize) return;
    m_ScreenSize = size;
    ++m_ScreenGeneration;
}

void UiSystem::SetSafeInsets(Insets insets) {
    // Besides negative values this removes NaN, which equals nothing, itself included, and would
    // make each call look like a change.
    auto clean = [](float v) { return std::isfinite(v) && v > 0.0f ? v : 0.0f; };
    insets = {clean(insets.top), clean(insets.right), clean(insets.bottom), clean(insets.left)};
    if (insets == m_Insets) return;
    m_Insets = insets;
    ++m_ScreenGeneration;
}

void UiSystem::SetUiScale(float scale) {
    scale = std::isfinite(scale) && scale > 0.0f ? scale : 1.0f;
    if (scale == m_UiScale) return;
    m_UiScale = scale;
    ++m_ScreenGeneration; // laid out again as a resized window is
}

Rect UiSystem::SafeRect() const {
    // Insets that would leave less than a tenth of a side are a mistake: that side keeps them
    // in proportion, so something is always left to lay out into.
    auto fit = [](float size, float a, float b) {
        // With a side of 1000 and insets of 600 and 600, most is 900 and k is 900 / 1200 = 0.75,
        // so both become 450 and 100 pixels remain.
        const float most = size * 0.9f;
        if (a + b <= most) return std::pair{a, b};
        const float k = most / (a + b);
        return std::pair{a * k, b * k};
    };
    const auto [left, right] = fit(m_ScreenSize.x, m_Insets.left, m_Insets.right);
    const auto [bottom, top] = fit(m_ScreenSize.y, m_Insets.bottom, m_Insets.top);
    return {left, bottom, m_ScreenSize.x - left - right, m_ScreenSize.y - bottom - top};
}

const TextMetrics& UiSystem::Metrics() const { return m_Metrics ? *m_Metrics : TextMetrics::Approximate(); }

void UiSystem::Register(Canvas* canvas) {
    // A canvas listed twice would be laid out and drawn twice.
    for (const auto& c : m_Canvases) {
        if (c == canvas) return;
    }
    m_Canvases.emplace_back(canvas);
}

void UiSystem::Unregister(Canvas* canvas) {
    // Also sweeps out entries whose canvas is gone.
    std::erase_if(m_Canvases, [canvas](const Ref<Canvas>& c) { return !c || c == canvas; });
}

std::vector<Canvas*> UiSystem::SortedCanvases() const {
    std::vector<Canvas*> out;
    out.reserve(m_Canvases.size());
    for (const auto& ref : m_Canvases) {
        Canvas* c = ref.Get();
        // Nested canvases are left out, since walking their root's tree reaches them.
        if (c && c->IsActiveAndEnabled() && c->IsRoot()) out.push_back(c);
    }
    // Stable, so canvases of equal sortOrder keep the order they registered in: the later one is
    // drawn on top and hit first.
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    return out;
}

void UiSystem::Emit(DrawList& list) {
    list.pixelSize = m_ScreenSize;
    UiDrawContext ctx;
    ctx.list = &list;
    ctx.ui = this;
    for (Canvas* canvas : SortedCanvases()) {
        ctx.layer = canvas->sortOrder;
        ctx.scaleFactor = canvas->ScaleFactor();
        // The context carries over from one canvas to the next, so each starts unclipped.
        ctx.clip = false;
        const Node& node = canvas->GetNode();
        DrawTree(node, CanvasToPixels(*canvas), Rect{}, GroupState{}, ctx, true);
    }
}

namespace {
// Goes parent first, because a child is laid out in the rect its parent has just received. Unlike
// DrawTree it does not stop at groups with zero alpha, so hidden screens are laid out as well.
void LayoutTree(const Node& node, const Rect& parentRect, bool root) {
    if (!node.ActiveSelf() || !node.IsAlive()) return;
    const RectTransform* rt = RectOf(node);
    if (rt) {
        if (root) {
            rt->ForceUpdate();
        } else {
            rt->LayoutIn(parentRect);
        }
    }
    const Rect rect = rt ? rt->LastRect() : Rect{};
    for (const Node* child : node.Children()) LayoutTree(*child, rect, false);
}
} // namespace

void UiSystem::Layout() {
    for (const auto& ref : m_Canvases) {
        const Canvas* c = ref.Get();
        if (c && c->IsActiveAndEnabled() && c->IsRoot()) LayoutTree(c->GetNode(), Rect{}, true);
    }
}

UiSystem::Hit UiSystem::RaycastHit(Vec2 screenPoint) const {
    std::vector<Canvas*> canvases = SortedCanvases();
    // Back to front: the canvas drawn last gets the first chance.
    for (size_t i = canvases.size(); i-- > 0;) {
        Canvas* canvas = canvases[i];
        if (Graphic* g = HitTree(canvas->GetNode(), CanvasToPixels(*canvas), Rect{}, GroupState{}, screenPoint, true)) {
            return Hit{g};
        }
    }
    return {};
}

Graphic* UiSystem::Raycast(Vec2 screenPoint) const { return RaycastHit(screenPoint).graphic; }

bool UiSystem::IsPointerOverUi(int pointerId) const {
    for (const Pointer& p : m_Pointers) {
        // Answers from the latest processed input, without a new raycast. A hovering pointer
        // counts through hit alone, and press or drag keeps the answer true when a held pointer
        // slides off the element.
        if (p.id == pointerId) return p.hit || p.press || p.drag;
    }
    return false;
}

Vec2 UiSystem::ScreenPointOf(const RectTransform& rect, Vec2 normalized) const {
    const Rect r = rect.GetRect();
    // For a rect with x = -50 and w = 100, a normalized x of 0 gives -50, 0.5 gives 0 and 1 gives
    // 50.
    const Vec2 local{r.x + normalized.x * r.w, r.y + normalized.y * r.h};
    const Canvas* canvas = rect.GetCanvas();
    const Vec2 canvasPoint = rect.LocalToCanvas(local);
    return canvas ? canvas->CanvasToScreen(canvasPoint) : canvasPoint;
}

UiSystem::Pointer& UiSystem::PointerFor(int id) {
    for (Pointer& p : m_Pointers) {
        if (p.id == id) return p;
    }
    // Growing the vector can move its elements, so a reference from an earlier call must not be
    // used after this one.
    Pointer& p = m_Pointers.emplace_back();
    p.id = id;
    p.data.pointerId = id;
    return p;
}

void UiSystem::ProcessInput(double now) {
    const Input& input = m_World.GetInput();
    {
        Pointer& mouse = PointerFor(-1);
        const Vec2 at = input.PointerPosition();
        // A mouse at rest with no button activity is skipped, so its hover is not refreshed until
        // it moves or a button is used.
        const bool moved = !mouse.seen || at != mouse.screen;
        if (moved || input.PointerDown() || input.PointerUp() || input.PointerHeld()) {
            ProcessPointer(mouse, at, input.PointerDown(), input.PointerHeld(), input.PointerUp(), now);
        }
    }
    for (const Touch& t : input.Touches()) ProcessPointer(PointerFor(t.id), t.position, t.down, t.held, t.up, now);
    // Fingers that are gone leave no state behind (their ids come back for new touches).
    std::erase_if(m_Pointers, [&input](const Pointer& p) { return p.id >= 0 && !p.held && !input.FindTouch(p.id); });
}

namespace {
// Positions in the design units of the canvas of the element that hears the event.
void Localise(PointerEventData& d, Node* target) {
    float s = 1.0f;
    if (target) {
        if (const RectTransform* rt = target->GetComponent<RectTransform>()) {
            if (const Canvas* c = rt->GetCanvas()) s = c->ScaleFactor();
        }
    }
    if (s <= 0.0f) s = 1.0f;
    d.position = d.screenPosition / s;
    d.pressPosition = d.screenPressPosition / s;
    d.delta = d.screenDelta / s;
}

float ScaleAt(Node* node) {
    if (node) {
        if (const RectTransform* rt = node->GetComponent<RectTransform>()) {
            if (const Canvas* c = rt->GetCanvas()) return c->ScaleFactor();
        }
    }
    return 1.0f;
}
} // namespace

// Calls no handler itself: it refreshes the shared event data just before each call, because the
// previous handler may have changed the nodes and the next target may use another scale.
void UiSystem::Dispatch(Pointer& p, Node* target) {
    PointerEventData& d = p.data;
    d.pointerPress = p.press.Get();
    d.pointerDrag = p.drag.Get();
    d.pointerEnter = p.enter.Get();
    d.hit = p.hit.Get();
    Localise(d, target);
}

void UiSystem::UpdateHover(Pointer& p, Node* target) {
    Node* old = p.enter.Get();
    if (old == target) return;
    // The nearest node that holds both the old and the new target hears nothing, as the pointer
    // never left it. Going from button A to button B in one panel, A hears exit, B hears enter and
    // the panel neither.
    Node* common = nullptr;
    if (old && target) {
        for (Node* n = old; n && !common; n = n->Parent()) {
            if (n == target || target->IsChildOf(n)) common = n;
        }
    }
    for (Node* n = old; n && n != common && n->IsAlive(); n = n->Parent()) {
        Dispatch(p, n);
        ExecuteOn<IPointerExitHandler>(n, [&](IPointerExitHandler& h) { h.OnPointerExit(p.data); });
    }
    // Switched between the two loops, so exit handlers still see the old node in pointerEnter and
    // enter handlers see the new one.
    p.enter = target;
    for (Node* n = target; n && n != common && n->IsAlive(); n = n->Parent()) {
        Dispatch(p, n);
        ExecuteOn<IPointerEnterHandler>(n, [&](IPointerEnterHandler& h) { h.OnPointerEnter(p.data); });
    }
}

void UiSystem::ProcessPointer(Pointer& p, Vec2 screen, bool down, bool held, bool up, double now) {
    PointerEventData& d = p.data;
    if (p.held && !held && !down) up = true; // a release we did not hear still ends the press
    // No movement on the press itself: a finger lands at a new place, and the jump there is not a
    // drag.
    d.screenDelta = p.seen && !down ? screen - p.screen : Vec2{};
    d.screenPosition = screen;
    p.screen = screen;
    p.seen = true;
    d.button = PointerButton::Left;

    Graphic* hitGraphic = Raycast(screen);
    p.hit = hitGraphic;
    Node* target = hitGraphic ? &hitGraphic->GetNode() : nullptr;
    const bool isTouch = p.id >= 0;

    if (down) {
        d.screenPressPosition = screen;
        d.eligibleForClick = true;
        d.dragging = false;
        d.useDragThreshold = true;
        // Before the press, so that a finger, which has no hover beforehand, gives enter and then
        // down.
        UpdateHover(p, target);
        // The press goes to the first handler up the tree; failing that, a click handler.
        Node* pressed = nullptr;
        for (Node* n = target; n && !pressed; n = n->Parent()) {
            Dispatch(p, n);
            if (ExecuteOn<IPointerDownHandler>(n, [&](IPointerDownHandler& h) { h.OnPointerDown(d); })) pressed = n;
        }
        if (!pressed) pressed = HandlerOf<IPointerClickHandler>(target);
        // Time is measured from the previous press, not from the first: with 0.3 seconds allowed,
        // presses at 1.0, 1.2 and 1.4 on one element count 1, 2, 3. A press that found no handler
        // counts 1.
        if (pressed && pressed == p.lastPress.Get() && now - p.lastClickTime < doubleClickTime) {
            ++d.clickCount;
        } else {
            d.clickCount = 1;
        }
        p.lastClickTime = now;
        p.lastPress = pressed;
        p.press = pressed;
        p.rawPress = target;
        p.drag = HandlerOf<IDragHandler>(target);
        if (Node* dragNode = p.drag.Get()) {
            // Sent before any movement, so the handler can clear useDragThreshold, which was set
            // above, and have the drag begin at the first move.
            Dispatch(p, dragNode);
            ExecuteOn<IInitializePotentialDragHandler>(
                dragNode, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
        }
        // Set before the release block below, so a press and release reported in the same frame
        // still make a full click.
        p.held = true;
    }

    if (p.held && !down) {
        if (d.screenDelta != Vec2{}) UpdateHover(p, target);
        Node* dragNode = p.drag.Get();
        if (dragNode && d.screenDelta != Vec2{}) {
            if (!d.dragging) {
                // The threshold is in design units and the distance in pixels: 10 units at a scale
                // of 1.5 need 15 pixels.
                const float threshold = dragThreshold * ScaleAt(dragNode);
                if (!d.useDragThreshold || Distance(screen, d.screenPressPosition) >= threshold) {
                    d.dragging = true;
                    Dispatch(p, dragNode);
                    ExecuteOn<IBeginDragHandler>(dragNode, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
                    // The press handler is not the dragger: it hears the release now, no click.
                    Node* pressed = p.press.Get();
                    // A dragger that is also the press handler keeps its press, so it hears up at
                    // the release and may still get a click.
                    if (pressed && pressed != dragNode) {
                        Dispatch(p, pressed);
                        ExecuteOn<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
                        d.eligibleForClick = false;
                        p.press.Reset();
                        p.rawPress.Reset();
                    }
                }
            }
            // Read again because OnBeginDrag may have destroyed the node. The first OnDrag follows
            // OnBeginDrag in the same step.
            if (d.dragging && p.drag.Get()) {
                Dispatch(p, dragNode);
                ExecuteOn<IDragHandler>(dragNode, [&](IDragHandler& h) { h.OnDrag(d); });
            }
        }
    }

    if (up && p.held) {
        if (Node* pressed = p.press.Get()) {
            Dispatch(p, pressed);
            ExecuteOn<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
            // The click handler is looked up from what is under the pointer now, so releasing over
            // a label inside the pressed button still clicks, and releasing elsewhere does not.
            if (d.eligibleForClick && pressed == HandlerOf<IPointerClickHandler>(target)) {
                Dispatch(p, pressed);
                ExecuteOn<IPointerClickHandler>(pressed, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
            }
        }
        // Comes after up and click, and only if the drag really began; dragging is still true
        // during those calls, so a handler can tell a drag's end from a plain tap.
        if (Node* dragNode = p.drag.Get(); dragNode && d.dragging) {
            Dispatch(p, dragNode);
            ExecuteOn<IEndDragHandler>(dragNode, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
        }
        // Cleared only after the handlers have run, since Dispatch fills their event data from
        // these.
        p.press.Reset();
        p.rawPress.Reset();
        p.drag.Reset();
        d.dragging = false;
        d.eligibleForClick = false;
        p.held = false;
        // A lifted finger is no longer over anything; the mouse still hovers.
        UpdateHover(p, isTouch ? nullptr : target);
    } else if (!p.held && !down) {
        UpdateHover(p, target);
    }
}

} // namespace engine
