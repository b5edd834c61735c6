#include "ui/Decor.h"

#include <algorithm>
#include <cmath>

#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "flow/Facade.h"
#include "progress/PlayerData.h"
#include "ui/Palette.h"
#include "ui/Thumbnail.h"

using namespace engine;

void RotateObject::Update() {
    GetNode().SetLocalRotation(GetNode().LocalRotation() + rotationSpeed * GetWorld().DeltaTime());
}

void ColorPulseImage::Start() { m_Image = GetComponent<Image>(); }

void ColorPulseImage::Update() {
    time += GetWorld().DeltaTime() * colorChangeSpeed;
    if (!m_Image) return;
    const float a = m_Image->color.a;
    // Each channel swings between 0.5 and 1. The offsets of 2 and 4 radians keep the three out of
    // step, so the hue shifts instead of the whole image just dimming.
    m_Image->color = {0.75f + 0.25f * std::sin(time / 2.0f), 0.75f + 0.25f * std::sin(time / 2.0f + 2.0f),
                      0.75f + 0.25f * std::sin(time / 2.0f + 4.0f), a};
}

namespace {
// Height over width of the window's safe area (what the canvases fit into), or 0 while the
// window is not known yet.
float WindowRatio(World& world) {
    const engine::Rect safe = UiSystem::Of(world).SafeRect();
    return safe.w > 0.0f ? safe.h / safe.w : 0.0f;
}

// Forces the scaler's match while `condition` holds and gives back the authored value after.
// The two rules never hold at once, but a window can jump from one to the other: the authored
// value then comes from the rule that had it, and the rule let go leaves the other's value alone.
template <class Other>
void ApplyRule(World& world, CanvasScaler* scaler, const Other* other, bool condition, float forced,
               uint32_t& generation, bool& isForced, float& authored) {
    if (!scaler) return;
    const uint32_t now = UiSystem::Of(world).ScreenGeneration();
    if (now == generation) return;
    generation = now;
    if (condition) {
        // Take an authored match of 0.5 and a jump from ratio 2.2 to 1.5. If the wide rule runs
        // first, the match is still forced to 0, so it copies 0.5 from the tall rule, which later
        // finds 1 and leaves it. If the tall rule runs first, it has already put 0.5 back and the
        // scaler's own value is right.
        if (!isForced) authored = other && other->Forced() ? other->Authored() : scaler->matchWidthOrHeight;
        isForced = true;
        scaler->matchWidthOrHeight = forced;
    } else if (isForced) {
        isForced = false;
        if (scaler->matchWidthOrHeight == forced) scaler->matchWidthOrHeight = authored;
    }
}
} // namespace

void AddRenderCamera2Canvas::Apply() {
    const float ratio = WindowRatio(GetWorld());
    ApplyRule(GetWorld(), GetComponent<CanvasScaler>(), GetComponent<FixResolution>(), ratio > 0.0f && ratio < kWideRatio,
              1.0f, m_Generation, m_Forced, m_Authored);
}

void FixResolution::Apply() {
    ApplyRule(GetWorld(), GetComponent<CanvasScaler>(), GetComponent<AddRenderCamera2Canvas>(),
              WindowRatio(GetWorld()) > kTallRatio, 0.0f, m_Generation, m_Forced, m_Authored);
}

bool LandscapeLayout::Landscape(World& world) {
    const engine::Rect safe = engine::UiSystem::Of(world).SafeRect();
    return safe.w > safe.h;
}

void LandscapeLayout::Start() {
    if (const RectTransform* rect = GetComponent<RectTransform>()) {
        // Must be recorded before the first Apply, which overwrites the rect.
        m_Upright = {rect->anchorMin, rect->anchorMax, rect->pivot, rect->anchoredPosition, GetNode().LocalScale().x};
    }
    m_Started = true;
    Apply();
}

bool LandscapeLayout::LeftHanded() {
    const ::PlayerData* data = Facade::Data();
    return data && data->LeftHanded() == 1;
}

void LandscapeLayout::Update() {
    if (handed && LeftHanded() != m_Mirrored) m_Generation = ~0u;
    Apply();
}

void LandscapeLayout::SetLift(float lift) {
    if (lift == m_Lift) return;
    m_Lift = lift;
    // Makes Apply place the rect again although the window has not changed.
    m_Generation = ~0u;
    if (m_Started) Apply(); // else Start places it
}

