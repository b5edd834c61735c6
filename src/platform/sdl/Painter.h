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
    Painter(SDL_Renderer* renderer, ArtCache& art, TextCache& text) : m_Renderer(renderer), m_Art(art), m_Text(text) {}

    void Draw(const engine::DrawList& list, int pixelWidth, int pixelHeight);

private:
    void DrawSprite(const engine::DrawItem& item, const engine::Affine& toPixels);
    void DrawSliced(const engine::DrawItem& item, const engine::Affine& toPixels);
    void Clip(const engine::DrawItem& item, const engine::Affine& space);
    void DrawRect(const engine::DrawItem& item, const engine::Affine& toPixels);
    void DrawText(const engine::DrawItem& item, const engine::Affine& toPixels);
    void DrawLine(const engine::DrawList& list, const engine::DrawItem& item, const engine::Affine& toPixels,
                  float scale);
    void Quad(SDL_Texture* texture, const engine::Vec2 corners[4], const SDL_FPoint uv[4], SDL_Color color);
    void Begin(SDL_Texture* texture);
    void Flush();
    bool OffScreen(const engine::Vec2* points, int count) const;

    SDL_Renderer* m_Renderer;
    ArtCache& m_Art;
    TextCache& m_Text;
    int m_Width = 0;
    int m_Height = 0;
    SDL_Texture* m_BatchTexture = nullptr;
    std::vector<SDL_Vertex> m_Vertices;
    std::vector<int> m_Indices;
    std::vector<engine::Vec2> m_Scratch;
    bool m_Clipping = false;
    SDL_Rect m_ClipRect{0, 0, 0, 0};
};

} // namespace sawdust
