/*
 * Keeps the key chords of each action, reads and writes them as text, and answers whether an
 * action's keys are in use. Text passes through Parse and Set, which keep a chord from serving two
 * actions; Defaults fills the slots directly. Held, Down and Shadowed share two tests: Matches
 * asks whether a chord's keys are down, and Wider whether another action has a fuller chord on the
 * same key. Fixed English names are used for the stored text and translated ones for display.
 */
#include "ui/KeyMap.h"

#include "infra/Strings.h"

#include <cstddef>
#include <initializer_list>
#include <iterator>

using engine::Input;
using engine::Key;

namespace {
// Indexed by Action and also written into the stored text. Renaming an entry makes Parse reject
// text saved under the old name and fall back to the defaults.
constexpr const char* kActionNames[] = {"Up", "Down", "Left", "Right", "Undo", "Redo", "Reset", "Hint"};
static_assert(std::size(kActionNames) == KeyMap::kActionCount);

// Names of the keys a slot may hold, in Key's order up to the modifiers.
constexpr const char* kKeyNames[] = {
    "",   "Left", "Right", "Up", "Down", "Space", "Enter", "Escape", "Backspace", "Tab", "A",  "B",   "C",   "D",
    "E",  "F",    "G",     "H",  "I",    "J",     "K",     "L",      "M",         "N",   "O",  "P",   "Q",   "R",
    "S",  "T",    "U",     "V",  "W",    "X",     "Y",     "Z",      "0",         "1",   "2",  "3",   "4",   "5",
    "6",  "7",    "8",     "9",  "F1",   "F2",    "F3",    "F4",     "F5",        "F6",  "F7", "F8",  "F9",  "F10",
    "F11", "F12"};
// The position in the table is the Key's value, so the two orders must agree. This check catches a
// missing or extra name, but not two that are swapped.
static_assert(std::size(kKeyNames) == static_cast<size_t>(Key::Shift));

std::optional<Key> KeyNamed(std::string_view name) {
    // Starts at 1 because entry 0 is the empty name of Key::Unknown; an empty text therefore names
    // no key.
    for (size_t i = 1; i < std::size(kKeyNames); ++i) {
        if (name == kKeyNames[i]) return static_cast<Key>(i);
    }
    return std::nullopt;
}

// Takes the modifiers in either order, but each only once. "Ctrl+Ctrl+Z" leaves "Ctrl+Z" after the
// first prefix, which is no key's name, so it is refused.
std::optional<KeyMap::Chord> ChordNamed(std::string_view text) {
    KeyMap::Chord c;
    for (;;) {
        if (text.starts_with("Ctrl+") && !c.ctrl) {
            c.ctrl = true;
            text.remove_prefix(5);
        } else if (text.starts_with("Shift+") && !c.shift) {
            c.shift = true;
            text.remove_prefix(6);
        } else {
            break;
        }
    }
    const std::optional<Key> key = KeyNamed(text);
    if (!key || !KeyMap::Bindable(*key)) return std::nullopt;
    c.key = *key;
    return c;
}

// Asks only that the chord's own modifiers are held and ignores extra ones: plain Z still matches
// while Ctrl is down. Wider settles which action gets the press.
bool Mods(const Input& input, const KeyMap::Chord& c) {
    return (!c.ctrl || input.GetKey(Key::Ctrl)) && (!c.shift || input.GetKey(Key::Shift));
}
int ModCount(const KeyMap::Chord& c) { return int{c.ctrl} + int{c.shift}; }
} // namespace

// Writes past Set and its check for chords already taken, so this list itself must not give one
// chord to two actions, nor more than kSlots to one.
KeyMap KeyMap::Defaults() {
    KeyMap m;
    const auto put = [&m](Action a, std::initializer_list<Chord> chords) {
        int slot = 0;
        for (const Chord& c : chords) m.m_Slots[a][static_cast<size_t>(slot++)] = c;
    };
    put(kUp, {{Key::Up}, {Key::W}});
    put(kDown, {{Key::Down}, {Key::S}});
    put(kLeft, {{Key::Left}, {Key::A}});
    put(kRight, {{Key::Right}, {Key::D}});
    put(kUndo, {{Key::Z}, {Key::Backspace}, {Key::Z, true, false}, {Key::Space}});
    put(kRedo, {{Key::Y}, {Key::Y, true, false}, {Key::Z, true, true}});
    put(kReset, {{Key::R}});
    put(kHint, {{Key::H}});
    return m;
}

