#pragma once
#include "engine/Math.h"
#include "engine/Render.h"

namespace sawdust {

// How a frame's two spaces land on the window's pixels (origin top-left, y down).
// The camera's visible world area and the 1080x1920 design area are each fitted whole into
// the window and centred; the margins show more of the scene on the background colour.
struct View {
    engine::Affine world;  // world units -> pixels
    engine::Affine screen; // design units -> pixels
    float worldScale = 1.0f;  // pixels per world unit
    float screenScale = 1.0f; // pixels per design unit

    static View Fit(const engine::Camera& camera, engine::Vec2 screenSize, int pixelWidth, int pixelHeight) {
        View v;
        const float w = static_cast<float>(pixelWidth);
        const float h = static_cast<float>(pixelHeight);
        const engine::Vec2 visible{camera.visibleSize.x > 0 ? camera.visibleSize.x : 1.0f,
                                   camera.visibleSize.y > 0 ? camera.visibleSize.y : 1.0f};
        v.worldScale = std::fmin(w / visible.x, h / visible.y);
        v.world = {v.worldScale, 0, 0, -v.worldScale, w * 0.5f - camera.center.x * v.worldScale,
                   h * 0.5f + camera.center.y * v.worldScale};
        const engine::Vec2 design{screenSize.x > 0 ? screenSize.x : 1080.0f, screenSize.y > 0 ? screenSize.y : 1920.0f};
        v.screenScale = std::fmin(w / design.x, h / design.y);
        const float left = (w - design.x * v.screenScale) * 0.5f;
        const float bottom = h - (h - design.y * v.screenScale) * 0.5f;
        v.screen = {v.screenScale, 0, 0, -v.screenScale, left, bottom};
        return v;
    }

    // A window pixel as design units (the pointer's space).
    engine::Vec2 PixelToDesign(engine::Vec2 pixel) const { return screen.Inverse().Apply(pixel); }
};

} // namespace sawdust
