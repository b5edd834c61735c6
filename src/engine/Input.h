#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class Key : uint8_t {
    Unknown, Left, Right, Up, Down, Space, Enter, Escape, Backspace, Tab,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Shift, Ctrl, // either side's
    // A game controller's buttons, any pad's: the D-pad (and the left stick, which the
    // platform reads as the D-pad), the four face buttons by the standard layout's places
    // (A below, B right, X left, Y above), the shoulders and Start.
    PadUp, PadDown, PadLeft, PadRight, PadA, PadB, PadX, PadY, PadLeftShoulder, PadRightShoulder, PadStart,
    Count
};

// One finger on the screen. ids are small and stable while the finger is down: the lowest
// id free when it touched (0, 1, ...).
struct Touch {
    int id = 0;
    Vec2 position;      // window pixels, origin bottom-left, y up
    bool down = false;  // touched this frame
    bool held = false;  // on the screen now
    bool up = false;    // lifted this frame
};

// Keyboard and pointer state as of this frame. The platform feeds events before the frame;
// "down" and "up" last for the frame in which they happened. Pointer positions are window
// pixels, origin bottom-left, y up (the UI maps them onto each canvas).
class Input {
public:
    void SetKey(Key key, bool down);
    bool GetKey(Key key) const { return m_Held[Index(key)]; }
    bool GetKeyDown(Key key) const { return m_Down[Index(key)]; }
    bool GetKeyUp(Key key) const { return m_Up[Index(key)]; }

    // The mouse (left button).
    void SetPointer(Vec2 position, bool pressed);
    Vec2 PointerPosition() const { return m_Pointer; }
    bool PointerHeld() const { return m_PointerHeld; }
    bool PointerDown() const { return m_PointerDown; }
    bool PointerUp() const { return m_PointerUp; }

    // Touches: the platform's finger id, its position, and whether it is on the screen.
    // A finger that goes down and up within one frame still reports down and up.
    void SetTouch(int64_t fingerId, Vec2 position, bool pressed);
    const std::vector<Touch>& Touches() const { return m_Touches; }
    const Touch* FindTouch(int id) const;

    // A key, the mouse button or a finger is down: something may be paced by how long it is held.
    bool AnyHeld() const {
        for (bool held : m_Held) {
            if (held) return true;
        }
        return m_PointerHeld || !m_Touches.empty();
    }

    void EndFrame();
    void ReleaseAll();

private:
    static size_t Index(Key key) { return static_cast<size_t>(key); }
    static constexpr size_t kKeys = static_cast<size_t>(Key::Count);
    std::array<bool, kKeys> m_Held{};
    std::array<bool, kKeys> m_Down{};
    std::array<bool, kKeys> m_Up{};
    Vec2 m_Pointer{};
    bool m_PointerHeld = false;
    bool m_PointerDown = false;
    bool m_PointerUp = false;
    std::vector<Touch> m_Touches;
    std::vector<int64_t> m_FingerIds; // parallel to m_Touches
};

} // namespace engine
