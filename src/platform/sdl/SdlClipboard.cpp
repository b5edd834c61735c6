/*
 * Passes text to and from SDL's clipboard, logging a failed write and answering each read through
 * its callback before RequestText returns.
 */
#include "platform/sdl/SdlClipboard.h"

#include <SDL.h>

#include "engine/Log.h"

namespace sawdust {

namespace {

class Desktop final : public IClipboard {
public:
    bool SetText(const std::string& text) override {
        if (SDL_SetClipboardText(text.c_str()) == 0) return true;
        engine::Log::Warning(std::string("clipboard: the text could not be put there: ") + SDL_GetError());
        return false;
    }
    void RequestText(TextReply reply) override {
        if (!SDL_HasClipboardText()) {
            reply(false, "the clipboard holds no text");
            return;
        }
        char* text = SDL_GetClipboardText();
        // Copied before the SDL buffer is freed; null becomes empty, since a std::string cannot be
        // built from null.
        const std::string copy = text ? text : "";
        SDL_free(text);
        // An empty read counts as failure, so the second argument is then the reason.
        reply(!copy.empty(), copy.empty() ? std::string("the clipboard holds no text") : copy);
    }
};

} // namespace

IClipboard& SdlClipboard() {
    static Desktop clipboard;
    return clipboard;
}

} // namespace sawdust
