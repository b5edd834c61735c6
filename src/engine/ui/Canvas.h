#pragma once
#include "engine/Math.h"
#include "engine/Scene.h"

namespace engine {

class UiSystem;

// A root of screen elements. Canvases and the world interleave by sortOrder: the world's
// items sit at 0; a canvas below 0 draws behind the world (a backdrop behind the board), at
// 0 or above in front of it. Equal orders draw in the order the canvases were enabled.
// The canvas covers the window less its safe-area insets (the whole window without any); its
// size in design units follows from that rectangle's pixels, the CanvasScaler on the same
// node (scale 1 without one) and the UI system's UiScale (which a canvas without a scaler
// ignores).
// Only a canvas with no canvas above it is a root; a nested one is part of its parent's.
class Canvas : public Component {
public:
    Canvas() { MarkKind(ComponentKind::kCanvas); }
    int sortOrder = 0;

    Vec2 Size() const;          // design units after scaling
    Vec2 Origin() const;        // its bottom-left corner in the window, in design units
    float ScaleFactor() const;  // window pixels per design unit
    float UiScale() const;      // the part of it that is the UI system's UiScale (1 when not followed)
    bool GrowsTexts() const;    // its root's CanvasScaler::growTexts (true without one)
    bool IsRoot() const;

    // Window pixels (origin bottom-left, y up) <-> canvas units.
    Vec2 ScreenToCanvas(Vec2 screenPoint) const { return screenPoint / ScaleFactor(); }
    Vec2 CanvasToScreen(Vec2 canvasPoint) const { return canvasPoint * ScaleFactor(); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

// Fits a reference resolution into the window. matchWidthOrHeight 0 scales by the width
// ratio, 1 by the height ratio, between blends them geometrically (so 0.5 keeps the area
// ratio fair for both orientations).
template <>
inline constexpr uint8_t kKindOf<Canvas> = ComponentKind::kCanvas;

class CanvasScaler : public Component {
public:
    Vec2 referenceResolution{1080.0f, 1920.0f};
    float matchWidthOrHeight = 0.0f;
    // Whether the canvas grows with the UI system's UiScale (the player's text size). A
    // stand-in for another's overlay (an ad) keeps its own size.
    bool followUiScale = true;
    // Whether its texts make up, inside their boxes, the text size the canvas does not follow
    // (see Text). An ad's texts are another's and keep theirs.
    bool growTexts = true;

    float ScaleFactorFor(Vec2 screenPixels) const;
};

} // namespace engine
