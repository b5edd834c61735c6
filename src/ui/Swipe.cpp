/*
 * Turns the movement of a mouse or a finger into at most one worm command per gesture. Each frame
 * SwipeControl::Update adopts a pointer if it has none, passes its position to the detector and
 * sends any resulting direction to the gameplay screen's handlers. The detector judges distance,
 * time and straightness, while the control decides whether a press belongs to the board at all.
 * The window size has to be set before a move is judged, because the distance threshold is derived
 * from it.
 */
#include "ui/Swipe.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "engine/World.h"
#include "engine/ui/UiSystem.h"
#include "ui/Gameplay.h"
#include "ui/Keyboard.h"
#include "ui/UIManager.h"

// On a 1080 by 1920 window with the default rules this is 0.08 * 1080 = 86.4 pixels.
float SwipeDetector::Threshold() const { return m_Rules.minDistance * std::min(m_Window.x, m_Window.y); }

void SwipeDetector::Press(engine::Vec2 position, double time, bool ours) {
    m_Start = position;
    m_StartTime = time;
    // Spent, not Idle, for a foreign press: Held() stays true until the lift, yet Move() ignores
    // the gesture.
    m_State = ours ? State::Tracking : State::Spent;
}

void SwipeDetector::Cancel() {
    // Idle must stay Idle here, or Held() would report a gesture with no press behind it.
    if (m_State == State::Tracking) m_State = State::Spent;
}

std::optional<MOVE_DIRECTION> SwipeDetector::Move(engine::Vec2 position, double time) {
    if (m_State != State::Tracking) return std::nullopt;
    // Checked before the distance, so a long drag that arrives late is refused as well.
    if (time - m_StartTime > static_cast<double>(m_Rules.maxSeconds)) {
        m_State = State::Spent; // too slow to be a swipe; the finger may wander now
        return std::nullopt;
    }
    const engine::Vec2 d = position - m_Start;
    const float ax = std::fabs(d.x), ay = std::fabs(d.y);
    // With a threshold of 86.4, an offset of (100, 80) stays undecided because 100 is below 1.5 *
    // 80 = 120; at (130, 80) it becomes RIGHT.
    const float major = std::max(ax, ay), minor = std::min(ax, ay);
    // A diagonal drag is not decided yet: the finger may still straighten within the time.
    if (major < Threshold() || major < m_Rules.dominance * minor) return std::nullopt;
    m_State = State::Spent;
    if (ax > ay) return d.x > 0 ? MOVE_DIRECTION::RIGHT : MOVE_DIRECTION::LEFT;
    return d.y > 0 ? MOVE_DIRECTION::UP : MOVE_DIRECTION::DOWN;
}

bool IsOnControl(const engine::UiSystem& ui, engine::Vec2 screenPoint) {
    const engine::Graphic* hit = ui.Raycast(screenPoint);
    if (!hit) return false;
    // The graphic hit may be only a child of the control, so the handler is sought up through its
    // parents.
    for (const engine::Node* n = &hit->GetNode(); n; n = n->Parent()) {
        for (const auto& c : n->Components()) {
            const engine::Component* p = c.get();
            if (!p->Enabled()) continue;
            if (dynamic_cast<const engine::IPointerDownHandler*>(p) || dynamic_cast<const engine::IPointerClickHandler*>(p) ||
                dynamic_cast<const engine::IBeginDragHandler*>(p) || dynamic_cast<const engine::IDragHandler*>(p))
                return true;
        }
    }
    return false;
}

namespace {
// Something of another screen is drawn over the point and catches it: a panel's dim, an ad.
bool CoveredByOther(const engine::UiSystem& ui, engine::Vec2 screenPoint, const engine::Node& screen) {
    const engine::Graphic* hit = ui.Raycast(screenPoint);
    return hit && &hit->GetNode() != &screen && !hit->GetNode().IsChildOf(&screen);
}
} // namespace

bool SwipeControl::Active() const {
    const UIManager* ui = UIManager::Instance();
    // The null test must come first; without a UIManager the board gate does not apply.
    return screen && screen->IsVisible() && screen->IsInteractable() && !(ui && BoardInputBlocked(*ui));
}

void SwipeControl::Send(MOVE_DIRECTION direction) {
    switch (direction) {
    case MOVE_DIRECTION::UP: screen->OnUp(); break;
    case MOVE_DIRECTION::DOWN: screen->OnDown(); break;
    case MOVE_DIRECTION::LEFT: screen->OnLeft(); break;
    case MOVE_DIRECTION::RIGHT: screen->OnRight(); break;
    }
}

void SwipeControl::Update() {
    engine::World& world = GetWorld();
    const engine::Input& input = world.GetInput();
    const engine::UiSystem& ui = engine::UiSystem::Of(world);
    const double now = world.UnscaledTime();
    m_Detector.SetWindowSize(ui.ScreenSize());

    engine::Vec2 position;
    bool lifted = false;
    // While one pointer owns the gesture, further presses are not looked at; the mouse takes
    // precedence over a new finger.
    if (m_Pointer == kNone) {
        if (input.PointerDown()) {
            m_Pointer = kMouse;
        } else {
            for (const engine::Touch& t : input.Touches()) {
                if (t.down) {
                    m_Pointer = t.id;
                    break;
                }
            }
        }
        if (m_Pointer == kNone) return;
        position = m_Pointer == kMouse ? input.PointerPosition() : input.FindTouch(m_Pointer)->position;
        // A press on a control is the control's, whatever the finger does next; so is a press
        // on whatever lies over the play area (a panel's dim, an ad).
        m_Detector.Press(position, now,
                         Active() && !IsOnControl(ui, position) && !CoveredByOther(ui, position, screen->GetNode()));
    }
    if (m_Pointer == kMouse) {
        position = input.PointerPosition();
        lifted = !input.PointerHeld();
    } else if (const engine::Touch* t = input.FindTouch(m_Pointer)) {
        position = t->position;
        lifted = !t->held;
    } else {
        lifted = true;
    }
    // Cancelling before Move() keeps a drag from steering the worm once the screen has become
    // inactive.
    if (!Active()) m_Detector.Cancel();
    if (const std::optional<MOVE_DIRECTION> d = m_Detector.Move(position, now)) Send(*d);
    // Released only after Move(), so a swipe completed in the very frame of the lift still counts.
    if (lifted) {
        m_Detector.Release();
        m_Pointer = kNone;
    }
}

SwipeControl* InstallSwipes(pfb_Gameplay& screen) {
    auto* swipes = screen.GetNode().AddComponent<SwipeControl>();
    swipes->screen = &screen;
    return swipes;
}
