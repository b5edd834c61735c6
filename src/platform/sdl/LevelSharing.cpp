/*
 * Puts a level code on the clipboard through SDL and returns the message that fits success or
 * failure, with the code in both.
 */
#include "platform/sdl/LevelSharing.h"

#include <SDL.h>

#include <string>

#include "infra/Strings.h"

namespace sawdust {
namespace {

class ClipboardShare : public ILevelShare {
public:
    std::string Share(const std::string& code) override {
        if (SDL_SetClipboardText(code.c_str()) != 0) return TrFormat("share.noClipboard", {code});
        return TrFormat("share.copied", {code});
    }
};

} // namespace

ILevelShare& PlatformLevelShare() {
    static ClipboardShare share;
    return share;
}

} // namespace sawdust
