#include "UiFixture.h"

#include <cmath>

namespace engine::test {
namespace {

class LayoutTest : public UiFixture {};

// The window in pixels and the match value (0 fits width, 1 fits height), then the expected pixels
// per unit and canvas size in units.
struct ScaleCase {
    int w, h;
    float match;
    float scale;
    Vec2 canvas;
};

TEST_F(LayoutTest, ScalerFitsTheReferenceByWidthHeightOrBetween) {
    const ScaleCase cases[] = {
        {1080, 1920, 0.0f, 1.0f, {1080, 1920}},
        {540, 960, 0.0f, 0.5f, {1080, 1920}},
        {540, 960, 1.0f, 0.5f, {1080, 1920}},
        // Landscape, fit height: the canvas grows wide, controls stay at the window's edges.
        {1920, 1080, 1.0f, 0.5625f, {3413.33f, 1920}},
        // Very tall phone, fit width: the canvas grows tall.
        {1080, 2400, 0.0f, 1.0f, {1080, 2400}},
        {1080, 2400, 1.0f, 1.25f, {864, 1920}},
        // Halfway blends in log space: sqrt(1 * 1.25).
        {1080, 2400, 0.5f, 1.118034f, {965.98f, 2146.64f}},
    };
    Node* canvas = MakeCanvas("c", 0, 0.0f);
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " match " << c.match);
        canvas->GetComponent<CanvasScaler>()->matchWidthOrHeight = c.match;
        Ui().SetScreenSize(c.w, c.h);
        // The canvas size is the window divided by the scale. For 1920 x 1080 fitted by height the
        // scale is 1080 / 1920 = 0.5625, and the width becomes 1920 / 0.5625 = 3413.33 units.
        EXPECT_NEAR(canvas->GetComponent<Canvas>()->ScaleFactor(), c.scale, 1e-4f);
        EXPECT_NEAR(canvas->GetComponent<Canvas>()->Size().x, c.canvas.x, 0.05f);
        EXPECT_NEAR(canvas->GetComponent<Canvas>()->Size().y, c.canvas.y, 0.05f);
    }
}

struct RectCase {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, position, size;
    Rect expected; // canvas units, on a 1080 x 1920 canvas
};

TEST_F(LayoutTest, AnchorsPivotAndStretchPlaceTheRect) {
    // The size is added to the span between the anchors, and the position offsets the pivot from
    // its matching point in that span. In the top-right case the pivot lands at {1060, 1890}; as
    // it is the rect's own top-right corner, the rect starts at {860, 1790}. In the inset case the
    // width is 1080 - 40 = 1040.
    const RectCase cases[] = {
        {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {440, 910, 200, 100}},
        {"top-right corner, pivot at the corner", {1, 1}, {1, 1}, {1, 1}, {-20, -30}, {200, 100}, {860, 1790, 200, 100}},
        {"bottom-left, pivot centre", {0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 50}, {200, 100}, {0, 0, 200, 100}},
        {"stretched with insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -100}, {20, 50, 1040, 1820}},
        {"bottom bar stretched across", {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {0, 150}, {0, 10, 1080, 150}},
        {"stretch shifted by the pivot", {0, 0}, {1, 1}, {0, 1}, {5, -5}, {0, 0}, {5, -5, 1080, 1920}},
    };
    Node* canvas = MakeCanvas("c");
    for (const RectCase& c : cases) {
        SCOPED_TRACE(c.what);
        Node* n = MakeRect(canvas, c.what, c.anchorMin, c.anchorMax, c.pivot, c.position, c.size);
        const Rect r = Rt(n)->WorldRect();
        EXPECT_NEAR(r.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(r.y, c.expected.y, 1e-3f);
        EXPECT_NEAR(r.w, c.expected.w, 1e-3f);
        EXPECT_NEAR(r.h, c.expected.h, 1e-3f);
    }
}

TEST_F(LayoutTest, EdgeAnchoredControlsFollowTheWindowEdgesAndNestedRectsFollowTheirParent) {
    Node* canvas = MakeCanvas("c", 0, 1.0f);
    Node* panel = MakeRect(canvas, "panel", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -100});
    Node* button = MakeRect(panel, "button", {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {120, 80});
    // "right" is the canvas's right edge in units. The 720 x 1280 window has the reference's
    // proportions, so it still gives 1080.
    const struct {
        int w, h;
        float right, width;
    } sizes[] = {{1080, 1920, 1080, 1080}, {1920, 1080, 3413.33f, 3413.33f}, {720, 1280, 1080, 1080}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.w);
        Ui().SetScreenSize(s.w, s.h);
        const Rect r = Rt(button)->WorldRect();
        EXPECT_NEAR(r.x + r.w, s.right - 50 - 10, 0.05f); // panel inset 50, then 10
        EXPECT_NEAR(r.y, 50 + 10, 0.05f);
        EXPECT_NEAR(Rt(panel)->Size().x, s.width - 100, 0.05f);
        // And in pixels the button hugs the window's right edge.
        const Vec2 px = Ui().ScreenPointOf(*Rt(button), {1, 0});
        // The 60 units of inset shrink with the scale: in the 1920 x 1080 window they are 33.75
        // pixels.
        EXPECT_NEAR(px.x, static_cast<float>(s.w) - 60 * canvas->GetComponent<Canvas>()->ScaleFactor(), 0.05f);
    }
}

TEST_F(LayoutTest, NodeTweensAndAnchoredTweensBothMoveTheRect) {
    Node* canvas = MakeCanvas("c");
    Node* n = MakeBox(canvas, "n", {100, 100}, {50, 50});
    RectTransform* rt = Rt(n);
    Frame(); // the UI lays out every frame
    EXPECT_EQ(n->Position().XY(), (Vec2{100, 100}));

    world.GetTweens().AnchorMove(rt, {300, 100}, 0.5f);
    Frames(31);
    EXPECT_NEAR(n->Position().x, 300, 1e-3f);

    world.GetTweens().Move(n, Vec3{300, 500, 0}, 0.5f);
    Frames(31);
    // The tween moved the node, not the rect, so its position has to be carried back into
    // anchoredPosition; otherwise the next layout would undo the move. The rect's bottom is then
    // 500 - 25 = 475.
    EXPECT_NEAR(rt->anchoredPosition.y, 500, 1e-3f);
    EXPECT_NEAR(rt->WorldRect().y, 475, 1e-3f);

    // Resizing the parent keeps the anchored position, so the node follows its anchor.
    rt->anchorMin = rt->anchorMax = {1, 1};
    rt->anchoredPosition = {-100, -100};
    // The centre sits 100 units left of the right edge and half the width is 25, hence 125.
    EXPECT_NEAR(rt->WorldRect().x, 1080 - 125, 1e-3f);
    Ui().SetScreenSize(540, 960); // no scaler: the canvas is the pixels
    EXPECT_NEAR(rt->WorldRect().x, 540 - 125, 1e-3f);
    EXPECT_NEAR(n->Position().x, 440, 1e-3f);
}

TEST_F(LayoutTest, ScaledAndRotatedNodesHitByTheirTrueShape) {
    Node* canvas = MakeCanvas("c");
    Node* n = MakeBox(canvas, "n", {500, 500}, {200, 20});
    n->SetLocalScale({2, 2, 1});
    // Scaled by two, the box covers 300 to 700 across and 480 to 520 up, so {690, 500} is inside
    // and {500, 530} is not. The quarter turn swaps the two spans.
    EXPECT_TRUE(Rt(n)->Contains({690, 500}));
    EXPECT_FALSE(Rt(n)->Contains({500, 530}));
    n->SetLocalRotation(90);
    EXPECT_TRUE(Rt(n)->Contains({500, 690}));
    EXPECT_FALSE(Rt(n)->Contains({690, 500}));
    // WorldRect is the upright box around the turned shape, so width and height come out swapped.
    const Rect r = Rt(n)->WorldRect();
    EXPECT_NEAR(r.h, 400, 1e-2f);
    EXPECT_NEAR(r.w, 40, 1e-2f);
}

} // namespace
} // namespace engine::test

