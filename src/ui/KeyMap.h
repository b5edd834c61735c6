#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Input.h"

// The desktop keys each board action answers to, as the player has set them. A slot holds
// one key, and the Ctrl and Shift that must be held with it; an empty slot holds Key::Unknown.
// A pad's buttons are not in the map: they keep their places.
class KeyMap {
public:
    enum Action : uint8_t { kUp, kDown, kLeft, kRight, kUndo, kRedo, kReset, kHint, kActionCount };
    static constexpr int kSlots = 4;

    struct Chord {
        engine::Key key = engine::Key::Unknown;
        bool ctrl = false;
        bool shift = false;
        bool operator==(const Chord&) const = default;
    };
    // Why a key was not set.
    struct Refusal {
        std::optional<Action> clash; // the action already on it, if that is the reason
        std::string message;
    };

    // Arrows and WASD move; Z, Backspace, Ctrl+Z and Space undo; Y, Ctrl+Y and Ctrl+Shift+Z
    // redo; R resets; H hints.
    static KeyMap Defaults();
    // The stored form ("Up=Up,W;..."), or the defaults for anything that is not one whole
    // map, so a damaged string never leaves an action without its keys.
    static KeyMap Parse(std::string_view text);
    std::string Serialize() const;

    const Chord& At(Action action, int slot) const { return m_Slots[action][static_cast<size_t>(slot)]; }
    // Puts the chord in the slot, unless another action has it already (then nothing changes).
    std::optional<Refusal> Set(Action action, int slot, Chord chord);

    // Whether a key of the action is held or went down this frame. A chord that needs more of
    // Ctrl and Shift wins over one on the same key needing fewer: with Ctrl+Shift+Z bound to
    // redo, Z (bound to undo) does nothing while Ctrl and Shift are held.
    bool Held(const engine::Input& input, Action action) const;
    bool Down(const engine::Input& input, Action action) const;
    // A key of the action is held but taken by such a wider chord of another action.
    bool Shadowed(const engine::Input& input, Action action) const;

    static const char* ActionName(Action action);
    // "Ctrl+Shift+Z", "Up", "Backspace"; "" for an empty slot.
    static std::string ChordName(const Chord& chord);
    // The same in the player's language, for the screen ("Strg+Z", "Leertaste"); ChordName is
    // the stored form and stays as it is.
    static std::string ShownChordName(const Chord& chord);
    static const std::string& ShownActionName(Action action);
    // The keys a player may put in a slot: not Escape (which cancels),
    // Tab, F11, the modifiers or a pad's.
    static bool Bindable(engine::Key key);

    bool operator==(const KeyMap&) const = default;

private:
    bool Matches(const engine::Input& input, const Chord& c, bool pressed) const;
    bool Wider(const engine::Input& input, Action action, const Chord& c) const;
    std::array<std::array<Chord, kSlots>, kActionCount> m_Slots{};
};
