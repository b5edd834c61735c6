#pragma once
#include <optional>

#include "engine/Math.h"
#include "engine/Scene.h"
#include "worm/WormController.h"

namespace engine {
class UiSystem;
}

// What makes a drag a swipe on a phone: long enough to be meant (a share of the shorter
// window side, so it feels the same on every screen), quick (a slow drag is someone reading
// the board with a finger), and clearly along one axis.
struct SwipeRules {
    float minDistance = 0.08f; // of the shorter window side
    float maxSeconds = 0.6f;   // from the press to crossing the distance
    float dominance = 1.5f;    // the long axis at least this many times the other
};

// One finger's gesture, in window pixels (y up). A swipe fires once, as soon as the finger has
// gone far enough (not at release, so the worm answers while the finger still moves), and
// then nothing more until the finger lifts.
class SwipeDetector {
public:
    explicit SwipeDetector(SwipeRules rules = {}) : m_Rules(rules) {}

    void SetWindowSize(engine::Vec2 pixels) { m_Window = pixels; }
    // A press starts a gesture; one that is not ours (on a control, or while swipes are off)
    // is followed only so that its moves are ignored until the lift.
    void Press(engine::Vec2 position, double time, bool ours);
    // The direction when this move completes a swipe.
    std::optional<MOVE_DIRECTION> Move(engine::Vec2 position, double time);
    void Release() { m_State = State::Idle; }
    // A gesture that may still become a swipe is given up (the screen went away).
    void Cancel();

    bool Tracking() const { return m_State == State::Tracking; }
    bool Held() const { return m_State != State::Idle; }
    float Threshold() const;

private:
    enum class State : uint8_t { Idle, Tracking, Spent };
    SwipeRules m_Rules;
    engine::Vec2 m_Window{1080.0f, 1920.0f};
    engine::Vec2 m_Start;
    double m_StartTime = 0.0;
    State m_State = State::Idle;
};

// Whether a press at this window pixel lands on a control: the topmost target under it, or a
// parent of it, handles pointer presses, clicks or drags. A plain picture (a backdrop) is not
// a control, so a swipe may start on it.
bool IsOnControl(const engine::UiSystem& ui, engine::Vec2 screenPoint);

class pfb_Gameplay;

// Swipes on the play area steer the worm through the gameplay screen's own handlers, so they
// obey the same gates as the pad. It sits on the gameplay screen's node and listens to the
// mouse and to the first finger down, only while that screen is shown and interactable.
class SwipeControl : public engine::Component {
public:
    ::pfb_Gameplay* screen = nullptr;

    const SwipeDetector& Detector() const { return m_Detector; }

protected:
    void Update() override;

private:
    bool Active() const;
    void Send(MOVE_DIRECTION direction);

    SwipeDetector m_Detector;
    // Who owns the gesture: the mouse, or a finger by its id.
    static constexpr int kNone = -2;
    static constexpr int kMouse = -1;
    int m_Pointer = kNone;
};

// Puts swipes on the gameplay screen.
SwipeControl* InstallSwipes(pfb_Gameplay& screen);
