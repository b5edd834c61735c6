#include "platform/sdl/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/Log.h"

namespace sawdust {

TextCache::TextCache(SDL_Renderer* renderer, const std::string& fontDir) : m_Renderer(renderer) {
    m_FontPaths[0] = fontDir + "/DejaVuSans.ttf";
    m_FontPaths[1] = fontDir + "/DejaVuSans-Bold.ttf";
}

TextCache::~TextCache() {
    for (Entry& e : m_Lru) {
        if (e.text.texture) SDL_DestroyTexture(e.text.texture);
    }
    for (TTF_Font* font : m_Fonts) {
        if (font) TTF_CloseFont(font);
    }
    for (TTF_Font* font : m_Measure) {
        if (font) TTF_CloseFont(font);
    }
}

namespace {
constexpr int kMeasureSize = 64;
} // namespace

TTF_Font* TextCache::Font(bool bold) {
    const int i = bold ? 1 : 0;
    if (!m_Fonts[i] && !m_FontFailed[i]) {
        m_Fonts[i] = TTF_OpenFont(m_FontPaths[i].c_str(), 32);
        if (!m_Fonts[i]) {
            m_FontFailed[i] = true;
            engine::Log::Warning("text: cannot open " + m_FontPaths[i] + ": " + TTF_GetError() + " (text is not drawn)");
        } else {
            TTF_SetFontWrappedAlign(m_Fonts[i], TTF_WRAPPED_ALIGN_CENTER);
        }
    }
    return m_Fonts[i];
}

TTF_Font* TextCache::MeasuringFont(bool bold) {
    const int i = bold ? 1 : 0;
    if (!m_Measure[i] && !m_MeasureFailed[i] && Font(bold)) {
        m_Measure[i] = TTF_OpenFont(m_FontPaths[i].c_str(), kMeasureSize);
        m_MeasureFailed[i] = !m_Measure[i];
    }
    // Should the second open fail, the drawing font measures, resized each time.
    return m_Measure[i] ? m_Measure[i] : Font(bold);
}

float TextCache::Width(std::string_view utf8, float fontSize, bool bold) const {
    auto* self = const_cast<TextCache*>(this);
    TTF_Font* font = self->MeasuringFont(bold);
    if (!font) return Approximate().Width(utf8, fontSize, bold);
    if (utf8.empty()) return 0.0f;
    self->MeasureAt(font, bold);
    const std::string text(utf8);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return Approximate().Width(utf8, fontSize, bold);
    return static_cast<float>(w) * fontSize / static_cast<float>(kMeasureSize);
}

float TextCache::LineHeight(float fontSize, bool bold) const {
    auto* self = const_cast<TextCache*>(this);
    TTF_Font* font = self->MeasuringFont(bold);
    if (!font) return Approximate().LineHeight(fontSize, bold);
    self->MeasureAt(font, bold);
    return static_cast<float>(TTF_FontHeight(font)) * fontSize / static_cast<float>(kMeasureSize);
}

void TextCache::MeasureAt(TTF_Font* font, bool bold) {
    // Only when measuring fell back on the drawing font is there a size to set.
    if (font != m_Fonts[bold ? 1 : 0] || m_FontSizes[bold ? 1 : 0] == kMeasureSize) return;
    TTF_SetFontSize(font, kMeasureSize);
    m_FontSizes[bold ? 1 : 0] = kMeasureSize;
}

std::string TextCache::Key(const std::string& text, int pixelSize, bool bold) {
    return std::to_string(pixelSize) + (bold ? "b:" : "r:") + text;
}

TextTexture TextCache::Get(const std::string& text, int pixelSize, bool bold) {
    if (text.empty() || pixelSize < 1) return {};
    if (pixelSize > kMaxPixelSize) pixelSize = kMaxPixelSize;
    const std::string key = Key(text, pixelSize, bold);
    auto found = m_Index.find(key);
    if (found != m_Index.end()) {
        if (found->second != m_Lru.begin()) m_Lru.splice(m_Lru.begin(), m_Lru, found->second);
        return found->second->text;
    }

    TTF_Font* font = Font(bold);
    if (!font) return {};
    // One font per weight, resized on demand: rendered runs are cached, so resizing is rare.
    if (m_FontSizes[bold ? 1 : 0] != pixelSize) {
        TTF_SetFontSize(font, pixelSize);
        m_FontSizes[bold ? 1 : 0] = pixelSize;
    }
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surface = text.find('\n') == std::string::npos
                               ? TTF_RenderUTF8_Blended(font, text.c_str(), white)
                               : TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, 0);
    TextTexture run;
    if (surface) {
        run.texture = SDL_CreateTextureFromSurface(m_Renderer, surface);
        run.width = surface->w;
        run.height = surface->h;
        SDL_FreeSurface(surface);
    }
    if (run.texture) {
        SDL_SetTextureBlendMode(run.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(run.texture, SDL_ScaleModeLinear);
    } else {
        // Kept as an empty entry so a run that cannot be drawn logs once, not every frame.
        engine::Log::Warning("text: cannot render \"" + text + "\": " + SDL_GetError());
        run = {};
    }

    m_Lru.push_front({key, run});
    m_Index[key] = m_Lru.begin();
    while (m_Lru.size() > kMaxEntries) {
        if (m_Lru.back().text.texture) SDL_DestroyTexture(m_Lru.back().text.texture);
        ++m_Releases;
        m_Index.erase(m_Lru.back().key);
        m_Lru.pop_back();
    }
    return run;
}

} // namespace sawdust
