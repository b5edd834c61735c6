#pragma once
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

#include "engine/ui/TextMetrics.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace sawdust {

struct TextTexture {
    SDL_Texture* texture = nullptr; // white glyphs with straight alpha; tint through vertex colour
    int width = 0;
    int height = 0;
};

// Text runs rendered by SDL_ttf, kept by (string, pixel size, bold). Colour is left out of the
// key so fades do not re-render. The least recently used runs go once the cache is full.
// It also measures for the UI's layout with the same fonts, so wrapped lines fit as drawn.
class TextCache : public engine::TextMetrics {
public:
    TextCache(SDL_Renderer* renderer, const std::string& fontDir);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Null texture when the text is empty or no font could be opened.
    TextTexture Get(const std::string& text, int pixelSize, bool bold);

    size_t Size() const { return m_Lru.size(); }
    // Counts the textures given back so far (see ArtCache::Releases).
    uint64_t Releases() const { return m_Releases; }

    // Measured at one reference size and scaled: glyph advances grow in proportion.
    float Width(std::string_view utf8, float fontSize, bool bold) const override;
    float LineHeight(float fontSize, bool bold) const override;
    static constexpr int kMaxPixelSize = 512;

private:
    struct Entry {
        std::string key;
        TextTexture text;
    };
    using Lru = std::list<Entry>;

    TTF_Font* Font(bool bold);
    TTF_Font* MeasuringFont(bool bold);
    void MeasureAt(TTF_Font* font, bool bold);
    static std::string Key(const std::string& text, int pixelSize, bool bold);

    SDL_Renderer* m_Renderer;
    uint64_t m_Releases = 0;
    std::string m_FontPaths[2];
    // Resizing a font empties its glyph cache, so measuring has fonts of its own at one size
    // and the drawing fonts are resized only when the size drawn changes.
    TTF_Font* m_Fonts[2] = {nullptr, nullptr};
    int m_FontSizes[2] = {0, 0};
    TTF_Font* m_Measure[2] = {nullptr, nullptr};
    bool m_FontFailed[2] = {false, false};
    bool m_MeasureFailed[2] = {false, false};
    Lru m_Lru; // front = most recently used
    std::unordered_map<std::string, Lru::iterator> m_Index;

    static constexpr size_t kMaxEntries = 256;
};

} // namespace sawdust
