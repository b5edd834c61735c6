#include "platform/sdl/Painter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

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

Painter::Painter(SDL_Renderer* renderer, ArtCache& art, TextCache& text)
    : m_Renderer(renderer), m_Art(art), m_Text(text) {
    SDL_RendererInfo info{};
    m_CopyUpright = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    m_PartialRedraw = m_CopyUpright;
    if (SDL_Window* window = SDL_RenderGetWindow(renderer)) {
        const Uint32 format = SDL_GetWindowPixelFormat(window);
        if (format != SDL_PIXELFORMAT_UNKNOWN) m_WindowFormat = format;
    }
    m_ArtReleases = m_Art.Releases();
    m_TextReleases = m_Text.Releases();
    m_SeenNow.reserve(1024);
    m_SeenBefore.reserve(1024);
}

Painter::~Painter() {
    DropScaled();
    if (m_ScratchTexture) SDL_DestroyTexture(m_ScratchTexture);
}

void Painter::DropScaled() {
    for (const Scaled& s : m_ScaledLru) SDL_DestroyTexture(s.texture);
    m_ScaledLru.clear();
    m_ScaledIndex.clear();
    m_ScaledBytes = 0;
    m_SeenNow.clear();
    m_SeenBefore.clear();
}

void Painter::CheckScaledSources() {
    // A picture the art or text cache has let go of may have left its address to another.
    if (m_Art.Releases() == m_ArtReleases && m_Text.Releases() == m_TextReleases) return;
    DropScaled();
    m_ArtReleases = m_Art.Releases();
    m_TextReleases = m_Text.Releases();
}

namespace {

uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

} // namespace

SDL_Texture* Painter::ScaledCopy(const ScaleKey& key, const SDL_Rect& to) {
    uint64_t hash = Mix(0, reinterpret_cast<uintptr_t>(key.source));
    for (const int v : {key.src.x, key.src.y, key.src.w, key.src.h, key.w, key.h, key.flip, key.replace ? 1 : 0}) {
        hash = Mix(hash, static_cast<uint32_t>(v));
    }
    if (auto it = m_ScaledIndex.find(hash); it != m_ScaledIndex.end() && it->second->key == key) {
        m_ScaledLru.splice(m_ScaledLru.begin(), m_ScaledLru, it->second);
        return it->second->texture;
    }
    SDL_Texture* target = nullptr;
    if (std::binary_search(m_SeenBefore.begin(), m_SeenBefore.end(), hash)) {
        // Drawn the frame before too: worth keeping.
        const Uint32 format = key.replace ? m_WindowFormat : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888);
        target = SDL_CreateTexture(m_Renderer, format, SDL_TEXTUREACCESS_TARGET, key.w, key.h);
        if (!target) return nullptr;
        if (auto it = m_ScaledIndex.find(hash); it != m_ScaledIndex.end()) { // another key, same hash
            m_ScaledBytes -= it->second->bytes;
            SDL_DestroyTexture(it->second->texture);
            m_ScaledLru.erase(it->second);
            m_ScaledIndex.erase(it);
        }
        const size_t bytes = static_cast<size_t>(key.w) * static_cast<size_t>(key.h) * 4;
        m_ScaledLru.push_front({key, hash, target, bytes});
        m_ScaledIndex[hash] = m_ScaledLru.begin();
        m_ScaledBytes += bytes;
        while (m_ScaledBytes > kScaledBudgetBytes && m_ScaledLru.size() > 1) {
            const Scaled& last = m_ScaledLru.back();
            m_ScaledBytes -= last.bytes;
            SDL_DestroyTexture(last.texture);
            m_ScaledIndex.erase(last.hash);
            m_ScaledLru.pop_back();
        }
    } else {
        if (m_SeenNow.size() < m_SeenNow.capacity()) m_SeenNow.push_back(hash);
        // Whole inside what may be drawn, SDL's own scaled copy samples it as the kept copy
        // would: drawn straight, it needs no room of its own.
        SDL_Rect clip{0, 0, m_Width, m_Height};
        if (SDL_RenderIsClipEnabled(m_Renderer) == SDL_TRUE) SDL_RenderGetClipRect(m_Renderer, &clip);
        if (to.x >= clip.x && to.y >= clip.y && to.x + to.w <= clip.x + clip.w && to.y + to.h <= clip.y + clip.h) {
            return nullptr;
        }
        if (key.w > m_ScratchW || key.h > m_ScratchH) {
            if (m_ScratchTexture) SDL_DestroyTexture(m_ScratchTexture);
            m_ScratchW = std::max(key.w, m_ScratchW);
            m_ScratchH = std::max(key.h, m_ScratchH);
            m_ScratchTexture =
                SDL_CreateTexture(m_Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, m_ScratchW, m_ScratchH);
            if (!m_ScratchTexture) {
                m_ScratchW = m_ScratchH = 0;
                return nullptr;
            }
        }
        target = m_ScratchTexture;
    }
    SDL_Rect clip{0, 0, 0, 0};
    const bool clipped = SDL_RenderIsClipEnabled(m_Renderer) == SDL_TRUE;
    SDL_RenderGetClipRect(m_Renderer, &clip);
    if (SDL_SetRenderTarget(m_Renderer, target) != 0) return nullptr;
    SDL_RenderSetClipRect(m_Renderer, nullptr);
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(key.source, &blend);
    SDL_SetTextureBlendMode(key.source, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(key.source, 255, 255, 255);
    SDL_SetTextureAlphaMod(key.source, 255);
    const SDL_Rect room{0, 0, key.w, key.h};
    SDL_RenderCopyEx(m_Renderer, key.source, &key.src, &room, 0.0, nullptr, static_cast<SDL_RendererFlip>(key.flip));
    SDL_SetTextureBlendMode(key.source, blend);
    SDL_SetRenderTarget(m_Renderer, nullptr);
    SDL_RenderSetClipRect(m_Renderer, clipped ? &clip : nullptr);
    return target;
}

