#include "ui/Swipe.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiSystem.h"

float SwipeDetector::Threshold() const { return m_Rules.minDistance * std::min(m_Window.x, m_Window.y); }

void SwipeDetector::Press(engine::Vec2 position, double time, bool ours) {
    m_Start = position;
    m_StartTime = time;
    m_State = ours ? State::Tracking : State::Spent;
}

void SwipeDetector::Cancel() {
    if (m_State == State::Tracking) m_State = State::Spent;
}

std::optional<MOVE_DIRECTION> SwipeDetector::Move(engine::Vec2 position, double time) {
    if (m_State != State::Tracking) return std::nullopt;
    if (time - m_StartTime > static_cast<double>(m_Rules.maxSeconds)) {
        m_State = State::Spent; // too slow to be a swipe; the finger may wander now
        return std::nullopt;
    }
    const engine::Vec2 d = position - m_Start;
    const float ax = std::fabs(d.x), ay = std::fabs(d.y);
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
