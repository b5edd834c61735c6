#pragma once
#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/Math.h"
#include "engine/Render.h"

namespace sawdust {

// How a frame's two spaces land on the window's pixels (origin top-left, y down).
//
// Screen space is a canvas of design units laid over the whole window, its origin at the
// window's bottom-left corner, so controls anchored to a canvas edge sit on that window edge.
// Its scale keeps the 1080 x 1920 reference whole: a window much taller than the reference
// matches its width, a squat or landscape one its height, and one in between the smaller of
// the two. The canvas is therefore never smaller than the reference in either direction.
//
// The world's must-see area (the camera's centre and visible size) is fitted whole into the
// camera's free area when it has one, else the window less the camera's insets for the
// current orientation, and centred in what is left; the rest of the window shows more of the
// scene around it.
struct View {
    engine::Affine world;  // world units -> pixels
    engine::Affine screen; // design units -> pixels
    float worldScale = 1.0f;  // pixels per world unit
    float screenScale = 1.0f; // pixels per design unit
    engine::Vec2 canvasSize{1080.0f, 1920.0f}; // the window in design units
    // The part of the window the world's must-see area is fitted into, in pixels.
    float freeLeft = 0.0f, freeTop = 0.0f, freeRight = 0.0f, freeBottom = 0.0f;

    // Never let the insets squeeze the world below this share of the window in either direction.
    static constexpr float kMinFreeShare = 0.3f;

    static float CanvasScale(engine::Vec2 design, float w, float h) {
        const float aspect = h / w;
        if (aspect > 2.1f) return w / design.x;
        if (aspect < 1.6f) return h / design.y;
        return std::fmin(w / design.x, h / design.y);
    }

    static const engine::ViewInsets& InsetsFor(const engine::Camera& camera, int pixelWidth, int pixelHeight) {
        return pixelWidth > pixelHeight ? camera.landscapeInsets : camera.portraitInsets;
    }

    static View Fit(const engine::Camera& camera, engine::Vec2 screenSize, int pixelWidth, int pixelHeight) {
        View v;
        const float w = static_cast<float>(std::max(pixelWidth, 1));
        const float h = static_cast<float>(std::max(pixelHeight, 1));

        const engine::Vec2 design{screenSize.x > 0 ? screenSize.x : 1080.0f, screenSize.y > 0 ? screenSize.y : 1920.0f};
        v.screenScale = CanvasScale(design, w, h);
        v.screen = {v.screenScale, 0, 0, -v.screenScale, 0.0f, h};
        v.canvasSize = {w / v.screenScale, h / v.screenScale};

        const engine::ViewInsets& in = InsetsFor(camera, pixelWidth, pixelHeight);
        const engine::Rect& area = camera.freeArea;
        if (area.w > 0.0f && area.h > 0.0f) {
            // Measured by the screen from its controls: used as it is, inside the window.
            v.freeLeft = std::clamp(area.x, 0.0f, 1.0f) * w;
            v.freeTop = std::clamp(area.y, 0.0f, 1.0f) * h;
            v.freeRight = std::clamp(area.x + area.w, 0.0f, 1.0f) * w;
            v.freeBottom = std::clamp(area.y + area.h, 0.0f, 1.0f) * h;
        } else {
            SpanInsets(in, v, w, h);
        }
        const float left = v.freeLeft, right = v.freeRight, top = v.freeTop, bottom = v.freeBottom;

        const engine::Vec2 visible{camera.visibleSize.x > 0 ? camera.visibleSize.x : 1.0f,
                                   camera.visibleSize.y > 0 ? camera.visibleSize.y : 1.0f};
        v.worldScale = std::fmin(std::fmax(right - left, 1.0f) / visible.x, std::fmax(bottom - top, 1.0f) / visible.y);
        const float cx = 0.5f * (left + right);
        const float cy = 0.5f * (top + bottom);
        v.world = {v.worldScale, 0, 0, -v.worldScale, cx - camera.center.x * v.worldScale, cy + camera.center.y * v.worldScale};
        return v;
    }

    static void SpanInsets(const engine::ViewInsets& in, View& v, float w, float h) {
        auto span = [](float from, float to, float size) {
            // Insets that leave too little are shrunk evenly about the free part's centre.
            const float least = kMinFreeShare * size;
            if (to - from >= least) return std::pair{from, to};
            const float mid = std::clamp(0.5f * (from + to), 0.5f * least, size - 0.5f * least);
            return std::pair{mid - 0.5f * least, mid + 0.5f * least};
        };
        const auto [left, right] = span(std::max(in.left, 0.0f) * v.screenScale, w - std::max(in.right, 0.0f) * v.screenScale, w);
        const auto [top, bottom] = span(std::max(in.top, 0.0f) * v.screenScale, h - std::max(in.bottom, 0.0f) * v.screenScale, h);
        v.freeLeft = left;
        v.freeRight = right;
        v.freeTop = top;
        v.freeBottom = bottom;
    }

    // A window pixel as design units (the pointer's space).
    engine::Vec2 PixelToDesign(engine::Vec2 pixel) const { return screen.Inverse().Apply(pixel); }
    engine::Vec2 WorldToPixel(engine::Vec2 p) const { return world.Apply(p); }
};

} // namespace sawdust
