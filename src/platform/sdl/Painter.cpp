#include "platform/sdl/Painter.h"

#include <algorithm>
#include <cmath>

namespace sawdust {

using engine::Affine;
using engine::Color;
using engine::DrawItem;
using engine::Vec2;

namespace {

uint8_t Channel(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

SDL_Color ToSdl(Color c, bool premultiplied) {
    const float a = std::clamp(c.a, 0.0f, 1.0f);
    if (premultiplied) return {Channel(c.r * a), Channel(c.g * a), Channel(c.b * a), Channel(a)};
    return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(a)};
}

float Length(float x, float y) { return std::sqrt(x * x + y * y); }

Vec2 Normalized(Vec2 v) {
    const float l = v.Length();
    return l > 0.0f ? v / l : Vec2{0.0f, 0.0f};
}

Vec2 Perp(Vec2 v) { return {-v.y, v.x}; }

float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

} // namespace

void Painter::Draw(const engine::DrawList& list, int pixelWidth, int pixelHeight) {
    m_Width = pixelWidth;
    m_Height = pixelHeight;
    const View view = View::Fit(list.camera, list.screenSize, pixelWidth, pixelHeight);
    m_Art.SetViewScale(view.worldScale);

    const SDL_Color bg = ToSdl(list.camera.background.WithAlpha(1.0f), false);
    SDL_SetRenderDrawColor(m_Renderer, bg.r, bg.g, bg.b, 255);
    SDL_RenderClear(m_Renderer);
    SDL_SetRenderDrawBlendMode(m_Renderer, SDL_BLENDMODE_BLEND);

    // The UI laid itself out for list.pixelSize; a different drawable (a screenshot) stretches it.
    const float sx = list.pixelSize.x > 0.0f ? static_cast<float>(pixelWidth) / list.pixelSize.x : 1.0f;
    const float sy = list.pixelSize.y > 0.0f ? static_cast<float>(pixelHeight) / list.pixelSize.y : 1.0f;
    const Affine pixels{sx, 0, 0, -sy, 0, static_cast<float>(pixelHeight)};
    m_Clipping = false;
    SDL_RenderSetClipRect(m_Renderer, nullptr);

    for (const DrawItem& item : list.items) {
        const bool world = item.space == engine::DrawSpace::World;
        const bool ui = item.space == engine::DrawSpace::Pixels;
        const Affine& space = world ? view.world : ui ? pixels : view.screen;
        const float scale = world ? view.worldScale : ui ? sx : view.screenScale;
        Clip(item, space);
        switch (item.kind) {
        case DrawItem::Kind::Sprite:
            if (item.sliced) {
                DrawSliced(item, space * item.transform);
            } else {
                DrawSprite(item, space * item.transform);
            }
            break;
        case DrawItem::Kind::Rect: DrawRect(item, space * item.transform); break;
        case DrawItem::Kind::Text: DrawText(item, space * item.transform); break;
        case DrawItem::Kind::Line: DrawLine(list, item, space, scale); break;
        }
    }
    Flush();
    if (m_Clipping) SDL_RenderSetClipRect(m_Renderer, nullptr);
}

void Painter::Clip(const DrawItem& item, const Affine& space) {
    if (!item.clip) {
        if (m_Clipping) {
            Flush();
            SDL_RenderSetClipRect(m_Renderer, nullptr);
            m_Clipping = false;
        }
        return;
    }
    // The item's clip rectangle in window pixels, top-left origin as SDL wants it.
    const Vec2 a = space.Apply({item.clipRect.x, item.clipRect.y});
    const Vec2 b = space.Apply({item.clipRect.x + item.clipRect.w, item.clipRect.y + item.clipRect.h});
    const int x0 = static_cast<int>(std::floor(std::min(a.x, b.x))), x1 = static_cast<int>(std::ceil(std::max(a.x, b.x)));
    const int y0 = static_cast<int>(std::floor(std::min(a.y, b.y))), y1 = static_cast<int>(std::ceil(std::max(a.y, b.y)));
    const SDL_Rect rect{x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
    if (m_Clipping && rect.x == m_ClipRect.x && rect.y == m_ClipRect.y && rect.w == m_ClipRect.w &&
        rect.h == m_ClipRect.h) {
        return;
    }
    Flush();
    SDL_RenderSetClipRect(m_Renderer, &rect);
    m_ClipRect = rect;
    m_Clipping = true;
}

void Painter::DrawSliced(const DrawItem& item, const Affine& m) {
    if (!item.sprite) return;
    const Vec2 corners[4] = {m.Apply({0, 0}), m.Apply({1, 0}), m.Apply({1, 1}), m.Apply({0, 1})};
    if (OffScreen(corners, 4)) return;
    // Rasterize so the borders land at about one texel per pixel: crisp corners.
    const float w = Length(m.a, m.b), h = Length(m.c, m.d);
    float texW = 0.0f, texH = 0.0f;
    for (int side : {0, 2}) {
        if (item.sliceSource[side] > 0.0f) texW = std::max(texW, item.sliceTarget[side] * w / item.sliceSource[side]);
    }
    for (int side : {1, 3}) {
        if (item.sliceSource[side] > 0.0f) texH = std::max(texH, item.sliceTarget[side] * h / item.sliceSource[side]);
    }
    // The cache sizes pictures by their longest side.
    const float aspect = item.sprite->size.y > 0.0f ? std::max(item.sprite->size.x / item.sprite->size.y, 1e-3f) : 1.0f;
    const float pixels = aspect >= 1.0f ? std::max(texW, texH * aspect) : std::max(texW / aspect, texH);
    const ArtTexture art = m_Art.Get(item.sprite->name, std::max(pixels, 1.0f));
    if (!art.texture) return;
    const SDL_Color color = ToSdl(item.color, art.premultiplied);
    // Grid lines across the unit square (target) and across the picture (source).
    const float xs[4] = {0.0f, item.sliceTarget[0], 1.0f - item.sliceTarget[2], 1.0f};
    const float ys[4] = {0.0f, item.sliceTarget[1], 1.0f - item.sliceTarget[3], 1.0f};
    const float us[4] = {0.0f, item.sliceSource[0], 1.0f - item.sliceSource[2], 1.0f};
    const float vs[4] = {0.0f, item.sliceSource[1], 1.0f - item.sliceSource[3], 1.0f};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
            const Vec2 q[4] = {m.Apply({xs[i], ys[j]}), m.Apply({xs[i + 1], ys[j]}), m.Apply({xs[i + 1], ys[j + 1]}),
                               m.Apply({xs[i], ys[j + 1]})};
            // Texture rows run top-down; the sprite's y runs up.
            const SDL_FPoint uv[4] = {{us[i], 1.0f - vs[j]}, {us[i + 1], 1.0f - vs[j]}, {us[i + 1], 1.0f - vs[j + 1]},
                                      {us[i], 1.0f - vs[j + 1]}};
            Quad(art.texture, q, uv, color);
        }
    }
}