void LandscapeLayout::Apply() {
    UiSystem& ui = engine::UiSystem::Of(GetWorld());
    RectTransform* rect = GetComponent<RectTransform>();
    // A fitted group follows its canvas's size too: the canvas's match may change later in the
    // same frame as the window (the fitting rule's own update), after this one ran.
    const Canvas* canvas = rect && (fit.x > 0.0f || fit.y > 0.0f) ? rect->GetCanvas() : nullptr;
    const Vec2 canvasSize = canvas ? canvas->Size() : Vec2{0.0f, 0.0f};
    if (ui.ScreenGeneration() == m_Generation && canvasSize == m_CanvasSize) return;
    m_Generation = ui.ScreenGeneration();
    m_CanvasSize = canvasSize;
    if (!rect) return;
    Placement p = Landscape(GetWorld()) ? Placement{anchorMin, anchorMax, pivot, anchoredPosition, scale} : m_Upright;
    const float lift = p.anchorMin.y == 0.0f && p.anchorMax.y == 0.0f ? m_Lift : 0.0f;
    m_Mirrored = handed && LeftHanded();
    if (m_Mirrored) {
        // The same distance from the other edge: anchors and pivot reflected, offset negated.
        const float minX = p.anchorMin.x;
        p.anchorMin.x = 1.0f - p.anchorMax.x;
        p.anchorMax.x = 1.0f - minX;
        p.pivot.x = 1.0f - p.pivot.x;
        p.anchoredPosition.x = -p.anchoredPosition.x;
    }
    rect->anchorMin = p.anchorMin;
    rect->anchorMax = p.anchorMax;
    rect->pivot = p.pivot;
    // The banner's lift is kept whole: the banner does not shrink with the group.
    const float fitted = FitFactor(p.scale, p.anchoredPosition, Landscape(GetWorld()));
    rect->anchoredPosition = p.anchoredPosition * fitted + Vec2{0.0f, lift};
    GetNode().SetLocalScale({p.scale * fitted, p.scale * fitted, 1.0f});
    rect->heldBack = fitted; // its texts make up what the group could not grow
}

float LandscapeLayout::FitFactor(float scale, Vec2 offset, bool sideways) const {
    const RectTransform* rect = GetComponent<RectTransform>();
    const Canvas* canvas = rect ? rect->GetCanvas() : nullptr;
    const float ui = canvas ? canvas->UiScale() : 1.0f;
    if (ui <= 1.0f) return 1.0f;
    if (sideways && keepSideways) return 1.0f / ui;
    if (fit.x <= 0.0f && fit.y <= 0.0f) return 1.0f;
    constexpr float kMargin = 60.0f; // a panel's corner buttons stand a little outside it
    const Vec2 room = canvas->Size();
    const Rect own = rect->GetRect();
    float factor = 1.0f;
    auto bound = [&](float share, float roomSide, float size, float off) {
        if (share <= 0.0f || size <= 0.0f) return;
        // A centred group keeps a margin at each side, which grows with it (the corner buttons
        // are the group's); an anchored one has its offset.
        const float margin = off == 0.0f ? 2.0f * kMargin : 0.0f;
        factor = std::fmin(factor, roomSide * share / ((size + margin) * scale + 2.0f * std::fabs(off)));
    };
    bound(fit.x, room.x, own.w, offset.x);
    bound(fit.y, room.y, own.h, offset.y);
    return std::clamp(factor, 1.0f / ui, 1.0f);
}

void LevelThumbnail::SetLevel(const LevelData& level) {
    m_Level = level;
    // A size no laid-out rect has, so the next Draw lays the new level out.
    m_LaidFor = {-1.0f, -1.0f};
}

void LevelThumbnail::Draw(const UiDrawContext& ctx) const {
    RectTransform* rect = GetRectTransform();
    if (!rect || !ctx.list) return;
    const Rect r = rect->GetRect();
    const Vec2 centre{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    const Color tint = DrawColor(ctx);
    static const Sprite* wood = SpriteLibrary::Get("wood_fill");
    if (m_LaidFor != Vec2{r.w, r.h}) {
        m_Squares = LayOutThumbnail(m_Level, {r.w, r.h});
        m_LaidFor = {r.w, r.h};
    }
    for (const ThumbnailSquare& s : m_Squares) {
        DrawItem& item = ctx.list->items.emplace_back();
        item.kind = s.blueprint ? DrawItem::Kind::Sprite : DrawItem::Kind::Rect;
        item.sprite = s.blueprint ? wood : nullptr;
        item.space = DrawSpace::Pixels;
        item.layer = ctx.layer;
        item.sequence = static_cast<uint32_t>(ctx.list->items.size());
        const Vec2 at = centre + s.centre - Vec2{s.side * 0.5f, s.side * 0.5f};
        item.transform = ctx.toPixels * Affine{s.side, 0.0f, 0.0f, s.side, at.x, at.y};
        const Palette& palette = ActivePalette();
        item.color = s.blueprint ? tint : (&palette == &DefaultPalette() ? eatenColor : palette.thumbnailEaten) * tint;
        item.clip = ctx.clip;
        item.clipRect = ctx.clipRect;
    }
}
