#pragma once
#include <cstdint>
#include <vector>

#include "board/LevelData.h"
#include "engine/ui/Graphic.h"
#include "ui/Thumbnail.h"

namespace engine {
class Image;
class CanvasScaler;
}

// An invisible element that catches pointer input over its rect (tap areas).
class Empty4Raycast : public engine::Graphic {};

// Turns its node about the axis facing the viewer, rotationSpeed degrees a second.
class RotateObject : public engine::Component {
public:
    float rotationSpeed = 360.0f;

protected:
    void Update() override;
};

// Cycles its image's colour slowly through soft hues, keeping the opacity.
class ColorPulseImage : public engine::Component {
public:
    float colorChangeSpeed = 1.0f;
    float time = 0.0f;

protected:
    void Start() override;
    void Update() override;

private:
    engine::Image* m_Image = nullptr;
};

// The screen-fitting rule, split the way the canvases carry it: a wide window (height / width
// below 1.6) fits the canvas to the height; a very tall one (above 2.1, FixResolution) fits it
// to the width; between the two the authored match stays. Both follow a resized window.
class AddRenderCamera2Canvas : public engine::Component {
public:
    static constexpr float kWideRatio = 1.6f;
    bool Forced() const { return m_Forced; }
    float Authored() const { return m_Authored; }

protected:
    void Awake() override { Apply(); }
    void Update() override { Apply(); }

private:
    void Apply();
    uint32_t m_Generation = ~0u;
    bool m_Forced = false;
    float m_Authored = 0.0f;
};

class FixResolution : public engine::Component {
public:
    static constexpr float kTallRatio = 2.1f;
    bool Forced() const { return m_Forced; }
    float Authored() const { return m_Authored; }

protected:
    void Start() override { Apply(); }
    void Update() override { Apply(); }

private:
    void Apply();
    uint32_t m_Generation = ~0u;
    bool m_Forced = false;
    float m_Authored = 0.0f;
};

// A second placement of its rect for windows wider than tall: the phone held sideways has
// the board's room at the other side, so a control group moves to where the world leaves it
// free. The authored rect is the upright placement; both follow a resized window.
class LandscapeLayout : public engine::Component {
public:
    engine::Vec2 anchorMin{1.0f, 0.0f};
    engine::Vec2 anchorMax{1.0f, 0.0f};
    engine::Vec2 pivot{1.0f, 0.0f};
    engine::Vec2 anchoredPosition{0.0f, 0.0f};
    // Sideways a phone's height is its short side, so a design unit is smaller there: the group
    // grows about its pivot to stay big enough for a thumb.
    float scale = 1.0f;
    // A group that moves to the other side for a left-handed player (the pad, the undo group
    // and the cards that point at them): both placements mirrored left for right.
    bool handed = false;
    // The share of the canvas's width and height the group may take, with its offset from its
    // anchor (0: any). Where a larger text size leaves less than that, the group and its offset
    // grow less, down to their size and place at 100% and no smaller, so at 100% nothing
    // changes. Side by side groups take a half each.
    engine::Vec2 fit{0.0f, 0.0f};
    // Sideways the group keeps its size and place of 100% whatever the text size: the
    // gameplay's controls already stack the window's short side full there.
    bool keepSideways = false;

    static bool Landscape(engine::World& world);
    // Whether the player asked for left-handed controls.
    static bool LeftHanded();
    // Raises a placement anchored at the bottom edge by this much (the banner's room).
    void SetLift(float lift);

protected:
    void Start() override;
    void Update() override;

private:
    float m_Lift = 0.0f;
    bool m_Started = false;
    bool m_Mirrored = false;
    struct Placement {
        engine::Vec2 anchorMin, anchorMax, pivot, anchoredPosition;
        float scale = 1.0f;
    };
    void Apply();
    float FitFactor(float scale, engine::Vec2 offset, bool sideways) const;
    Placement m_Upright;
    uint32_t m_Generation = ~0u;
    engine::Vec2 m_CanvasSize{0.0f, 0.0f};
};

// A level's thumbnail drawn from its record: the block's cells as small squares, the
// blueprint's in wood and the rest faint, fitted into the rect.
class LevelThumbnail : public engine::Graphic {
public:
    engine::Color eatenColor{0.35f, 0.55f, 0.8f, 0.35f};

    void SetLevel(const LevelData& level);
    const LevelData& Level() const { return m_Level; }
    void Draw(const engine::UiDrawContext& ctx) const override;

private:
    LevelData m_Level;
    // Laid out once per level and rect size, not every frame.
    mutable std::vector<ThumbnailSquare> m_Squares;
    mutable engine::Vec2 m_LaidFor{-1.0f, -1.0f};
};
