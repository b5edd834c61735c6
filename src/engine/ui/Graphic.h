#pragma once
#include "engine/Render.h"
#include "engine/Scene.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Selectable;
class UiSystem;

// What a graphic needs while the UI draws: where its node lands in window pixels, the
// opacity of the canvas groups above it, whether its controls are interactable, the clip
// rectangle (window pixels) of the rect masks above it.
struct UiDrawContext {
    DrawList* list = nullptr;
    const UiSystem* ui = nullptr;
    Affine toPixels;        // node's local space -> window pixels (origin bottom-left, y up)
    float scaleFactor = 1.0f; // pixels per design unit
    float alpha = 1.0f;
    bool interactable = true;
    bool clip = false;
    Rect clipRect;
    int layer = 0;          // the canvas's sort order

    // A new pixel-space item drawing the unit square through `unitToPixels`, or null when it
    // falls wholly outside the clip rectangle or the window.
    DrawItem* Add(DrawItem::Kind kind, const Affine& unitToPixels) const;
};

// Base of everything visible on a canvas: colour and whether it catches pointer input
// (raycastTarget). A graphic that draws nothing but catches input over its rect is a plain
// Graphic (or any subclass whose Draw emits nothing). As an ITintable, colour tweens work.
class Graphic : public Component, public ITintable {
public:
    Graphic() { MarkKind(ComponentKind::kGraphic); }
    Color color = Color::White();
    bool raycastTarget = true;

    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }

    RectTransform* GetRectTransform() const;
    // Colour as drawn: colour x the tint of the control that owns it x the groups' alpha.
    Color DrawColor(const UiDrawContext& ctx) const;

    // Emits this graphic's draw items; the default draws nothing.
    virtual void Draw(const UiDrawContext& ctx) const { (void)ctx; }
    // Whether a point in the node's local space hits this graphic; by default its rect.
    virtual bool HitTest(Vec2 localPoint) const;

protected:
    void Awake() override;

private:
    friend class Selectable;
    Ref<Selectable> m_Owner; // the control that tints this graphic
};

// Clips the drawing and the pointer hits of everything below it to its rect.
class RectMask2D : public Component {
public:
    RectMask2D() { MarkKind(ComponentKind::kRectMask); }
};

template <>
inline constexpr uint8_t kKindOf<Graphic> = ComponentKind::kGraphic;
template <>
inline constexpr uint8_t kKindOf<RectMask2D> = ComponentKind::kRectMask;

} // namespace engine