bool Painter::OffScreen(const Vec2* points, int count) const {
    float minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (int i = 1; i < count; ++i) {
        minX = std::min(minX, points[i].x);
        maxX = std::max(maxX, points[i].x);
        minY = std::min(minY, points[i].y);
        maxY = std::max(maxY, points[i].y);
    }
    return maxX < 0.0f || maxY < 0.0f || minX > static_cast<float>(m_Width) || minY > static_cast<float>(m_Height);
}

void Painter::Begin(SDL_Texture* texture) {
    if (texture != m_BatchTexture) {
        Flush();
        m_BatchTexture = texture;
    }
}

void Painter::Flush() {
    if (!m_Indices.empty()) {
        SDL_RenderGeometry(m_Renderer, m_BatchTexture, m_Vertices.data(), static_cast<int>(m_Vertices.size()),
                           m_Indices.data(), static_cast<int>(m_Indices.size()));
    }
    m_Vertices.clear();
    m_Indices.clear();
}

void Painter::Quad(SDL_Texture* texture, const Vec2 corners[4], const SDL_FPoint uv[4], SDL_Color color) {
    Begin(texture);
    const int base = static_cast<int>(m_Vertices.size());
    for (int i = 0; i < 4; ++i) m_Vertices.push_back({{corners[i].x, corners[i].y}, color, uv[i]});
    for (int i : {0, 1, 2, 0, 2, 3}) m_Indices.push_back(base + i);
}

void Painter::DrawSprite(const DrawItem& item, const Affine& m) {
    if (!item.sprite) return;
    // Unit square corners, counter-clockwise from the bottom-left in the sprite's space.
    Vec2 corners[4] = {m.Apply({0, 0}), m.Apply({1, 0}), m.Apply({1, 1}), m.Apply({0, 1})};
    if (OffScreen(corners, 4)) return;
    // Upright world pictures land on whole pixels: cells that meet share their edge pixel
    // exactly, so no half-covered, lighter line shows between them at any scale.
    if (item.space == engine::DrawSpace::World && m.b == 0.0f && m.c == 0.0f) {
        for (Vec2& c : corners) c = {std::round(c.x), std::round(c.y)};
        if (corners[0].x == corners[1].x || corners[0].y == corners[3].y) return;
    }
    const float pixels = std::max(Length(m.a, m.b), Length(m.c, m.d));
    const ArtTexture art = m_Art.Get(item.sprite->name, pixels);
    if (!art.texture) return;
    // Texture rows run top-down; the sprite's y runs up.
    const float u0 = item.flipX ? 1.0f : 0.0f, u1 = 1.0f - u0;
    const float vBottom = item.flipY ? 0.0f : 1.0f, vTop = 1.0f - vBottom;
    const SDL_FPoint uv[4] = {{u0, vBottom}, {u1, vBottom}, {u1, vTop}, {u0, vTop}};
    Quad(art.texture, corners, uv, ToSdl(item.color, art.premultiplied));
}

