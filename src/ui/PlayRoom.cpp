/*
 * Finds the part of the window that controls and other fixed elements leave free, and gives it to
 * the camera as fractions of the window. Each frame Update has Measure collect the obstacles as
 * rectangles in window pixels, y down, and compares them with the last set. A difference starts
 * the costly search in LargestFreeArea; otherwise the cached area is used again.
 */
#include "ui/PlayRoom.h"

#include <algorithm>
#include <cmath>

#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"
#include "ui/AdOverlay.h"
#include "ui/ButtonEffect.h"
#include "ui/Editor.h"
#include "ui/GameplayButton.h"
#include "ui/Tutorial.h"
#include "ui/UIManager.h"
#include "ui/UIBehavior.h"

using engine::Rect;
using engine::Vec2;

namespace {

// Strict comparisons let rectangles touch without overlapping. The search needs this, as its edges
// lie on obstacle edges: an obstacle from x 0 to 100 leaves an area starting at 100 clear.
bool Overlaps(const Rect& a, float left, float top, float right, float bottom) {
    return a.x < right && a.x + a.w > left && a.y < bottom && a.y + a.h > top;
}

} // namespace

bool IsInteractiveControl(const engine::Node& node) {
    return node.GetComponent<ButtonEffect>() || node.GetComponent<Gameplay_Button>() ||
           node.GetComponent<engine::Selectable>() || node.GetComponent<EditorBoard>();
}

// Undoes just the node's own scale; those of its parents stay in. With the pivot at 0.5 and a
// scale of 1.2, a rect at x 40 and 120 wide has its pivot at 100, and so rests at x 50, 100 wide.
// A scale near zero counts as 1 to avoid dividing by it.
Rect WindowRectAtRest(const engine::RectTransform& rect, float windowHeight) {
    Rect r = rect.WorldRect();
    const engine::Vec3 own = rect.GetNode().LocalScale();
    const float sx = std::fabs(own.x) > 1e-4f ? std::fabs(own.x) : 1.0f;
    const float sy = std::fabs(own.y) > 1e-4f ? std::fabs(own.y) : 1.0f;
    // The pivot stays put as a node scales about it.
    const float px = r.x + rect.pivot.x * r.w, py = r.y + rect.pivot.y * r.h;
    r = {px - rect.pivot.x * r.w / sx, py - rect.pivot.y * r.h / sy, r.w / sx, r.h / sy};
    const engine::Canvas* canvas = rect.GetCanvas();
    const float s = canvas ? canvas->ScaleFactor() : 1.0f;
    // Flips y up to y down, so the rect's upper edge becomes its y: in a window 800 high, a rect
    // from 700 to 760 at canvas scale 1 lands at 40.
    return {r.x * s, windowHeight - (r.y + r.h) * s, r.w * s, r.h * s};
}

// Tries each combination of four edges, up to 29^4 = 707,281 with 28 obstacles, which is why the
// caller caches the result.
Rect LargestFreeArea(Vec2 window, std::span<const Rect> obstacles, Vec2 visible) {
    const float vx = visible.x > 0.0f ? visible.x : 1.0f, vy = visible.y > 0.0f ? visible.y : 1.0f;
    auto clampX = [&](float v) { return std::clamp(v, 0.0f, window.x); };
    auto clampY = [&](float v) { return std::clamp(v, 0.0f, window.y); };
    Rect best{};
    float bestScale = 0.0f, bestOff = 0.0f;
    const size_t n = obstacles.size();
    // Each edge lies on the window's edge or on an obstacle's facing edge.
    for (size_t li = 0; li <= n; ++li) {
        // Index n stands for the window's own edge. Clamping keeps an obstacle that sticks out of
        // the window from pushing an edge outside.
        const float left = li == n ? 0.0f : clampX(obstacles[li].x + obstacles[li].w);
        for (size_t ri = 0; ri <= n; ++ri) {
            const float right = ri == n ? window.x : clampX(obstacles[ri].x);
            if (right <= left) continue;
            for (size_t ti = 0; ti <= n; ++ti) {
                const float top = ti == n ? 0.0f : clampY(obstacles[ti].y + obstacles[ti].h);
                for (size_t bi = 0; bi <= n; ++bi) {
                    const float bottom = bi == n ? window.y : clampY(obstacles[bi].y);
                    if (bottom <= top) continue;
                    // The tighter direction decides: a 400 by 600 area for a visible 10 by 20
                    // gives min(40, 30) = 30.
                    const float scale = std::fmin((right - left) / vx, (bottom - top) / vy);
                    // Scales within 0.1% count as equal, so rounding does not settle a tie; the
                    // distance to the window's centre does. Both tests come before the obstacle
                    // loop because they are cheaper.
                    if (scale < bestScale * 0.999f) continue;
                    const float off = std::hypot(0.5f * (left + right - window.x), 0.5f * (top + bottom - window.y));
                    if (scale <= bestScale * 1.001f && off >= bestOff) continue;
                    bool clear = true;
                    for (const Rect& o : obstacles) {
                        if (Overlaps(o, left, top, right, bottom)) {
                            clear = false;
                            break;
                        }
                    }
                    if (!clear) continue;
                    if (scale > bestScale * 1.001f || off < bestOff) {
                        best = {left, top, right - left, bottom - top};
                        // Keeping the larger scale stops a run of near ties from lowering the bar
                        // step by step: after 30, a more central 29.98 wins the area, but the bar
                        // stays at 30.
                        bestScale = std::fmax(scale, bestScale);
                        bestOff = off;
                    }
                }
            }
        }
    }
    return best;
}

