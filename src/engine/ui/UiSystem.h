#pragma once
#include <cstdint>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/WorldUi.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class World;
class Canvas;
class Graphic;
class Node;
class RectTransform;
class TextMetrics;
struct DrawList;

// The UI of one world: its canvases, the frame's pointer events and the UI's draw items.
// The world runs it: ProcessInput before the components' Update, Emit while building the
// draw list. Pointers (the mouse and every touch) come from engine::Input in window pixels.
//
// Events go to the topmost graphic with raycastTarget under the pointer (canvas sortOrder,
// then sibling order; canvas groups with blocksRaycasts off and rect masks respected) and
// bubble up the parents to the first component implementing the handler. A press and a
// release on the same element make a click. A drag begins once the pointer travels
// dragThreshold design units from the press; the element that takes the drag is found
// from the pressed one upward (so a drag that starts on a button in a scroll list goes to
// the list), and a press handler other than the dragger hears up and no click. Enter and
// exit follow the element under the pointer, including while held.
class UiSystem final : public IWorldUi {
public:
    explicit UiSystem(World& world);
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // The world's UI: the one installed in it, or one made and installed now.
    static UiSystem& Of(World& world);

    // Window size in pixels (the canvases scale to it). 1080 x 1920 until told.
    void SetScreenSize(int width, int height);
    Vec2 ScreenSize() const { return m_ScreenSize; }
    // The bands along the window's edges that a phone's notch, rounded corners or home
    // indicator cover, in pixels (none unless told). The root canvases fit into what they
    // leave, so no screen element lies under them.
    void SetSafeInsets(Insets insets);
    Insets SafeInsets() const { return m_Insets; }
    // The window less the insets, in pixels from the bottom-left (y up, as the UI's points).
    Rect SafeRect() const;
    // How much larger the player wants the controls and texts (1, 1.25 or 1.5; 1 unless told).
    // Every scaled root canvas takes this many more window pixels per design unit, so it holds
    // fewer units: what is anchored to an edge stays there, what has a size grows by the factor,
    // and the layouts that already follow the window's shape fit the rest.
    void SetUiScale(float scale);
    float UiScale() const { return m_UiScale; }

    // Text measuring; the headless approximation until the platform sets one (not owned).
    void SetTextMetrics(const TextMetrics* metrics) { m_Metrics = metrics; }
    const TextMetrics& Metrics() const;

    float dragThreshold = 10.0f; // design units
    float doubleClickTime = 0.3f; // seconds

    // The topmost raycast target at a window pixel (origin bottom-left), or null.
    Graphic* Raycast(Vec2 screenPoint) const;
    bool IsPointerOverUi(Vec2 screenPoint) const { return Raycast(screenPoint) != nullptr; }
    // Whether a pointer that is down is being handled by the UI (pressed on an element).
    bool IsPointerOverUi(int pointerId) const;
    // The window pixel of a point of an element's rect (pivot 0.5, 0.5: its centre).
    Vec2 ScreenPointOf(const RectTransform& rect, Vec2 normalized = {0.5f, 0.5f}) const;

    // Called by the world: layout (node positions and rects agree) then pointer events.
    void Layout() override;
    void ProcessInput(double unscaledTime) override;
    void Emit(DrawList& list) override;

    // Canvases register themselves while enabled.
    void Register(Canvas* canvas);
    void Unregister(Canvas* canvas);
    const std::vector<Ref<Canvas>>& Canvases() const { return m_Canvases; }
    // Bumped when the screen size changes, so layouts that depend on it refresh.
    uint32_t ScreenGeneration() const { return m_ScreenGeneration; }

private:
    struct Pointer;
    struct Hit;
    Pointer& PointerFor(int id);
    void ProcessPointer(Pointer& p, Vec2 screen, bool down, bool held, bool up, double now);
    Hit RaycastHit(Vec2 screenPoint) const;
    void UpdateHover(Pointer& p, Node* target);
    void Dispatch(Pointer& p, Node* target);
    std::vector<Canvas*> SortedCanvases() const;

    World& m_World;
    Vec2 m_ScreenSize{1080.0f, 1920.0f};
    Insets m_Insets{};
    float m_UiScale = 1.0f;
    uint32_t m_ScreenGeneration = 0;
    const TextMetrics* m_Metrics = nullptr;
    std::vector<Ref<Canvas>> m_Canvases;
    std::vector<Pointer> m_Pointers;
};

} // namespace engine