namespace engine::test {
namespace {

// Safe-area insets move the canvas's edges in: a stretched rect and a corner button follow the
// inner edges, and a click lands on what is drawn there. Nonsense insets (negative, not a
// number) count as none; insets that would leave almost nothing keep a tenth of the side.
TEST_F(LayoutTest, SafeAreaInsetsMoveTheCanvasEdgesIn) {
    Node* canvas = MakeCanvas("c");
    Node* full = MakeRect(canvas, "full", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    Node* corner = MakeRect(canvas, "corner", {0, 1}, {0, 1}, {0, 1}, {0, 0}, {100, 100});
    struct Case {
        const char* what;
        Insets insets;
        Rect safe; // pixels from the bottom-left
    };
    const Case cases[] = {
        {"none", {0, 0, 0, 0}, {0, 0, 1080, 1920}},
        {"a notch above and an indicator below", {120, 0, 90, 0}, {0, 90, 1080, 1710}},
        {"bands at the sides", {0, 40, 20, 60}, {60, 20, 980, 1900}},
        {"nonsense", {-5, std::nanf(""), 0, -1}, {0, 0, 1080, 1920}},
        {"more than the window", {1000, 0, 1000, 0}, {0, 864, 1080, 192}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ui().SetSafeInsets(c.insets);
        const Rect safe = Ui().SafeRect();
        EXPECT_NEAR(safe.x, c.safe.x, 1e-3f);
        EXPECT_NEAR(safe.y, c.safe.y, 1e-3f);
        EXPECT_NEAR(safe.w, c.safe.w, 1e-3f);
        EXPECT_NEAR(safe.h, c.safe.h, 1e-3f);
        const Rect r = Rt(full)->WorldRect();
        EXPECT_NEAR(r.x, c.safe.x, 1e-3f);
        EXPECT_NEAR(r.y, c.safe.y, 1e-3f);
        EXPECT_NEAR(r.w, c.safe.w, 1e-3f);
        EXPECT_NEAR(r.h, c.safe.h, 1e-3f);
        const Vec2 at = Ui().ScreenPointOf(*Rt(corner));
        EXPECT_NEAR(at.x, c.safe.x + 50, 1e-3f);
        EXPECT_NEAR(at.y, c.safe.y + c.safe.h - 50, 1e-3f);
    }
}

} // namespace
} // namespace engine::test
