/*
 * Turns platform events into held states plus down and up flags, which are set only when the held
 * state changes and stay set until EndFrame clears them.
 */
#include "engine/Input.h"

namespace engine {

void Input::SetKey(Key key, bool down) {
    const size_t i = Index(key);
    if (i >= kKeys) return;
    // A repeated press of a held key sets no second down. A press and release in one frame leave
    // both flags set.
    if (down && !m_Held[i]) m_Down[i] = true;
    if (!down && m_Held[i]) m_Up[i] = true;
    m_Held[i] = down;
}

void Input::SetPointer(Vec2 position, bool pressed) {
    m_Pointer = position;
    if (pressed && !m_PointerHeld) m_PointerDown = true;
    if (!pressed && m_PointerHeld) m_PointerUp = true;
    m_PointerHeld = pressed;
}

void Input::SetTouch(int64_t fingerId, Vec2 position, bool pressed) {
    // Only a held entry matches, so a finger that lifts and touches again within a frame gets a
    // new entry and the old one still reports its lift.
    size_t i = 0;
    while (i < m_Touches.size() && !(m_FingerIds[i] == fingerId && m_Touches[i].held)) ++i;
    if (i == m_Touches.size()) {
        if (!pressed) return; // a lift we never saw go down
        // Lifted entries keep their id until EndFrame: with 0 and 2 listed, the new touch gets 1.
        int id = 0;
        while (FindTouch(id)) ++id;
        Touch t;
        t.id = id;
        m_Touches.push_back(t);
        m_FingerIds.push_back(fingerId);
    }
    Touch& t = m_Touches[i];
    t.position = position;
    if (pressed && !t.held) t.down = true;
    if (!pressed && t.held) t.up = true;
    t.held = pressed;
}

const Touch* Input::FindTouch(int id) const {
    for (const Touch& t : m_Touches) {
        if (t.id == id) return &t;
    }
    return nullptr;
}

void Input::EndFrame() {
    m_Down.fill(false);
    m_Up.fill(false);
    m_PointerDown = false;
    m_PointerUp = false;
    // Lifted fingers go; the rest keep their ids.
    for (size_t i = m_Touches.size(); i-- > 0;) {
        if (!m_Touches[i].held) {
            m_Touches.erase(m_Touches.begin() + static_cast<std::ptrdiff_t>(i));
            m_FingerIds.erase(m_FingerIds.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            m_Touches[i].down = false;
        }
    }
}

void Input::ReleaseAll() {
    for (size_t i = 0; i < kKeys; ++i) SetKey(static_cast<Key>(i), false);
    SetPointer(m_Pointer, false);
    for (Touch& t : m_Touches) {
        if (t.held) t.up = true;
        t.held = false;
    }
}

} // namespace engine
