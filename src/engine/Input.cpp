#include "engine/Input.h"

namespace engine {

void Input::SetKey(Key key, bool down) {
    const size_t i = Index(key);
    if (i >= kKeys) return;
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

void Input::EndFrame() {
    m_Down.fill(false);
    m_Up.fill(false);
    m_PointerDown = false;
    m_PointerUp = false;
}

void Input::ReleaseAll() {
    for (size_t i = 0; i < kKeys; ++i) SetKey(static_cast<Key>(i), false);
    SetPointer(m_Pointer, false);
}

} // namespace engine