// All or nothing: an unknown or repeated action, a bad key, too many slots or a missing action
// gives the full defaults, never a half-read map. Actions may come in any order. Empty text sees
// no action at all and so gives the defaults too.
KeyMap KeyMap::Parse(std::string_view text) {
    KeyMap m;
    std::array<bool, kActionCount> seen{};
    while (!text.empty()) {
        const size_t end = text.find(';');
        std::string_view entry = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        const size_t eq = entry.find('=');
        if (eq == std::string_view::npos) return Defaults();
        const std::string_view name = entry.substr(0, eq);
        std::string_view keys = entry.substr(eq + 1);
        int action = -1;
        for (int a = 0; a < kActionCount; ++a) {
            if (name == kActionNames[a]) action = a;
        }
        if (action < 0 || seen[static_cast<size_t>(action)]) return Defaults();
        seen[static_cast<size_t>(action)] = true;
        int slot = 0;
        while (!keys.empty()) {
            const size_t comma = keys.find(',');
            const std::string_view one = keys.substr(0, comma);
            keys = comma == std::string_view::npos ? std::string_view{} : keys.substr(comma + 1);
            if (slot >= kSlots) return Defaults();
            if (one.empty()) {
                // "Undo=Z,,Space" puts Z in slot 0 and Space in slot 2. An action with nothing
                // after the "=" is accepted and simply has no keys.
                ++slot; // a slot left empty
                continue;
            }
            const std::optional<Chord> c = ChordNamed(one);
            if (!c) return Defaults();
            // The same chord on two actions would make one of them unreachable.
            if (m.Set(static_cast<Action>(action), slot++, *c)) return Defaults();
        }
    }
    for (bool s : seen) {
        if (!s) return Defaults();
    }
    return m;
}

// Writes what Parse reads back into the same slots. With Z in slot 0 and Space in slot 2, `used`
// is 3 and the entry is "Undo=Z,,Space"; an action without keys still gets its "Hint=", because
// Parse demands every action.
std::string KeyMap::Serialize() const {
    std::string out;
    for (int a = 0; a < kActionCount; ++a) {
        if (a) out += ';';
        out += kActionNames[a];
        out += '=';
        // Empty slots keep their places (",,"), but none are written after the last key.
        const auto& slots = m_Slots[static_cast<size_t>(a)];
        size_t used = slots.size();
        while (used > 0 && slots[used - 1].key == Key::Unknown) --used;
        for (size_t i = 0; i < used; ++i) {
            if (i) out += ',';
            out += ChordName(slots[i]);
        }
    }
    return out;
}

// Returns nothing on success, or a refusal that leaves the map unchanged and names the action
// holding the chord, if that is the reason. A chord with Key::Unknown clears the slot and skips
// the key checks. The action's own slots are not searched, so it may hold the same chord twice.
std::optional<KeyMap::Refusal> KeyMap::Set(Action action, int slot, Chord chord) {
    if (action >= kActionCount || slot < 0 || slot >= kSlots) return Refusal{std::nullopt, Tr("controls.noSlot")};
    if (chord.key != Key::Unknown && !Bindable(chord.key)) return Refusal{std::nullopt, Tr("controls.cannotSet")};
    if (chord.key != Key::Unknown) {
        for (int a = 0; a < kActionCount; ++a) {
            if (a == action) continue;
            for (const Chord& c : m_Slots[static_cast<size_t>(a)]) {
                if (c == chord) {
                    return Refusal{static_cast<Action>(a), TrFormat("controls.taken", {ShownChordName(chord), ShownActionName(static_cast<Action>(a))})};
                }
            }
        }
    }
    m_Slots[action][static_cast<size_t>(slot)] = chord;
    return std::nullopt;
}

// Whether another action has a chord on the same key with more modifiers, all of them held. With
// the defaults, Ctrl+Shift+Z also matches Undo's Z and Ctrl+Z, but Redo's chord has two modifiers
// against none and one, so Undo gives way. On an equal count neither gives way.
bool KeyMap::Wider(const Input& input, Action action, const Chord& c) const {
    for (int a = 0; a < kActionCount; ++a) {
        if (a == action) continue;
        for (const Chord& o : m_Slots[static_cast<size_t>(a)]) {
            if (o.key == c.key && ModCount(o) > ModCount(c) && Mods(input, o)) return true;
        }
    }
    return false;
}

