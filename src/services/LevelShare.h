#pragma once
// Passing a level code on: the desktop puts it on the clipboard, the browser offers the page's
// link through the system's share sheet (or the clipboard where it has none). Without a
// platform's way, the code is only shown, for the player to copy by hand.
#include <string>

class ILevelShare {
public:
    virtual ~ILevelShare() = default;
    // Hands the code on; returns what the player is told ("Code copied: ...").
    virtual std::string Share(const std::string& code) = 0;
};

namespace LevelShare {
// The platform's way (not owned), or null for none.
void Install(ILevelShare* share);
// Shares through the installed way; with none, says the code.
std::string Share(const std::string& code);
// The last code handed on in this process, for tests and scripts.
const std::string& LastShared();
} // namespace LevelShare
