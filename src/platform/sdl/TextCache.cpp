/*
 * Turns UTF-8 text into white SDL textures for drawing and measures the same text for layout. Get
 * answers from an LRU list with a hash index and renders only on a miss, while Width and
 * DrawnWidth measure through faces kept apart from the drawing ones. Both sides split text with
 * ForEachRun, so a character goes to the same face whether it is drawn or measured. Fonts open on
 * first use, and failed opens are remembered in flags. A resizable font has its current size
 * recorded beside it, and every resize must update that record or later text comes out at the
 * wrong size.
 */
#include "platform/sdl/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Log.h"

namespace sawdust {

TextCache::TextCache(SDL_Renderer* renderer, const std::string& fontDir, const std::string& fallbackFont)
    : m_Renderer(renderer), m_FallbackPath(fallbackFont) {
    m_FontPaths[0] = fontDir + "/DejaVuSans.ttf";
    m_FontPaths[1] = fontDir + "/DejaVuSans-Bold.ttf";
    // An empty path switches the fallback off from the start, without the warning a failed open
    // gives.
    m_FallbackFailed = m_FallbackPath.empty();
}

// Must run while the renderer and SDL_ttf are still up, because it destroys textures and closes
// fonts. The window's destructor keeps that order by dropping this cache before the renderer.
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
    for (TTF_Font* font : m_Sized) {
        if (font) TTF_CloseFont(font);
    }
    for (TTF_Font* font : m_Fallback) {
        if (font) TTF_CloseFont(font);
    }
    for (TTF_Font* font : m_FallbackMeasure) {
        if (font) TTF_CloseFont(font);
    }
}

namespace {
constexpr int kMeasureSize = 64;

// The code point that starts at `i` (advancing `i` past it); a broken sequence reads as U+FFFD.
Uint32 NextCodePoint(std::string_view s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    // The lead byte gives the sequence length. A stray continuation byte (0x80 to 0xBF) counts as
    // length 1 and so falls into the branch below.
    const size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (n == 1 || i + n > s.size()) {
        // Advancing a single byte for a broken or cut-off sequence lets decoding pick up again at
        // the next byte, and guarantees that callers' loops end.
        ++i;
        return lead < 0x80 ? lead : 0xFFFD;
    }
    // The mask keeps the payload bits of the lead, and each following byte adds six more. For C3
    // A9, n is 2 and the mask 0x1F, so 3 shifted by six plus 0x29 gives U+00E9.
    Uint32 cp = lead & (0xFF >> (n + 1));
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (byte(i + k) & 0x3F);
    i += n;
    return cp;
}
} // namespace

TTF_Font* TextCache::FallbackFont(bool bold, int pixelSize) {
    if (m_FallbackFailed) return nullptr;
    const int i = bold ? 1 : 0;
    // A reference to the slot, so the open below stores straight into the member. Size 0 picks the
    // measuring face, which stays at kMeasureSize and is never resized.
    TTF_Font*& font = pixelSize > 0 ? m_Fallback[i] : m_FallbackMeasure[i];
    if (!font) {
        font = TTF_OpenFont(m_FallbackPath.c_str(), pixelSize > 0 ? pixelSize : kMeasureSize);
        if (!font) {
            // One flag covers both weights and both uses: after a single failed open, every later
            // call returns null and text stays with the main face.
            m_FallbackFailed = true;
            engine::Log::Warning("text: cannot open the fallback font " + m_FallbackPath + ": " + TTF_GetError() +
                                 " (characters DejaVu Sans lacks show as boxes)");
            return nullptr;
        }
        if (bold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
        if (pixelSize > 0) m_FallbackSizes[i] = pixelSize;
    }
    if (pixelSize > 0 && m_FallbackSizes[i] != pixelSize) {
        TTF_SetFontSize(font, pixelSize);
        m_FallbackSizes[i] = pixelSize;
    }
    return font;
}

// True as soon as the main face lacks one character, even if the fallback lacks it too; ForEachRun
// settles that per character. A false result spares the caller from opening the fallback at all.
bool TextCache::NeedsFallback(std::string_view utf8, TTF_Font* main) {
    if (m_FallbackFailed) return false;
    for (size_t i = 0; i < utf8.size();) {
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            ++i; // DejaVu Sans has all of ASCII
            continue;
        }
        const Uint32 cp = NextCodePoint(utf8, i);
        if (!TTF_GlyphIsProvided32(main, cp)) return true;
    }
    return false;
}