// Fills the array in a fixed order, controls first and bands last, so Update can compare entry by
// entry. A full array takes no more, so kMaxObstacles has to grow with the number of controls.
size_t PlayRoom::Measure(std::array<Rect, kMaxObstacles>& out) const {
    size_t count = 0;
    const float height = engine::UiSystem::Of(GetWorld()).ScreenSize().y;
    auto add = [&](const engine::Node* node) {
        if (!node || !node->ActiveInHierarchy() || count == out.size()) return;
        if (const auto* rect = node->GetComponent<engine::RectTransform>()) {
            const Rect r = WindowRectAtRest(*rect, height);
            if (r.w > 0.0f && r.h > 0.0f) out[count++] = r;
        }
    };
    for (const auto& [name, node] : screen->Controls()) {
        if (node && IsInteractiveControl(*node)) add(node);
    }
    for (const engine::Node* node : keepClear) add(node);
    // The first run's skip button stands over the level while the walk through lasts.
    if (UIManager::HasInstance()) {
        const pfb_TutorialPanel* tutorial = UIManager::Instance()->pfb_TutorialPanel;
        if (tutorial && tutorial->IsVisible() && tutorial->btnSkip) add(&tutorial->btnSkip->GetNode());
    }
    if (AdOverlays::HasInstance()) {
        const pfb_AdBanner* banner = AdOverlays::Instance()->pfb_AdBanner;
        if (banner && banner->IsVisible()) add(banner->strip);
    }
    // The bands a notch, rounded corners or a home indicator cover hold no board either.
    const engine::UiSystem& ui = engine::UiSystem::Of(GetWorld());
    const Vec2 window = ui.ScreenSize();
    const Rect safe = ui.SafeRect();
    // SafeRect has y up. With a window 800 high, safe.y 34 and safe.h 720, the top band is 46 high
    // and the bottom one starts at 766.
    const float top = window.y - safe.y - safe.h; // y down from here on
    const std::array<Rect, 4> bands{Rect{0.0f, 0.0f, window.x, top}, Rect{safe.x + safe.w, 0.0f, window.x - safe.x - safe.w, window.y},
                                    Rect{0.0f, top + safe.h, window.x, safe.y}, Rect{0.0f, 0.0f, safe.x, window.y}};
    for (const Rect& band : bands) {
        if (band.w > 0.0f && band.h > 0.0f && count < out.size()) out[count++] = band;
    }
    return count;
}

void PlayRoom::Update() {
    if (!screen || !screen->IsVisible() || lent) return;
    engine::Camera& camera = GetWorld().GetCamera();
    const Vec2 window = engine::UiSystem::Of(GetWorld()).ScreenSize();
    std::array<Rect, kMaxObstacles> now{};
    const size_t count = Measure(now);
    const bool same = count == m_Count && window == m_Window && camera.visibleSize == m_Visible &&
                      std::equal(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(count), m_Obstacles.begin());
    // Obstacles() reads m_Obstacles and m_Count, so both are stored before the search.
    if (!same) {
        m_Obstacles = now;
        m_Count = count;
        m_Window = window;
        m_Visible = camera.visibleSize;
        m_Area = LargestFreeArea(window, Obstacles(), camera.visibleSize);
    }
    // Written even when nothing changed, so the camera gets its area back on the first frame after
    // lent is cleared. With no free area it keeps the last one.
    if (window.x > 0.0f && window.y > 0.0f && m_Area.w > 0.0f) {
        camera.freeArea = {m_Area.x / window.x, m_Area.y / window.y, m_Area.w / window.x, m_Area.h / window.y};
    }
}
