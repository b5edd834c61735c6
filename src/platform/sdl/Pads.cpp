/*
 * Opens game controllers as SDL reports them and turns their buttons and left stick into engine
 * keys. Handle sorts the SDL events: device events keep m_Open in step, buttons go through KeyFor,
 * and stick motion goes to Axis, which sends the same keys as the direction pad. m_Stick remembers
 * which directions the stick holds, so motion sets a key only when its direction changes.
 */
#include "platform/sdl/Pads.h"

#include <algorithm>

using engine::Key;

namespace sawdust {

namespace {
// Past half way the stick is a held direction; it lets go under a third, so a stick resting
// near the line does not flicker between held and not.
constexpr int kPress = 16384;
constexpr int kRelease = 10923;

// A value of 12000 lies between the two limits: it does not press an idle direction, yet it keeps
// one already held.
bool Crossed(bool held, int value) { return held ? value > kRelease : value > kPress; }
} // namespace

GamePads::GamePads() { m_Started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0; }

// Pads close before the subsystem they belong to, which is quit only if its start succeeded, since
// SDL counts starts against quits.
GamePads::~GamePads() {
    for (SDL_GameController* pad : m_Open) SDL_GameControllerClose(pad);
    if (m_Started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

Key GamePads::KeyFor(SDL_GameControllerButton button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return Key::PadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Key::PadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Key::PadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Key::PadRight;
    case SDL_CONTROLLER_BUTTON_A: return Key::PadA;
    case SDL_CONTROLLER_BUTTON_B: return Key::PadB;
    case SDL_CONTROLLER_BUTTON_X: return Key::PadX;
    case SDL_CONTROLLER_BUTTON_Y: return Key::PadY;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return Key::PadLeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return Key::PadRightShoulder;
    case SDL_CONTROLLER_BUTTON_START: return Key::PadStart;
    default: return Key::Unknown;
    }
}

bool GamePads::Handle(const SDL_Event& event, engine::Input& input) {
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which)) {
            // SDL tells of a pad already open again at start-up: one handle each.
            if (std::find(m_Open.begin(), m_Open.end(), pad) == m_Open.end()) {
                m_Open.push_back(pad);
            } else {
                // Opening an open pad returns the same pointer and adds to its reference count;
                // this close takes that one back.
                SDL_GameControllerClose(pad);
            }
        }
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        for (size_t i = 0; i < m_Open.size(); ++i) {
            SDL_Joystick* stick = SDL_GameControllerGetJoystick(m_Open[i]);
            // Here which is an instance id, while in the added event it is a device index, hence
            // the look-up through the joystick.
            if (stick && SDL_JoystickInstanceID(stick) == event.cdevice.which) {
                SDL_GameControllerClose(m_Open[i]);
                m_Open.erase(m_Open.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
        // Whatever the pad held is let go with it.
        for (Key k = Key::PadUp; k != Key::Count; k = static_cast<Key>(static_cast<int>(k) + 1)) input.SetKey(k, false);
        // Axis skips a direction whose state has not changed, so one left marked as held would
        // swallow the next press.
        m_Stick = {};
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const Key key = KeyFor(static_cast<SDL_GameControllerButton>(event.cbutton.button));
        if (key != Key::Unknown) input.SetKey(key, event.type == SDL_CONTROLLERBUTTONDOWN);
        return true;
    }
    case SDL_CONTROLLERAXISMOTION: Axis(event.caxis, input); return true;
    default: return false;
    }
}

void GamePads::Axis(const SDL_ControllerAxisEvent& motion, engine::Input& input) {
    const int value = motion.value;
    auto set = [&input](bool& held, bool now, Key key) {
        if (held == now) return;
        held = now;
        input.SetKey(key, now);
    };
    // Both directions are tested on each motion: with left held, a jump to 20000 lets left go and
    // presses right.
    if (motion.axis == SDL_CONTROLLER_AXIS_LEFTX) {
        set(m_Stick.left, Crossed(m_Stick.left, -value), Key::PadLeft);
        set(m_Stick.right, Crossed(m_Stick.right, value), Key::PadRight);
    } else if (motion.axis == SDL_CONTROLLER_AXIS_LEFTY) {
        // SDL's y grows downwards.
        set(m_Stick.up, Crossed(m_Stick.up, -value), Key::PadUp);
        set(m_Stick.down, Crossed(m_Stick.down, value), Key::PadDown);
    }
}

} // namespace sawdust