namespace {

SDL_Rect Intersect(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out{0, 0, 0, 0};
    if (!SDL_IntersectRect(&a, &b, &out)) return SDL_Rect{0, 0, 0, 0};
    return out;
}

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
    if (a.w <= 0 || a.h <= 0) return b;
    if (b.w <= 0 || b.h <= 0) return a;
    SDL_Rect out;
    SDL_UnionRect(&a, &b, &out);
    return out;
}

// The smallest box around `count` (at least one) points.
struct Extent {
    float minX, maxX, minY, maxY;
};

Extent ExtentOf(const Vec2* points, int count) {
    Extent e{points[0].x, points[0].x, points[0].y, points[0].y};
    for (int i = 1; i < count; ++i) {
        e.minX = std::min(e.minX, points[i].x);
        e.maxX = std::max(e.maxX, points[i].x);
        e.minY = std::min(e.minY, points[i].y);
        e.maxY = std::max(e.maxY, points[i].y);
    }
    return e;
}

// Pixel bounds of points, widened by `pad` on every side (filtering and rounding spill over).
SDL_Rect BoundsOf(const Vec2* points, int count, float pad) {
    const auto [minX, maxX, minY, maxY] = ExtentOf(points, count);
    const float big = 1e6f; // far off-screen coordinates stay integers
    const int x0 = static_cast<int>(std::floor(std::clamp(minX - pad, -big, big)));
    const int y0 = static_cast<int>(std::floor(std::clamp(minY - pad, -big, big)));
    const int x1 = static_cast<int>(std::ceil(std::clamp(maxX + pad, -big, big)));
    const int y1 = static_cast<int>(std::ceil(std::clamp(maxY + pad, -big, big)));
    return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

} // namespace

Painter::Spaces Painter::SpacesFor(const engine::DrawList& list, int pixelWidth, int pixelHeight) const {
    Spaces s;
    s.view = View::Fit(list.camera, list.screenSize, pixelWidth, pixelHeight);
    // The UI laid itself out for list.pixelSize; a different drawable (a screenshot) stretches it.
    s.sx = list.pixelSize.x > 0.0f ? static_cast<float>(pixelWidth) / list.pixelSize.x : 1.0f;
    const float sy = list.pixelSize.y > 0.0f ? static_cast<float>(pixelHeight) / list.pixelSize.y : 1.0f;
    s.pixels = Affine{s.sx, 0, 0, -sy, 0, static_cast<float>(pixelHeight)};
    return s;
}

