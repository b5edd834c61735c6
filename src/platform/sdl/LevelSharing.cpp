#include "platform/sdl/LevelSharing.h"

#include <SDL.h>

#include <string>

namespace sawdust {
namespace {

class ClipboardShare : public ILevelShare {
public:
    std::string Share(const std::string& code) override {
        if (SDL_SetClipboardText(code.c_str()) != 0) return "Code: " + code + " (the clipboard is not there)";
        return "Code copied: " + code;
    }
};

} // namespace

ILevelShare& PlatformLevelShare() {
    static ClipboardShare share;
    return share;
}

} // namespace sawdust
