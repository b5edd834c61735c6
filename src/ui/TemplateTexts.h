#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"
#include "engine/ui/Text.h"

namespace engine {
class Node;
}

// The screen templates' texts in the player's language. A template text's key is its
// template's name and the path of node names to it ("pfb_Settings.Holder.Panel.Title"), so a
// template needs nothing of its own for it and a new text only needs its line in the tables
// (a test checks every template text has one, equal to it in English).
namespace template_texts {

// False for a text that is not language and stays as the template writes it: no letter at
// all (digits, "-", "+", "<", "0/0"), one capital letter (the name pad's letter keys), the
// text-size icon "Aa" and a count mark like "x3".
bool IsLanguage(std::string_view text);

// The key of a text at `path` (node names below the root) of template `name`.
std::string KeyOf(const std::string& name, const std::vector<std::string>& path);

// Puts the texts of a tree just made from template `name` into the current language, and
// keeps them so that a change of language reaches them too.
void Localize(engine::Node& root, const std::string& name);

// After the language changed: every kept template text still showing what its template wrote
// (a text the code has since rewritten is left to the code) shows the new language's.
void Relocalize();

} // namespace template_texts
