#pragma once
#include <string>

#include "engine/Files.h"

namespace engine {
class Node;
}

// Which language the game speaks, and the tables it reads for it (assets/lang/CODE.json).
// The choice, strongest first: the run's --lang, the player's setting (PrefKey::Language),
// the system's language; anything not German is English.
namespace language {

struct Source {
    engine::ReadFile read;  // how the tables are read: the platform's
    std::string directory;  // assets/lang
    std::string forced;     // --lang for this run (empty: none)
    std::string system;     // the system's language code, already mapped ("de" or "en")
};

// Kept for the current game; the tables are read by Apply.
void Install(Source source);

// The language the game should speak now, by the order above.
std::string Wanted();

// Makes the wanted language current (English is built in; another is read from its table) and
// puts the kept template texts into it. Empty when done; otherwise what could not be read, and
// the game speaks English.
std::string Apply();

// The player chose `code` in the settings: kept in the preferences, over any --lang of this
// run, and shown at once.
std::string Choose(const std::string& code);

// The language after the current one, in the order the game lists them (for the settings'
// row, which steps through them).
std::string Next();

// Writes the current language's own name ("Deutsch") on the control's label.
void ShowName(engine::Node& control);
template <class Control>
void ShowName(Control& control) {
    ShowName(control.GetNode());
}

} // namespace language