// Offsets are in bytes. If only the fallback has a three-byte character between "a" and "b", the
// calls are (0,1,false), (1,4,true) and (4,5,false). Empty text makes no call.
template <class Take>
void TextCache::ForEachRun(std::string_view utf8, TTF_Font* main, TTF_Font* fallback, Take&& take) {
    size_t start = 0;
    bool current = false;
    for (size_t i = 0; i < utf8.size();) {
        const size_t at = i;
        const Uint32 cp = NextCodePoint(utf8, i);
        // A character neither face has stays with the main one, which draws its missing box.
        const bool fromFallback = cp >= 0x80 && !TTF_GlyphIsProvided32(main, cp) &&
                                  TTF_GlyphIsProvided32(fallback, cp);
        // At the first character at equals start, so the initial value of current cannot produce
        // an empty run when the text opens with a fallback character.
        if (at > start && fromFallback != current) {
            take(start, at, current);
            start = at;
        }
        current = fromFallback;
    }
    if (utf8.size() > start) take(start, utf8.size(), current);
}

TTF_Font* TextCache::Font(bool bold) {
    const int i = bold ? 1 : 0;
    if (!m_Fonts[i] && !m_FontFailed[i]) {
        m_Fonts[i] = TTF_OpenFont(m_FontPaths[i].c_str(), 32);
        if (!m_Fonts[i]) {
            // Remembered so that the file is not tried again, and the warning not repeated, for
            // each text.
            m_FontFailed[i] = true;
            engine::Log::Warning("text: cannot open " + m_FontPaths[i] + ": " + TTF_GetError() + " (text is not drawn)");
        } else {
            // Matters only for text with line breaks; RenderMixed centres its lines to match.
            TTF_SetFontWrappedAlign(m_Fonts[i], TTF_WRAPPED_ALIGN_CENTER);
        }
    }
    return m_Fonts[i];
}

TTF_Font* TextCache::MeasuringFont(bool bold) {
    const int i = bold ? 1 : 0;
    // Font goes first so that a missing file is reported once, by its warning, and not tried again
    // here.
    if (!m_Measure[i] && !m_MeasureFailed[i] && Font(bold)) {
        m_Measure[i] = TTF_OpenFont(m_FontPaths[i].c_str(), kMeasureSize);
        m_MeasureFailed[i] = !m_Measure[i];
    }
    // Should the second open fail, the drawing font measures, resized each time.
    return m_Measure[i] ? m_Measure[i] : Font(bold);
}

// Adds up the pixel widths of the runs at kMeasureSize and scales the sum: 96 pixels at 64 become
// 48 units at font size 32. Without a font, or if any run fails to measure, the whole text gets
// the approximate width instead of a partial sum.
float TextCache::Width(std::string_view utf8, float fontSize, bool bold) const {
    auto* self = const_cast<TextCache*>(this);
    TTF_Font* font = self->MeasuringFont(bold);
    if (!font) return Approximate().Width(utf8, fontSize, bold);
    if (utf8.empty()) return 0.0f;
    self->MeasureAt(font, bold);
    TTF_Font* fallback = self->NeedsFallback(utf8, font) ? self->FallbackFont(bold, 0) : nullptr;
    int total = 0;
    bool failed = false;
    auto measure = [&](size_t begin, size_t end, bool fromFallback) {
        const std::string run(utf8.substr(begin, end - begin));
        int w = 0, h = 0;
        failed = failed || TTF_SizeUTF8(fromFallback ? fallback : font, run.c_str(), &w, &h) != 0;
        total += w;
    };
    if (fallback) {
        self->ForEachRun(utf8, font, fallback, measure);
    } else {
        measure(0, utf8.size(), false);
    }
    if (failed) return Approximate().Width(utf8, fontSize, bold);
    return static_cast<float>(total) * fontSize / static_cast<float>(kMeasureSize);
}