SDL_Rect Painter::ItemBounds(const engine::DrawList& list, const DrawItem& item, const Affine& space, float scale) {
    SDL_Rect bounds{0, 0, 0, 0};
    const Affine m = space * item.transform;
    switch (item.kind) {
    case DrawItem::Kind::Sprite:
    case DrawItem::Kind::Rect: {
        const Vec2 corners[4] = {m.Apply({0, 0}), m.Apply({1, 0}), m.Apply({1, 1}), m.Apply({0, 1})};
        bounds = BoundsOf(corners, 4, 2.0f);
        break;
    }
    case DrawItem::Kind::Text: {
        Vec2 corners[4];
        SDL_Texture* texture = nullptr;
        if (!TextQuad(item, m, corners, texture)) return bounds;
        bounds = BoundsOf(corners, 4, 2.0f);
        break;
    }
    case DrawItem::Kind::Line: {
        if (item.pointCount < 1 || item.firstPoint + item.pointCount > list.points.size()) return bounds;
        m_Scratch.clear();
        for (uint32_t i = 0; i < item.pointCount; ++i) m_Scratch.push_back(space.Apply(list.points[item.firstPoint + i]));
        // Miter joins reach up to twice the half width.
        const float pad = std::max(item.startWidth, item.endWidth) * scale + 2.0f;
        bounds = BoundsOf(m_Scratch.data(), static_cast<int>(m_Scratch.size()), pad);
        break;
    }
    }
    if (item.clip) bounds = Intersect(bounds, ClipRectOf(item, space));
    return bounds;
}

SDL_Rect Painter::Damage() {
    // What was drawn last time and is drawn again, unchanged and in the same order, need not
    // be drawn again; everything else marks its old and new place.
    SDL_Rect damage{0, 0, 0, 0};
    auto byDigest = [](const Drawn& a, const Drawn& b) { return a.digest < b.digest; };
    m_PrevSorted = m_Prev;
    m_CurSorted.clear();
    for (uint32_t i = 0; i < m_Cur.size(); ++i) m_CurSorted.push_back({m_Cur[i].digest, i});
    std::sort(m_PrevSorted.begin(), m_PrevSorted.end(), byDigest);
    std::sort(m_CurSorted.begin(), m_CurSorted.end(),
              [](const Match& a, const Match& b) { return a.digest < b.digest; });
    size_t p = 0;
    for (const Match& c : m_CurSorted) {
        while (p < m_PrevSorted.size() && m_PrevSorted[p].digest < c.digest) {
            damage = Union(damage, m_PrevSorted[p].bounds);
            ++p;
        }
        if (p < m_PrevSorted.size() && m_PrevSorted[p].digest == c.digest) {
            m_Cur[c.index].previous = m_PrevSorted[p].index;
            ++p;
        } else {
            m_Cur[c.index].previous = -1;
        }
    }
    for (; p < m_PrevSorted.size(); ++p) damage = Union(damage, m_PrevSorted[p].bounds);
    // New items, and old ones now drawn after something they used to come before.
    int64_t latest = -1;
    for (const Drawn& d : m_Cur) {
        if (d.previous < 0 || d.previous < latest) {
            damage = Union(damage, d.bounds);
        } else {
            latest = d.previous;
        }
    }
    return damage;
}

void Painter::Invalidate() { m_Valid = false; }