// An empty slot never matches. `pressed` applies to the main key alone; the modifiers need only be
// held, so Ctrl may go down well before Z.
bool KeyMap::Matches(const Input& input, const Chord& c, bool pressed) const {
    if (c.key == Key::Unknown) return false;
    return (pressed ? input.GetKeyDown(c.key) : input.GetKey(c.key)) && Mods(input, c);
}

bool KeyMap::Held(const Input& input, Action action) const {
    for (const Chord& c : m_Slots[action]) {
        if (Matches(input, c, false) && !Wider(input, action, c)) return true;
    }
    return false;
}

bool KeyMap::Down(const Input& input, Action action) const {
    for (const Chord& c : m_Slots[action]) {
        if (Matches(input, c, true) && !Wider(input, action, c)) return true;
    }
    return false;
}

// Whether a chord of this action is held but gives way to a fuller one elsewhere: true for Undo
// while Ctrl+Shift+Z is held under the defaults.
bool KeyMap::Shadowed(const Input& input, Action action) const {
    for (const Chord& c : m_Slots[action]) {
        if (Matches(input, c, false) && Wider(input, action, c)) return true;
    }
    return false;
}

const char* KeyMap::ActionName(Action action) { return action < kActionCount ? kActionNames[action] : ""; }

// The spelling that ChordNamed reads back, with Ctrl before Shift. An empty slot, or a key beyond
// the table, gives an empty text.
std::string KeyMap::ChordName(const Chord& chord) {
    if (chord.key == Key::Unknown || static_cast<size_t>(chord.key) >= std::size(kKeyNames)) return "";
    std::string out;
    if (chord.ctrl) out += "Ctrl+";
    if (chord.shift) out += "Shift+";
    out += kKeyNames[static_cast<size_t>(chord.key)];
    return out;
}

const std::string& KeyMap::ShownActionName(Action action) {
    static constexpr const char* kKeys[] = {"action.up",   "action.down", "action.left",  "action.right",
                                            "action.undo", "action.redo", "action.reset", "action.hint"};
    static_assert(std::size(kKeys) == kActionCount);
    // The function returns a reference, so an action out of range needs an empty string that
    // outlives the call.
    static const std::string none;
    return action < kActionCount ? Tr(kKeys[action]) : none;
}

// For display only: the words follow the language, so ChordNamed could not be relied on to read
// them. No plus sign is added after a modifier here, so any joiner has to be part of the
// translated text.
std::string KeyMap::ShownChordName(const Chord& chord) {
    if (chord.key == Key::Unknown || static_cast<size_t>(chord.key) >= std::size(kKeyNames)) return "";
    // Letters, digits and F1..F12 read the same in every language; the named keys are words.
    struct Named {
        Key key;
        const char* text;
    };
    static constexpr Named kNamed[] = {{Key::Left, "key.left"},   {Key::Right, "key.right"}, {Key::Up, "key.up"},
                                       {Key::Down, "key.down"},   {Key::Space, "key.space"}, {Key::Enter, "key.enter"},
                                       {Key::Escape, "key.escape"}, {Key::Backspace, "key.backspace"},
                                       {Key::Tab, "key.tab"}};
    std::string out;
    if (chord.ctrl) out += Tr("key.ctrl");
    if (chord.shift) out += Tr("key.shift");
    for (const Named& n : kNamed) {
        if (n.key == chord.key) return out + Tr(n.text);
    }
    out += kKeyNames[static_cast<size_t>(chord.key)];
    return out;
}

// The size test also keeps out Shift and whatever follows it in Key. Set and ChordNamed both ask
// here, so a key barred from the slots is refused from either side.
bool KeyMap::Bindable(Key key) {
    // Escape backs out and cancels a wait, Tab moves the focus ring, F11 is the full screen.
    return key != Key::Unknown && key != Key::Escape && key != Key::Tab && key != Key::F11 &&
           static_cast<size_t>(key) < std::size(kKeyNames);
}