void Painter::DrawRect(const DrawItem& item, const Affine& m) {
    const Vec2 corners[4] = {m.Apply({0, 0}), m.Apply({1, 0}), m.Apply({1, 1}), m.Apply({0, 1})};
    if (OffScreen(corners, 4)) return;
    const SDL_FPoint uv[4] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    Quad(nullptr, corners, uv, ToSdl(item.color, false));
}

void Painter::DrawText(const DrawItem& item, const Affine& m) {
    if (item.text.empty() || item.fontSize <= 0.0f) return;
    const float pixelsPerUnit = std::sqrt(std::fabs(m.Determinant()));
    const int pixelSize = std::clamp(static_cast<int>(std::lround(item.fontSize * pixelsPerUnit)), 1,
                                     TextCache::kMaxPixelSize);
    if (item.fontSize * pixelsPerUnit < 1.0f) return;
    const TextTexture run = m_Text.Get(item.text, pixelSize, item.bold);
    if (!run.texture) return;

    // The run in the text's own units: the origin is the aligned edge (or centre) at mid height.
    const float unitsPerTexel = item.fontSize / static_cast<float>(pixelSize);
    const float w = run.width * unitsPerTexel;
    const float h = run.height * unitsPerTexel;
    const float left = item.align == engine::TextAlign::Left ? 0.0f
                       : item.align == engine::TextAlign::Right ? -w
                                                                 : -0.5f * w;
    Vec2 corners[4] = {m.Apply({left, -0.5f * h}), m.Apply({left + w, -0.5f * h}), m.Apply({left + w, 0.5f * h}),
                       m.Apply({left, 0.5f * h})};
    if (OffScreen(corners, 4)) return;
    // Upright text at its native size stays crisp only on whole pixels.
    if (m.b == 0.0f && m.c == 0.0f && std::abs(run.width - (corners[1].x - corners[0].x)) < 0.5f) {
        const Vec2 shift{std::round(corners[3].x) - corners[3].x, std::round(corners[3].y) - corners[3].y};
        for (Vec2& c : corners) c += shift;
    }
    const SDL_FPoint uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    Quad(run.texture, corners, uv, ToSdl(item.color, false));
}

void Painter::DrawLine(const engine::DrawList& list, const DrawItem& item, const Affine& toPixels, float scale) {
    if (item.pointCount < 2 || item.firstPoint + item.pointCount > list.points.size()) return;
    // Points in pixels, without repeats (they have no direction).
    m_Scratch.clear();
    for (uint32_t i = 0; i < item.pointCount; ++i) {
        const Vec2 p = toPixels.Apply(list.points[item.firstPoint + i]);
        if (m_Scratch.empty() || engine::Distance(m_Scratch.back(), p) > 0.01f) m_Scratch.push_back(p);
    }
    const size_t n = m_Scratch.size();
    if (n < 2) return;

    ArtTexture art;
    if (item.sprite) art = m_Art.Get(item.sprite->name, std::max(item.startWidth, item.endWidth) * scale);
    Begin(art.texture);

    float total = 0.0f;
    for (size_t i = 1; i < n; ++i) total += engine::Distance(m_Scratch[i - 1], m_Scratch[i]);
    float along = 0.0f;
    const int base = static_cast<int>(m_Vertices.size());
    for (size_t i = 0; i < n; ++i) {
        if (i > 0) along += engine::Distance(m_Scratch[i - 1], m_Scratch[i]);
        const float t = total > 0.0f ? along / total : 0.0f;
        const Vec2 in = i > 0 ? Normalized(m_Scratch[i] - m_Scratch[i - 1]) : Vec2{};
        const Vec2 out = i + 1 < n ? Normalized(m_Scratch[i + 1] - m_Scratch[i]) : Vec2{};
        // Miter join: the offset along the bisector, lengthened by 1/cos of the half turn,
        // capped so sharp turns do not spike.
        Vec2 normal = Perp(i == 0 ? out : i + 1 == n ? in : Normalized(in + out));
        if (normal.Length() < 0.5f) normal = Perp(out.Length() > 0.0f ? out : in);
        float miter = 1.0f;
        if (i > 0 && i + 1 < n) miter = 1.0f / std::max(Dot(normal, Perp(out)), 0.5f);
        const float half = std::max(0.5f, 0.5f * engine::Lerp(item.startWidth, item.endWidth, t) * scale) * miter;
        const SDL_Color color = ToSdl(engine::Lerp(item.color, item.endColor, t), art.premultiplied);
        const float v0 = item.flipY ? 1.0f : 0.0f;
        const Vec2 a = m_Scratch[i] + normal * half;
        const Vec2 b = m_Scratch[i] - normal * half;
        m_Vertices.push_back({{a.x, a.y}, color, {t, v0}});
        m_Vertices.push_back({{b.x, b.y}, color, {t, 1.0f - v0}});
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        const int k = base + static_cast<int>(2 * i);
        for (int j : {k, k + 1, k + 2, k + 1, k + 3, k + 2}) m_Indices.push_back(j);
    }
}

} // namespace sawdust