void Painter::Draw(const engine::DrawList& list, int pixelWidth, int pixelHeight) {
    m_Width = pixelWidth;
    m_Height = pixelHeight;
    if (m_PartialRedraw) {
        CheckScaledSources();
        m_SeenBefore.swap(m_SeenNow);
        m_SeenNow.clear();
        std::sort(m_SeenBefore.begin(), m_SeenBefore.end());
    }
    const Spaces spaces = SpacesFor(list, pixelWidth, pixelHeight);
    const View& view = spaces.view;
    m_Art.SetViewScale(view.worldScale);
    const SDL_Rect screen{0, 0, pixelWidth, pixelHeight};
    const SDL_Color bg = ToSdl(list.camera.background.WithAlpha(1.0f), false);

    auto spaceOf = [&](const DrawItem& item) -> const Affine& {
        return item.space == engine::DrawSpace::World    ? view.world
               : item.space == engine::DrawSpace::Pixels ? spaces.pixels
                                                         : view.screen;
    };
    auto scaleOf = [&](const DrawItem& item) {
        return item.space == engine::DrawSpace::World    ? view.worldScale
               : item.space == engine::DrawSpace::Pixels ? spaces.sx
                                                         : view.screenScale;
    };

    // What lies under an opaque picture covering the whole window (the home screen's backdrop
    // over the level) is neither drawn nor rasterized, and its changes repaint nothing.
    uint32_t first = 0;
    bool covered = false;
    for (uint32_t i = static_cast<uint32_t>(list.items.size()); i-- > 0;) {
        if (CoversScreen(list.items[i], spaceOf(list.items[i]))) {
            first = i;
            covered = true;
            break;
        }
    }

    // Only the software renderer keeps its picture from one frame to the next: there the
    // frame is drawn again only where it changed.
    m_Area = screen;
    if (m_PartialRedraw) {
        m_Cur.clear();
        for (uint32_t i = first; i < list.items.size(); ++i) {
            const DrawItem& item = list.items[i];
            m_Cur.push_back(
                {list.ItemDigest(i), Intersect(ItemBounds(list, item, spaceOf(item), scaleOf(item)), screen), i, -1});
        }
        const bool whole = !m_Valid || pixelWidth != m_LastWidth || pixelHeight != m_LastHeight ||
                           bg.r != m_LastBackground.r || bg.g != m_LastBackground.g || bg.b != m_LastBackground.b;
        m_Area = whole ? screen : Intersect(Damage(), screen);
        std::swap(m_Prev, m_Cur);
        // A scaled picture cut by the edge of the area would be sampled a little off from
        // the same picture drawn whole, and show a seam: the area takes in every such picture
        // it touches, apart from the ones as big as a good part of the window.
        const int64_t big = static_cast<int64_t>(pixelWidth) * pixelHeight / 4;
        for (bool grew = !whole; grew;) {
            grew = false;
            for (const Drawn& d : m_Prev) {
                if (static_cast<int64_t>(d.bounds.w) * d.bounds.h >= big || !SDL_HasIntersection(&d.bounds, &m_Area)) {
                    continue;
                }
                const SDL_Rect grown = Union(m_Area, d.bounds);
                if (grown.x != m_Area.x || grown.y != m_Area.y || grown.w != m_Area.w || grown.h != m_Area.h) {
                    m_Area = grown;
                    grew = true;
                }
            }
        }
        m_Valid = true;
        m_LastWidth = pixelWidth;
        m_LastHeight = pixelHeight;
        m_LastBackground = bg;
        if (m_Area.w <= 0 || m_Area.h <= 0) return;
    }

    // The background shows only where nothing opaque covers the whole window.
    SDL_SetRenderDrawColor(m_Renderer, bg.r, bg.g, bg.b, 255);
    if (m_PartialRedraw) {
        SDL_RenderSetClipRect(m_Renderer, &m_Area);
        SDL_SetRenderDrawBlendMode(m_Renderer, SDL_BLENDMODE_NONE);
        if (!covered) SDL_RenderFillRect(m_Renderer, &m_Area);
    } else {
        SDL_RenderSetClipRect(m_Renderer, nullptr);
        if (!covered) SDL_RenderClear(m_Renderer);
    }
    SDL_SetRenderDrawBlendMode(m_Renderer, SDL_BLENDMODE_BLEND);
    m_Clipping = false;
    m_FillBase.valid = false;

    for (uint32_t i = first; i < list.items.size(); ++i) {
        const DrawItem& item = list.items[i];
        // m_Prev holds this frame's items now.
        if (m_PartialRedraw && !SDL_HasIntersection(&m_Prev[i - first].bounds, &m_Area)) continue;
        const Affine& space = spaceOf(item);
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
        case DrawItem::Kind::Line: DrawLine(list, item, space, scaleOf(item)); break;
        }
    }
    Flush();
    if (m_Clipping || m_PartialRedraw) SDL_RenderSetClipRect(m_Renderer, nullptr);
    // Scratch room is wanted only now and then (a picture first drawn cut): not kept.
    if (m_ScratchTexture) {
        SDL_DestroyTexture(m_ScratchTexture);
        m_ScratchTexture = nullptr;
        m_ScratchW = m_ScratchH = 0;
    }
}

bool Painter::CoversScreen(const DrawItem& item, const Affine& space) {
    if (item.clip || item.color.a < 1.0f) return false;
    if (item.kind != DrawItem::Kind::Rect && (item.kind != DrawItem::Kind::Sprite || item.sliced || !item.sprite)) {
        return false;
    }
    const Affine m = space * item.transform;
    if (m.b != 0.0f || m.c != 0.0f) return false; // turned: its corners may leave gaps
    const Extent e = ExtentOf(std::array<Vec2, 2>{m.Apply({0, 0}), m.Apply({1, 1})}.data(), 2);
    if (e.minX > 0.0f || e.minY > 0.0f || e.maxX < static_cast<float>(m_Width) || e.maxY < static_cast<float>(m_Height)) {
        return false;
    }
    if (item.kind == DrawItem::Kind::Rect) return true;
    // The same copy the sprite draws with (the whole picture or the crop that shows), so
    // asking costs nothing extra.
    Vec2 corners[4];
    ArtTexture art;
    return SpriteArt(item, m, corners, art) && art.opaque;
}