// Hinting makes widths at small sizes differ from scaled ones, so this measures at the rounded
// pixel size. Font size 20 at 1.5 pixels per unit is measured at 30; a run of 90 pixels is stored
// as 3 per unit and returned as 60.
float TextCache::DrawnWidth(std::string_view utf8, float fontSize, bool bold, float pixelsPerUnit) const {
    const float wanted = fontSize * pixelsPerUnit;
    if (utf8.empty() || wanted < 1.0f) return Width(utf8, fontSize, bold);
    auto* self = const_cast<TextCache*>(this);
    const int i = bold ? 1 : 0;
    // Capped at the same limit as Get, so text beyond it is measured at the size it is rendered
    // at.
    const int pixelSize = std::clamp(static_cast<int>(std::lround(wanted)), 1, kMaxPixelSize);
    const std::string key = Key(std::string(utf8), pixelSize, bold);
    if (auto known = m_DrawnWidths.find(key); known != m_DrawnWidths.end()) return known->second * fontSize;
    // This face is separate from the drawing one, so that measuring at many sizes does not keep
    // emptying the drawing font's glyph cache.
    if (!self->m_Sized[i]) {
        if (!self->Font(bold)) return Width(utf8, fontSize, bold);
        self->m_Sized[i] = TTF_OpenFont(m_FontPaths[i].c_str(), pixelSize);
        if (!self->m_Sized[i]) return Width(utf8, fontSize, bold);
        self->m_SizedSizes[i] = pixelSize;
    }
    TTF_Font* font = self->m_Sized[i];
    if (m_SizedSizes[i] != pixelSize) {
        TTF_SetFontSize(font, pixelSize);
        self->m_SizedSizes[i] = pixelSize;
    }
    TTF_Font* fallback = self->NeedsFallback(utf8, font) ? self->FallbackFont(bold, pixelSize) : nullptr;
    int total = 0;
    auto measure = [&](size_t begin, size_t end, bool fromFallback) {
        const std::string run(utf8.substr(begin, end - begin));
        int w = 0, h = 0;
        if (TTF_SizeUTF8(fromFallback ? fallback : font, run.c_str(), &w, &h) == 0) total += w;
    };
    if (fallback) {
        self->ForEachRun(utf8, font, fallback, measure);
    } else {
        measure(0, utf8.size(), false);
    }
    // Kept per unit of font size: the pixel size fixes the run, the font size only scales it.
    const float perUnit = static_cast<float>(total) / static_cast<float>(pixelSize);
    // The table is emptied whole when full; entries are plain numbers and can be measured again.
    if (self->m_DrawnWidths.size() >= kMaxDrawnWidths) self->m_DrawnWidths.clear();
    self->m_DrawnWidths.emplace(key, perUnit);
    return perUnit * fontSize;
}

// Uses the main face alone, even for text that needs the fallback, just as RenderMixed gives every
// line the main face's height.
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
    // Recording the size here makes the next Get see the change and set its own size again.
    m_FontSizes[bold ? 1 : 0] = kMeasureSize;
}

