#pragma once
#include <array>
#include <cstddef>
#include <span>

#include "engine/Math.h"
#include "engine/Scene.h"

class UIBehavior;
namespace engine {
class Node;
class RectTransform;
} // namespace engine

// A node a finger can use: a button, a pad button, a slider, toggle or scroll view.
bool IsInteractiveControl(const engine::Node& node);
// Where a screen element rests in the window, in pixels from the top-left: its canvas rect
// less its own scale (a pressed or pulsing button keeps its place).
engine::Rect WindowRectAtRest(const engine::RectTransform& rect, float windowHeight);

// The largest upright rectangle of a window (pixels, origin top-left, y down) that overlaps
// none of `obstacles` and holds an area of `visible` proportions at the largest scale: of
// equal scales, the one whose centre is nearest the window's. The candidate edges are the
// window's and the obstacles', so the answer touches what bounds it. An empty rect when
// nothing is free.
engine::Rect LargestFreeArea(engine::Vec2 window, std::span<const engine::Rect> obstacles, engine::Vec2 visible);

// On the gameplay screen: each frame it is shown, measures the rectangles its controls, the
// first run's skip button, the banner and the window's safe-area bands take (in window pixels, at rest: a button's own pulse does not count) and hands
// the camera the largest part of the window they leave free for the level, so the board is
// fitted at the largest cell size that clears every control at any window shape. It measures
// again only when a rectangle, the window or the level's area changes.
class PlayRoom : public engine::Component {
public:
    static constexpr size_t kMaxObstacles = 28; // the controls and what keeps clear, and four bands

    UIBehavior* screen = nullptr;
    // Shown elements that are no controls but must stay clear of the level too (null: none).
    std::array<const engine::Node*, 3> keepClear{};
    // Another screen has the camera for now (the result's close-up of the piece).
    bool lent = false;

    // The rectangles measured last, in window pixels from the top-left.
    std::span<const engine::Rect> Obstacles() const { return {m_Obstacles.data(), m_Count}; }

protected:
    void Update() override;

private:
    size_t Measure(std::array<engine::Rect, kMaxObstacles>& out) const;

    std::array<engine::Rect, kMaxObstacles> m_Obstacles{};
    size_t m_Count = 0;
    engine::Vec2 m_Window{0.0f, 0.0f};
    engine::Vec2 m_Visible{0.0f, 0.0f};
    engine::Rect m_Area{};
};
