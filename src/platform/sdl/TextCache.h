#pragma once
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/ui/TextMetrics.h"

struct SDL_Renderer;
struct SDL_Surface;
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
// A character DejaVu Sans lacks comes from the fallback face (bold by emboldening, as it has
// one weight), character by character, in the drawing and the measuring alike.
class TextCache : public engine::TextMetrics {
public:
    TextCache(SDL_Renderer* renderer, const std::string& fontDir, const std::string& fallbackFont = {});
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
    // Set at the whole pixel size the painter draws it at, hinted as drawn.
    float DrawnWidth(std::string_view utf8, float fontSize, bool bold, float pixelsPerUnit) const override;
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
    // The fallback face for drawing (sized to pixelSize) or measuring (pixelSize 0).
    TTF_Font* FallbackFont(bool bold, int pixelSize);
    // Whether a run needs the fallback for one of its characters.
    bool NeedsFallback(std::string_view utf8, TTF_Font* main);
    // Calls take(begin, end, fromFallback) for each stretch of one face, in order.
    template <class Take>
    void ForEachRun(std::string_view utf8, TTF_Font* main, TTF_Font* fallback, Take&& take);
    SDL_Surface* RenderMixed(const std::string& text, TTF_Font* main, TTF_Font* fallback);
    static std::string Key(const std::string& text, int pixelSize, bool bold);

    SDL_Renderer* m_Renderer;
    uint64_t m_Releases = 0;
    std::string m_FontPaths[2];
    // Resizing a font empties its glyph cache, so measuring has fonts of its own at one size
    // and the drawing fonts are resized only when the size drawn changes.
    TTF_Font* m_Fonts[2] = {nullptr, nullptr};
    int m_FontSizes[2] = {0, 0};
    TTF_Font* m_Measure[2] = {nullptr, nullptr};
    TTF_Font* m_Sized[2] = {nullptr, nullptr}; // measuring as drawn, at the size asked
    int m_SizedSizes[2] = {0, 0};
    // Widths as drawn, by Key(): a text laid out again at a scale seen before costs no font work.
    std::unordered_map<std::string, float> m_DrawnWidths;
    static constexpr size_t kMaxDrawnWidths = 4096;
    bool m_FontFailed[2] = {false, false};
    bool m_MeasureFailed[2] = {false, false};
    std::string m_FallbackPath;
    TTF_Font* m_Fallback[2] = {nullptr, nullptr};        // drawing, one per weight
    int m_FallbackSizes[2] = {0, 0};
    TTF_Font* m_FallbackMeasure[2] = {nullptr, nullptr}; // at the measuring size
    bool m_FallbackFailed = false;
    Lru m_Lru; // front = most recently used
    std::unordered_map<std::string, Lru::iterator> m_Index;

    static constexpr size_t kMaxEntries = 256;
};

} // namespace sawdust