SDL_Surface* TextCache::RenderMixed(const std::string& text, TTF_Font* main, TTF_Font* fallback) {
    // Each line's runs side by side on the main face's baseline, the lines centred one under
    // another as the wrapped rendering sets them; every line is as tall as a line of the main face.
    const SDL_Color white{255, 255, 255, 255};
    const int ascent = TTF_FontAscent(main), lineHeight = TTF_FontHeight(main), skip = TTF_FontLineSkip(main);
    struct Piece {
        SDL_Surface* surface;
        int line, x, y;
    };
    std::vector<Piece> pieces;
    std::vector<int> widths;
    size_t lineStart = 0;
    // The comparison includes the end of the text, so a trailing line break still adds an empty
    // line: "a\n" gives two lines.
    while (lineStart <= text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = text.size();
        const std::string_view line = std::string_view(text).substr(lineStart, lineEnd - lineStart);
        const int index = static_cast<int>(widths.size());
        int x = 0;
        ForEachRun(line, main, fallback, [&](size_t begin, size_t end, bool fromFallback) {
            TTF_Font* face = fromFallback ? fallback : main;
            const std::string run(line.substr(begin, end - begin));
            SDL_Surface* s = TTF_RenderUTF8_Blended(face, run.c_str(), white);
            if (!s) return;
            // Lines up the baselines: with ascents of 28 for the main face and 33 for the
            // fallback, y is -5 and the piece starts above its line, to be cut below.
            pieces.push_back({s, index, x, ascent - TTF_FontAscent(face)});
            x += s->w;
        });
        widths.push_back(x);
        lineStart = lineEnd + 1;
    }
    int width = 0;
    for (int w : widths) width = std::max(width, w);
    const int lines = static_cast<int>(widths.size());
    SDL_Surface* out = width > 0 ? SDL_CreateRGBSurfaceWithFormat(0, width, lineHeight + (lines - 1) * skip, 32,
                                                                 SDL_PIXELFORMAT_ARGB8888)
                                 : nullptr;
    // Runs even when there is no output surface, since the pieces must be freed either way.
    for (Piece& p : pieces) {
        if (out) {
            // Copies colour and alpha as they are. Blending onto the transparent surface would
            // darken the white at soft glyph edges, and the texture must hold straight alpha.
            SDL_SetSurfaceBlendMode(p.surface, SDL_BLENDMODE_NONE);
            SDL_Rect to{p.x + (width - widths[static_cast<size_t>(p.line)]) / 2, p.line * skip + p.y, p.surface->w, p.surface->h};
            // A taller fallback glyph is cut at the line's edges, as the layout gives it no more room.
            SDL_Rect from{0, 0, p.surface->w, p.surface->h};
            const int top = p.line * skip, bottom = top + lineHeight;
            if (to.y < top) {
                from.y = top - to.y;
                from.h -= from.y;
                to.y = top;
            }
            if (to.y + from.h > bottom) from.h = bottom - to.y;
            if (from.h > 0) SDL_BlitSurface(p.surface, &from, out, &to);
        }
        SDL_FreeSurface(p.surface);
    }
    return out;
}

// The size ends at the weight letter, so text that begins with digits cannot be confused with
// another size: "Hi" at 24 in bold is "24b:Hi".
std::string TextCache::Key(const std::string& text, int pixelSize, bool bold) {
    return std::to_string(pixelSize) + (bold ? "b:" : "r:") + text;
}

// The cache keeps ownership of the returned texture, which may be destroyed once enough other runs
// push its entry out. Callers should ask again instead of holding on to it.
TextTexture TextCache::Get(const std::string& text, int pixelSize, bool bold) {
    if (text.empty() || pixelSize < 1) return {};
    // Clamped before the key is made, so sizes 600 and 512 share one entry.
    if (pixelSize > kMaxPixelSize) pixelSize = kMaxPixelSize;
    const std::string key = Key(text, pixelSize, bold);
    auto found = m_Index.find(key);
    if (found != m_Index.end()) {
        // Splicing moves the node without invalidating its iterator, so the index needs no update.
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
    TTF_Font* fallback = NeedsFallback(text, font) ? FallbackFont(bold, pixelSize) : nullptr;
    SDL_Surface* surface = fallback                             ? RenderMixed(text, font, fallback)
                           : text.find('\n') == std::string::npos ? TTF_RenderUTF8_Blended(font, text.c_str(), white)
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
        // A failed upload leaves the surface's width and height set; this clears them along with
        // the null texture.
        run = {};
    }

    m_Lru.push_front({key, run});
    m_Index[key] = m_Lru.begin();
    // The new entry sits at the front, so trimming from the back cannot remove the run about to be
    // returned.
    while (m_Lru.size() > kMaxEntries) {
        if (m_Lru.back().text.texture) SDL_DestroyTexture(m_Lru.back().text.texture);
        ++m_Releases;
        // Must come before pop_back, which destroys the key being looked up.
        m_Index.erase(m_Lru.back().key);
        m_Lru.pop_back();
    }
    return run;
}

} // namespace sawdust
