#pragma once
#include <list>
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "engine/Render.h"
#include "platform/sdl/ArtCache.h"
#include "platform/sdl/TextCache.h"
#include "platform/app/View.h"

namespace sawdust {

// Draws a frame's draw list with SDL_RenderGeometry: sprites and rects as quads, lines as
// triangle strips, text as quads of cached text runs. Consecutive items with the same
// texture go out in one call.
class Painter {
public:
    Painter(SDL_Renderer* renderer, ArtCache& art, TextCache& text);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    void Draw(const engine::DrawList& list, int pixelWidth, int pixelHeight);
    // What is on screen is gone (uncovered, resized): the next frame is drawn whole.
    void Invalidate();

private:
    struct Spaces {
        View view;
        engine::Affine pixels;
        float sx = 1.0f;
    };
    // One item of a frame: its fingerprint, its pixels and, once matched, its index last frame.
    struct Drawn {
        uint64_t digest = 0;
        SDL_Rect bounds{0, 0, 0, 0};
        uint32_t index = 0;
        int64_t previous = -1;
    };
    struct Match {
        uint64_t digest;
        uint32_t index;
    };
    Spaces SpacesFor(const engine::DrawList& list, int pixelWidth, int pixelHeight) const;
    SDL_Rect ItemBounds(const engine::DrawList& list, const engine::DrawItem& item, const engine::Affine& space,
                        float scale);
    // An opaque upright picture or rectangle over the whole window.
    bool CoversScreen(const engine::DrawItem& item, const engine::Affine& space);
    SDL_Rect ClipRectOf(const engine::DrawItem& item, const engine::Affine& space) const;
    // The pixels whose picture differs from the last frame's.
    SDL_Rect Damage();
    bool TextQuad(const engine::DrawItem& item, const engine::Affine& m, engine::Vec2 corners[4],
                  SDL_Texture*& texture);
    void DrawSprite(const engine::DrawItem& item, const engine::Affine& toPixels);
    // The texture a sprite is drawn with and the corners it goes to; false when nothing shows.
    bool SpriteArt(const engine::DrawItem& item, const engine::Affine& toPixels, engine::Vec2 corners[4],
                   ArtTexture& art);
    // An upright sprite far larger than the window as the crop of it that shows, the corners
    // moved to the crop's; false when the whole picture is to be drawn instead.
    bool CropArt(const engine::DrawItem& item, engine::Vec2 corners[4], ArtTexture& art);
    void DrawSliced(const engine::DrawItem& item, const engine::Affine& toPixels);
    void Clip(const engine::DrawItem& item, const engine::Affine& space);
    void DrawRect(const engine::DrawItem& item, const engine::Affine& toPixels);
    void DrawText(const engine::DrawItem& item, const engine::Affine& toPixels);
    void DrawLine(const engine::DrawList& list, const engine::DrawItem& item, const engine::Affine& toPixels,
                  float scale);
    // `opaque`: the texture has no transparent texel.
    void Quad(SDL_Texture* texture, const engine::Vec2 corners[4], const SDL_FPoint uv[4], SDL_Color color,
              bool opaque = false);
    void Begin(SDL_Texture* texture);
    void Flush();
    bool OffScreen(const engine::Vec2* points, int count) const;
    // An upright quad as one copy (or fill); false when it is not upright.
    bool Copy(SDL_Texture* texture, const engine::Vec2 corners[4], const SDL_FPoint uv[4], SDL_Color color, bool opaque);
    // What a scaled copy is scaled from and to.
    struct ScaleKey {
        SDL_Texture* source = nullptr;
        SDL_Rect src{0, 0, 0, 0};
        int w = 0;
        int h = 0;
        int flip = 0;
        bool replace = false; // copied over what is under it: kept in the window's format
        bool operator==(const ScaleKey& o) const {
            return source == o.source && SDL_RectEquals(&src, &o.src) && w == o.w && h == o.h && flip == o.flip &&
                   replace == o.replace;
        }
    };
    // A texture whose (0, 0, w, h) holds the picture scaled as `key` says, for a copy to `to`;
    // null when the picture is best drawn straight (no copy kept, and `to` is not cut by the
    // clip) or the renderer cannot make one.
    SDL_Texture* ScaledCopy(const ScaleKey& key, const SDL_Rect& to);
    // Drops every scaled copy once a texture they were made from may be gone.
    void CheckScaledSources();
    void DropScaled();
    SDL_Renderer* m_Renderer;
    // The software renderer maps triangles texel by texel without filtering, but copies
    // upright rectangles with its scalers: those go out as copies there.
    bool m_CopyUpright = false;
    bool m_PartialRedraw = false;
    bool m_Valid = false; // the screen holds the last frame drawn
    int m_LastWidth = 0;
    int m_LastHeight = 0;
    SDL_Color m_LastBackground{0, 0, 0, 0};
    SDL_Rect m_Area{0, 0, 0, 0}; // drawn this frame
    std::vector<Drawn> m_Prev, m_Cur, m_PrevSorted; // kept for their room
    std::vector<Match> m_CurSorted;
    ArtCache& m_Art;
    TextCache& m_Text;
    int m_Width = 0;
    int m_Height = 0;
    SDL_Texture* m_BatchTexture = nullptr;
    std::vector<SDL_Vertex> m_Vertices;
    std::vector<int> m_Indices;
    std::vector<engine::Vec2> m_Scratch;
    // Upright pictures drawn scaled (the software renderer's copies) are first scaled into a
    // picture of their own, then copied from it pixel for pixel: SDL's scaler samples a picture
    // cut by the repainted area a little off from the same picture drawn whole, and scaling the
    // same pieces again every frame took most of a scroll's time. A scaled copy is kept once it
    // has been drawn in two frames running, up to kScaledBudgetBytes, dropping those used
    // longest ago first; before that it is drawn straight, or scaled in scratch room for the
    // frame when the clip cuts it.
    struct Scaled {
        ScaleKey key;
        uint64_t hash = 0;
        SDL_Texture* texture = nullptr;
        size_t bytes = 0;
    };
    static constexpr size_t kScaledBudgetBytes = 24u << 20;
    std::list<Scaled> m_ScaledLru; // most recently used first
    std::unordered_map<uint64_t, std::list<Scaled>::iterator> m_ScaledIndex;
    size_t m_ScaledBytes = 0;
    std::vector<uint64_t> m_SeenNow, m_SeenBefore; // scaled without a kept copy: this frame, the last
    SDL_Texture* m_ScratchTexture = nullptr;
    int m_ScratchW = 0;
    int m_ScratchH = 0;
    Uint32 m_WindowFormat = SDL_PIXELFORMAT_ARGB8888;
    uint64_t m_ArtReleases = 0; // the art and text caches' counts when the copies were last checked
    uint64_t m_TextReleases = 0;
    // The last opaque rectangle filled this frame and what has been drawn inside it since: a
    // translucent rectangle wholly on it and clear of those is filled as the one opaque colour
    // the blend gives (a level thumbnail's blueprint cells), which costs a fraction of a blend.
    struct FillBase {
        bool valid = false;
        SDL_Rect rect{0, 0, 0, 0};
        SDL_Color color{0, 0, 0, 0};
    };
    FillBase m_FillBase;
    std::vector<SDL_Rect> m_FillTouched;
    static constexpr size_t kMaxFillTouched = 256;
    // Something `r` wide was drawn over what is there (an empty rect: anywhere).
    void Touched(const SDL_Rect& r);
    bool m_Clipping = false;
    SDL_Rect m_ClipRect{0, 0, 0, 0};
};

} // namespace sawdust
