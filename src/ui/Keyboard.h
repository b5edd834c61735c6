#pragma once
#include <array>
#include <string>

#include "engine/Input.h"
#include "engine/Scene.h"
#include "ui/GameplayButton.h"
#include "ui/KeyMap.h"

class UIManager;

// Whether something modal is over the board: a full-screen ad, the settings, the shop, the
// reward popup, the rate dialog, a confirmation, or a tutorial step (which takes only its
// own button). Keys and swipes leave the worm alone then.
bool BoardInputBlocked(const UIManager& ui);

// The desktop's keys, as the buttons they stand for: each acts only when its button would
// take a press. Escape backs out of whatever is on top; the board's keys are the player's
// KeyMap (stored in PlayerData): by default arrows and WASD move, once a press; Z, Backspace
// and Space held undo in every frame, which the undo's own 0.1 s gap paces; Y, Ctrl+Y and
// Ctrl+Shift+Z redo once a press; R resets, H takes a hint. Enter or Space press the result
// screen's Next. With the
// "Repeat held keys" setting a held direction key repeats as the held pad does.
// A game pad: its D-pad (or left stick) moves as the on-screen pad held does, repeating; A
// presses the result's Next, B backs out as Escape, X and the left shoulder undo, the right
// shoulder redoes, Y takes a hint and Start opens the settings.
class KeyControl : public engine::Component {
public:
    static constexpr float kRepeat = Gameplay_Button::kRepeat; // the pad's repeat

    // Escape: what the top screen's close or back control would do.
    void Back();
    // A pad's Start: the settings, from home or a level, when nothing is over them.
    void OpenSettings();

protected:
    void Update() override;

private:
    enum Held { kUp, kDown, kLeft, kRight, kUndo, kHeldCount };
    void Gameplay(const engine::Input& input);
    // When each held action last ran (unscaled time; for a repeating key, when its repeat
    // was due), or one of these.
    static constexpr double kKeysUp = -1.0;         // its keys are up
    static constexpr double kWaitForPress = -2.0; // held into the board from a panel or a level change
    std::array<double, kHeldCount> m_Last{kKeysUp, kKeysUp, kKeysUp, kKeysUp, kKeysUp};
    KeyMap m_Map = KeyMap::Defaults();
    std::string m_MapText; // the stored form m_Map was read from

};

// Puts the keys on the app.
KeyControl* InstallKeys(engine::World& world);
