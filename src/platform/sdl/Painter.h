#pragma once
#include <vector>

#include <SDL.h>

#include "engine/Render.h"
#include "platform/sdl/ArtCache.h"
#include "platform/sdl/TextCache.h"
#include "platform/sdl/View.h"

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
    // The part `src` of a texture scaled once to w x h (flipped as `flip` says), kept
    // for the frames after; null when the renderer cannot make one.
    SDL_Texture* Prescaled(SDL_Texture* texture, const SDL_Rect& src, int w, int h, int flip);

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
    // Big pictures drawn scaled, scaled once: SDL's scaler samples a picture cut by the
    // repainted area a little off from the same picture drawn whole, and scaling a window's
    // worth of pixels every frame of a scroll costs more than all the rest of the frame.
    struct Scaled {
        SDL_Texture* source = nullptr;
        SDL_Rect src{0, 0, 0, 0};
        int w = 0;
        int h = 0;
        int flip = 0;
        SDL_Texture* texture = nullptr;
    };
    static constexpr size_t kMaxScaled = 4;
    std::vector<Scaled> m_Scaled; // most recently used last
    uint64_t m_ArtReleases = 0;   // the art cache's count when m_Scaled was last checked
    bool m_Clipping = false;
    SDL_Rect m_ClipRect{0, 0, 0, 0};
};

} // namespace sawdust