SDL_Rect Painter::ClipRectOf(const DrawItem& item, const Affine& space) const {
    // The item's clip rectangle in window pixels, top-left origin as SDL wants it.
    const Vec2 a = space.Apply({item.clipRect.x, item.clipRect.y});
    const Vec2 b = space.Apply({item.clipRect.x + item.clipRect.w, item.clipRect.y + item.clipRect.h});
    const int x0 = static_cast<int>(std::floor(std::min(a.x, b.x))), x1 = static_cast<int>(std::ceil(std::max(a.x, b.x)));
    const int y0 = static_cast<int>(std::floor(std::min(a.y, b.y))), y1 = static_cast<int>(std::ceil(std::max(a.y, b.y)));
    return SDL_Rect{x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

void Painter::Clip(const DrawItem& item, const Affine& space) {
    if (!item.clip) {
        if (m_Clipping) {
            Flush();
            SDL_RenderSetClipRect(m_Renderer, m_PartialRedraw ? &m_Area : nullptr);
            m_Clipping = false;
            m_FillBase.valid = false;
        }
        return;
    }
    SDL_Rect rect = ClipRectOf(item, space);
    if (m_PartialRedraw) rect = Intersect(rect, m_Area);
    if (m_Clipping && rect.x == m_ClipRect.x && rect.y == m_ClipRect.y && rect.w == m_ClipRect.w &&
        rect.h == m_ClipRect.h) {
        return;
    }
    Flush();
    SDL_RenderSetClipRect(m_Renderer, &rect);
    m_FillBase.valid = false;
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
    const auto [minX, maxX, minY, maxY] = ExtentOf(points, count);
    return maxX < 0.0f || maxY < 0.0f || minX > static_cast<float>(m_Width) || minY > static_cast<float>(m_Height);
}

void Painter::Begin(SDL_Texture* texture) {
    if (texture != m_BatchTexture) {
        Flush();
        m_BatchTexture = texture;
    }
}

void Painter::Touched(const SDL_Rect& r) {
    if (!m_FillBase.valid) return;
    if (r.w <= 0 || r.h <= 0 || m_FillTouched.size() >= kMaxFillTouched) {
        m_FillBase.valid = false;
        return;
    }
    if (SDL_HasIntersection(&r, &m_FillBase.rect)) m_FillTouched.push_back(r);
}

void Painter::Flush() {
    if (!m_Indices.empty()) {
        m_FillBase.valid = false; // triangles: wherever they went
        SDL_RenderGeometry(m_Renderer, m_BatchTexture, m_Vertices.data(), static_cast<int>(m_Vertices.size()),
                           m_Indices.data(), static_cast<int>(m_Indices.size()));
    }
    m_Vertices.clear();
    m_Indices.clear();
}

bool Painter::Copy(SDL_Texture* texture, const Vec2 c[4], const SDL_FPoint uv[4], SDL_Color color, bool opaque) {
    // Corners 0, 1, 3 are the unit square's (0,0), (1,0), (0,1): its two sides from corner 0.
    const Vec2 ex = c[1] - c[0], ey = c[3] - c[0];
    const float w = ex.Length(), h = ey.Length();
    if (w < 0.5f || h < 0.5f) return true; // nothing to see
    if (std::fabs(Dot(ex, ey)) > 1e-3f * w * h) return false; // sheared: not a rectangle
    const bool upright = std::fabs(ex.y) < 1e-4f * w;
    // The rectangle before it is turned: corner 0 on the left, and on top when the y side
    // runs down the screen once turned (window rows run down).
    const float angle = upright ? 0.0f : std::atan2(ex.y, ex.x) * 57.29578f;
    // SDL turns clockwise on screen: the rectangle's x side goes to ex, its downward side to
    // the perpendicular of ex.
    const Vec2 down = upright ? Vec2{0.0f, 1.0f} : Perp(ex / w);
    const bool topIs0 = Dot(ey, down) > 0.0f;
    const bool leftIs0 = !upright || ex.x > 0.0f;
    SDL_FRect dst;
    if (upright) {
        // Whole-pixel edges: pieces that meet (a nine-slice) share their edge, no gap between.
        const float x0 = std::round(std::min(c[0].x, c[1].x)), x1 = std::round(std::max(c[0].x, c[1].x));
        const float y0 = std::round(std::min(c[0].y, c[3].y)), y1 = std::round(std::max(c[0].y, c[3].y));
        if (x1 <= x0 || y1 <= y0) return true;
        dst = SDL_FRect{x0, y0, x1 - x0, y1 - y0};
    } else {
        const Vec2 centre = (c[0] + c[2]) * 0.5f;
        dst = SDL_FRect{centre.x - 0.5f * w, centre.y - 0.5f * h, w, h};
    }
    if (!texture && !upright) return false;
    Flush();
    if (!texture) {
        const SDL_Rect r{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
                         static_cast<int>(dst.h)};
        SDL_Color c = color;
        if (color.a == 255) {
            m_FillBase = {true, r, color};
            m_FillTouched.clear();
        } else if (m_FillBase.valid && SDL_RectEquals(&m_FillBase.rect, &r) == SDL_FALSE && color.a > 0 &&
                   r.x >= m_FillBase.rect.x && r.y >= m_FillBase.rect.y &&
                   r.x + r.w <= m_FillBase.rect.x + m_FillBase.rect.w &&
                   r.y + r.h <= m_FillBase.rect.y + m_FillBase.rect.h &&
                   std::none_of(m_FillTouched.begin(), m_FillTouched.end(),
                                [&r](const SDL_Rect& t) { return SDL_HasIntersection(&t, &r) == SDL_TRUE; })) {
            // What SDL's blend of this colour over the base gives, channel by channel.
            const unsigned a = color.a, keep = 255u - a;
            auto over = [&](Uint8 top, Uint8 under) {
                return static_cast<Uint8>(keep * under / 255u + top * a / 255u);
            };
            c = {over(color.r, m_FillBase.color.r), over(color.g, m_FillBase.color.g), over(color.b, m_FillBase.color.b),
                 255};
            Touched(r);
        } else if (color.a > 0) {
            Touched(r);
        }
        // Opaque, it replaces what is under it: SDL blends even a colour at full strength.
        if (c.a == 255) SDL_SetRenderDrawBlendMode(m_Renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(m_Renderer, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(m_Renderer, &dst);
        if (c.a == 255) SDL_SetRenderDrawBlendMode(m_Renderer, SDL_BLENDMODE_BLEND);
        return true;
    }
    Touched(SDL_Rect{static_cast<int>(std::floor(dst.x)), static_cast<int>(std::floor(dst.y)),
                     static_cast<int>(std::ceil(dst.w)) + 1, static_cast<int>(std::ceil(dst.h)) + 1});
    // The texture coordinates at the left, right, top and bottom edges.
    const float uL = leftIs0 ? uv[0].x : uv[1].x, uR = leftIs0 ? uv[1].x : uv[0].x;
    const float vT = topIs0 ? uv[0].y : uv[3].y, vB = topIs0 ? uv[3].y : uv[0].y;
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    const bool flipX = uL > uR, flipY = vT > vB;
    float sx0 = std::min(uL, uR) * static_cast<float>(tw), sx1 = std::max(uL, uR) * static_cast<float>(tw);
    float sy0 = std::min(vT, vB) * static_cast<float>(th), sy1 = std::max(vT, vB) * static_cast<float>(th);
    // A copy that reaches past the window is cut to it here: the renderer would otherwise
    // scale the whole picture aside first (the wall behind the bench is wider than any window).
    // The cut depends only on the picture and the window, so it is the same every frame.
    SDL_FRect d = dst;
    const float W = static_cast<float>(m_Width), H = static_cast<float>(m_Height);
    if (upright && (d.x < 0.0f || d.y < 0.0f || d.x + d.w > W || d.y + d.h > H)) {
        const float kx = (sx1 - sx0) / d.w, ky = (sy1 - sy0) / d.h; // texels per pixel
        const float cx0 = std::max(d.x, 0.0f), cx1 = std::min(d.x + d.w, W);
        const float cy0 = std::max(d.y, 0.0f), cy1 = std::min(d.y + d.h, H);
        if (cx1 <= cx0 || cy1 <= cy0) return true;
        // Texels under the kept pixels, measured from the side the picture starts at.
        const float ax0 = flipX ? d.x + d.w - cx1 : cx0 - d.x, ax1 = flipX ? d.x + d.w - cx0 : cx1 - d.x;
        const float ay0 = flipY ? d.y + d.h - cy1 : cy0 - d.y, ay1 = flipY ? d.y + d.h - cy0 : cy1 - d.y;
        const float nx0 = sx0 + ax0 * kx, nx1 = sx0 + ax1 * kx, ny0 = sy0 + ay0 * ky, ny1 = sy0 + ay1 * ky;
        sx0 = nx0, sx1 = nx1, sy0 = ny0, sy1 = ny1;
        d = SDL_FRect{cx0, cy0, cx1 - cx0, cy1 - cy0};
    }
    const SDL_Rect src{static_cast<int>(std::lround(sx0)), static_cast<int>(std::lround(sy0)),
                       std::max(1, static_cast<int>(std::lround(sx1 - sx0))),
                       std::max(1, static_cast<int>(std::lround(sy1 - sy0)))};
    const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    // An opaque picture drawn at full strength replaces what is under it: copied, not blended,
    // which also spares a scaled copy the window-sized scratch picture blending needs.
    const bool replace = opaque && color.a == 255 && angle == 0.0f;
    if (m_PartialRedraw && angle == 0.0f && (std::lround(d.w) != src.w || std::lround(d.h) != src.h)) {
        const SDL_Rect to{static_cast<int>(std::lround(d.x)), static_cast<int>(std::lround(d.y)),
                          static_cast<int>(std::lround(d.w)), static_cast<int>(std::lround(d.h))};
        if (to.w <= 0 || to.h <= 0) return true;
        ScaleKey key;
        key.source = texture;
        key.src = src;
        key.w = to.w;
        key.h = to.h;
        key.flip = flip;
        key.replace = replace;
        if (SDL_Texture* scaled = ScaledCopy(key, to)) {
            SDL_BlendMode blend = SDL_BLENDMODE_NONE;
            if (!replace) SDL_GetTextureBlendMode(texture, &blend);
            SDL_SetTextureBlendMode(scaled, blend);
            SDL_SetTextureColorMod(scaled, color.r, color.g, color.b);
            SDL_SetTextureAlphaMod(scaled, color.a);
            const SDL_Rect from{0, 0, to.w, to.h};
            SDL_RenderCopy(m_Renderer, scaled, &from, &to);
            return true;
        }
    }
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture, color.a);
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    if (replace) {
        SDL_GetTextureBlendMode(texture, &blend);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    }
    SDL_RenderCopyExF(m_Renderer, texture, &src, &d, angle, nullptr, static_cast<SDL_RendererFlip>(flip));
    if (replace) SDL_SetTextureBlendMode(texture, blend);
    return true;
}

void Painter::Quad(SDL_Texture* texture, const Vec2 corners[4], const SDL_FPoint uv[4], SDL_Color color,
                   bool opaque) {
    if (m_CopyUpright && Copy(texture, corners, uv, color, opaque)) return;
    Begin(texture);
    const int base = static_cast<int>(m_Vertices.size());
    for (int i = 0; i < 4; ++i) m_Vertices.push_back({{corners[i].x, corners[i].y}, color, uv[i]});
    for (int i : {0, 1, 2, 0, 2, 3}) m_Indices.push_back(base + i);
}

bool Painter::SpriteArt(const DrawItem& item, const Affine& m, Vec2 corners[4], ArtTexture& art) {
    if (!item.sprite) return false;
    // Unit square corners, counter-clockwise from the bottom-left in the sprite's space.
    corners[0] = m.Apply({0, 0});
    corners[1] = m.Apply({1, 0});
    corners[2] = m.Apply({1, 1});
    corners[3] = m.Apply({0, 1});
    if (OffScreen(corners, 4)) return false;
    const bool upright = m.b == 0.0f && m.c == 0.0f;
    // Upright world pictures land on whole pixels: cells that meet share their edge pixel
    // exactly, so no half-covered, lighter line shows between them at any scale.
    if (item.space == engine::DrawSpace::World && upright) {
        for (int i = 0; i < 4; ++i) corners[i] = {std::round(corners[i].x), std::round(corners[i].y)};
        if (corners[0].x == corners[1].x || corners[0].y == corners[3].y) return false;
    }
    if (upright && CropArt(item, corners, art)) return true;
    art = m_Art.Get(item.sprite->name, std::max(Length(m.a, m.b), Length(m.c, m.d)));
    return art.texture != nullptr;
}

void Painter::DrawSprite(const DrawItem& item, const Affine& m) {
    Vec2 corners[4];
    ArtTexture art;
    if (!SpriteArt(item, m, corners, art)) return;
    // Texture rows run top-down; the sprite's y runs up. A crop spans its piece as the whole
    // picture spans the sprite: the same flips.
    const float u0 = item.flipX ? 1.0f : 0.0f, u1 = 1.0f - u0;
    const float vBottom = item.flipY ? 0.0f : 1.0f, vTop = 1.0f - vBottom;
    const SDL_FPoint uv[4] = {{u0, vBottom}, {u1, vBottom}, {u1, vTop}, {u0, vTop}};
    Quad(art.texture, corners, uv, ToSdl(item.color, art.premultiplied), art.opaque);
}

bool Painter::CropArt(const DrawItem& item, Vec2 corners[4], ArtTexture& art) {
    // Upright: x follows the sprite's x alone and y its y alone. Corners 0, 1 and 3 are the
    // sprite's (0,0), (1,0) and (0,1); the picture's left edge is at sprite x 0 unless
    // mirrored, its top at sprite y 1 unless upside down.
    const Vec2 c0 = corners[0];
    const float spanX = corners[1].x - c0.x, spanY = corners[3].y - c0.y;
    ArtPlacement place;
    place.left = item.flipX ? c0.x + spanX : c0.x;
    place.width = item.flipX ? -spanX : spanX;
    place.top = item.flipY ? c0.y : c0.y + spanY;
    place.height = item.flipY ? spanY : -spanY;
    place.aspect = item.sprite->size.y > 0.0f ? item.sprite->size.x / item.sprite->size.y : 1.0f;
    // The window, never the area being repainted: the crop is the same whatever else changes.
    const std::optional<ArtCrop> crop = ChooseArtCrop(place, m_Width, m_Height);
    if (!crop) return false;
    const ArtTexture cropped = m_Art.GetCrop(item.sprite->name, *crop);
    if (!cropped.texture) return false;
    // The crop's edges as fractions of the picture from its left and top, then in the sprite.
    const float fx0 = static_cast<float>(ArtCrop::Edge(crop->virtualWidth, crop->x0)) / crop->virtualWidth;
    const float fx1 = static_cast<float>(ArtCrop::Edge(crop->virtualWidth, crop->x1)) / crop->virtualWidth;
    const float fy0 = static_cast<float>(ArtCrop::Edge(crop->virtualHeight, crop->y0)) / crop->virtualHeight;
    const float fy1 = static_cast<float>(ArtCrop::Edge(crop->virtualHeight, crop->y1)) / crop->virtualHeight;
    const float sx0 = item.flipX ? 1.0f - fx1 : fx0, sx1 = item.flipX ? 1.0f - fx0 : fx1;
    const float sy0 = item.flipY ? fy0 : 1.0f - fy1, sy1 = item.flipY ? fy1 : 1.0f - fy0;
    auto at = [&](float sx, float sy) { return Vec2{c0.x + sx * spanX, c0.y + sy * spanY}; };
    corners[0] = at(sx0, sy0);
    corners[1] = at(sx1, sy0);
    corners[2] = at(sx1, sy1);
    corners[3] = at(sx0, sy1);
    art = cropped;
    return true;
}

void Painter::DrawRect(const DrawItem& item, const Affine& m) {
    const Vec2 corners[4] = {m.Apply({0, 0}), m.Apply({1, 0}), m.Apply({1, 1}), m.Apply({0, 1})};
    if (OffScreen(corners, 4)) return;
    const SDL_FPoint uv[4] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    Quad(nullptr, corners, uv, ToSdl(item.color, false));
}

bool Painter::TextQuad(const DrawItem& item, const Affine& m, Vec2 corners[4], SDL_Texture*& texture) {
    if (item.text.empty() || item.fontSize <= 0.0f) return false;
    const float pixelsPerUnit = std::sqrt(std::fabs(m.Determinant()));
    const int pixelSize = std::clamp(static_cast<int>(std::lround(item.fontSize * pixelsPerUnit)), 1,
                                     TextCache::kMaxPixelSize);
    if (item.fontSize * pixelsPerUnit < 1.0f) return false;
    const TextTexture run = m_Text.Get(item.text, pixelSize, item.bold);
    if (!run.texture) return false;

    // The run in the text's own units: the origin is the aligned edge (or centre) at mid height.
    const float unitsPerTexel = item.fontSize / static_cast<float>(pixelSize);
    const float w = run.width * unitsPerTexel;
    const float h = run.height * unitsPerTexel;
    const float left = item.align == engine::TextAlign::Left ? 0.0f
                       : item.align == engine::TextAlign::Right ? -w
                                                                 : -0.5f * w;
    corners[0] = m.Apply({left, -0.5f * h});
    corners[1] = m.Apply({left + w, -0.5f * h});
    corners[2] = m.Apply({left + w, 0.5f * h});
    corners[3] = m.Apply({left, 0.5f * h});
    // Upright text at its native size stays crisp only on whole pixels.
    if (m.b == 0.0f && m.c == 0.0f && std::abs(run.width - (corners[1].x - corners[0].x)) < 0.5f) {
        const Vec2 shift{std::round(corners[3].x) - corners[3].x, std::round(corners[3].y) - corners[3].y};
        for (int i = 0; i < 4; ++i) corners[i] += shift;
    }
    texture = run.texture;
    return true;
}

void Painter::DrawText(const DrawItem& item, const Affine& m) {
    Vec2 corners[4];
    SDL_Texture* texture = nullptr;
    if (!TextQuad(item, m, corners, texture)) return;
    if (OffScreen(corners, 4)) return;
    const SDL_FPoint uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    Quad(texture, corners, uv, ToSdl(item.color, false));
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
