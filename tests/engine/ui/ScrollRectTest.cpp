#include <cmath>

#include "UiFixture.h"

namespace engine::test {
namespace {

// A list as the home screen has it: an 800-unit viewport over 3000 units of content, both
// centred, content pivot at its centre; a button in the content.
class ScrollRectTest : public UiFixture {
protected:
    Node* canvas = nullptr;
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    Button* button = nullptr;
    int clicks = 0;
    static constexpr float kTop = -1100.0f; // content y when its top meets the viewport's

    void SetUp() override { Build(); }

    void Build() {
        canvas = MakeCanvas("c");
        Node* view = MakeBox(canvas, "view", {540, 960}, {1000, 800});
        view->AddComponent<Image>(); // catches drags between the cells
        Node* c = MakeRect(view, "content", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, kTop}, {1000, 3000});
        Node* b = MakeBox(c, "cell", {500, 2800}, {300, 200}); // near the top of the content
        b->AddComponent<Image>();
        button = b->AddComponent<Button>();
        button->onClick.AddListener([this] { ++clicks; });
        scroll = view->AddComponent<ScrollRect>();
        scroll->content = Rt(c);
        scroll->viewport = Rt(view);
        content = Rt(c);
        Frame();
    }

    // Drags at `speed` design units per second for `seconds` (still held); frames of dt.
    void Drag(Vec2 from, float speed, float seconds, float dt) {
        const int steps = static_cast<int>(std::lround(seconds / dt));
        world.GetInput().SetPointer(from, true);
        Frame(dt);
        for (int i = 1; i <= steps; ++i) {
            world.GetInput().SetPointer(from + Vec2{0, speed * dt * static_cast<float>(i)}, true);
            Frame(dt);
        }
    }
    void Release(float dt) {
        world.GetInput().SetPointer(world.GetInput().PointerPosition(), false);
        Frame(dt);
    }
    void Run(float seconds, float dt) { Frames(static_cast<int>(std::lround(seconds / dt)), dt); }
};

// A list that grows in from nothing (its node scaled to zero and back) keeps its place and
// does not drift while it is too small to see.
TEST_F(ScrollRectTest, AScaleAboveTheViewLeavesThePositionAlone) {
    scroll->SetVerticalNormalizedPosition(0.25f);
    std::vector<float> heard;
    scroll->onValueChanged.AddListener([&](Vec2 p) { heard.push_back(p.y); });
    Node* view = &scroll->GetNode();
    for (float s : {0.0f, 0.5f}) {
        view->SetLocalScale({s, s, 1.0f});
        EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0.25f, 1e-5f) << s;
        Run(0.5f, 1.0f / 60.0f);
        EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0.25f, 1e-5f) << s;
    }
    EXPECT_TRUE(heard.empty());
}

TEST_F(ScrollRectTest, NormalizedPositionRoundTripsAndOneIsTheTop) {
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 1.0f, 1e-5f);
    std::vector<float> heard;
    scroll->onValueChanged.AddListener([&](Vec2 p) { heard.push_back(p.y); });
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f, 0.75f}) {
        scroll->SetVerticalNormalizedPosition(t);
        EXPECT_NEAR(scroll->VerticalNormalizedPosition(), t, 1e-5f);
    }
    scroll->SetVerticalNormalizedPosition(0.0f);
    EXPECT_NEAR(content->anchoredPosition.y, 1100.0f, 1e-3f); // the bottom shows at 0
    EXPECT_EQ(heard.size(), 6u);
    EXPECT_NEAR(heard[1], 0.3f, 1e-5f);
    // A content moved from outside is noticed in the next frame.
    content->anchoredPosition.y = 0.0f;
    Frame();
    ASSERT_EQ(heard.size(), 7u);
    EXPECT_NEAR(heard.back(), 0.5f, 1e-5f);
    // Content shorter than the view: nothing to scroll.
    content->sizeDelta.y = 500;
    EXPECT_EQ(scroll->VerticalNormalizedPosition(), 0.0f);
}

TEST_F(ScrollRectTest, AFlickGlidesTheSameDistanceAtAnyFrameRate) {
    // The glide is integrated exactly; what differs between frame rates is only where the
    // speed drops under the stop threshold of 1 unit/s, which leaves at most
    // 1 / ln(1 / 0.135) = 0.5 units of glide undone.
    std::vector<float> ends;
    for (float fps : {30.0f, 60.0f, 144.0f}) {
        SCOPED_TRACE(fps);
        world.~World();
        new (&world) World();
        Build();
        scroll->SetVerticalNormalizedPosition(0.5f);
        const float start = content->anchoredPosition.y;
        Drag({540, 700}, 400.0f, 0.5f, 1.0f / fps);
        EXPECT_NEAR(content->anchoredPosition.y - start, 200.0f, 1e-2f); // under the finger
        Release(1.0f / fps);
        Run(5.0f, 1.0f / fps);
        EXPECT_EQ(scroll->velocity, (Vec2{0, 0})); // settled
        ends.push_back(content->anchoredPosition.y - start);
    }
    // Finger speed 400, smoothed to 400 (1 - e^-5) at release, glides v / ln(1 / 0.135) more.
    const float expected = 200.0f + 400.0f * (1.0f - std::exp(-5.0f)) / std::log(1.0f / 0.135f);
    for (float e : ends) EXPECT_NEAR(e, expected, 1.0f);
}

TEST_F(ScrollRectTest, PulledPastTheEndItStretchesLessThanTheFingerAndSpringsBack) {
    for (float fps : {30.0f, 60.0f, 144.0f}) {
        SCOPED_TRACE(fps);
        const float dt = 1.0f / fps;
        // At the top, pull the content down 300 units.
        world.GetInput().SetPointer({540, 900}, true);
        Frame(dt);
        for (int i = 1; i <= 10; ++i) {
            world.GetInput().SetPointer({540, 900.0f - 30.0f * static_cast<float>(i)}, true);
            Frame(dt);
        }
        const float stretched = kTop - content->anchoredPosition.y;
        EXPECT_GT(stretched, 50.0f);
        EXPECT_LT(stretched, 300.0f - 20.0f - 50.0f); // less than the pull beyond the threshold
        Release(dt);
        Run(1.0f, dt); // many times the elasticity of 0.1 s
        EXPECT_NEAR(content->anchoredPosition.y, kTop, 1e-3f);
        EXPECT_EQ(scroll->velocity, (Vec2{0, 0}));
    }
}

TEST_F(ScrollRectTest, ClampedStopsAtTheEndsAndInertiaOffStopsAtRelease) {
    scroll->movementType = ScrollRect::MovementType::Clamped;
    MouseDrag({540, 900}, {540, 600}, 10);
    EXPECT_EQ(content->anchoredPosition.y, kTop);
    Run(1.0f, kFrame);
    EXPECT_EQ(content->anchoredPosition.y, kTop);

    scroll->inertia = false;
    scroll->movementType = ScrollRect::MovementType::Elastic;
    Drag({540, 700}, 400.0f, 0.5f, kFrame);
    Release(kFrame);
    const float released = content->anchoredPosition.y;
    Run(1.0f, kFrame);
    EXPECT_EQ(content->anchoredPosition.y, released);
}

TEST_F(ScrollRectTest, ADragThatStartsOnAButtonScrollsAndATapClicks) {
    const Vec2 cell = Ui().ScreenPointOf(*Rt(&button->GetNode()));
    EXPECT_NEAR(cell.y, 960 + 400 - 200, 1e-3f); // the cell shows near the top of the view
    Drag(cell, 900.0f, 1.0f / 6.0f, kFrame);
    EXPECT_NEAR(content->anchoredPosition.y, kTop + 150, 1e-2f);
    Release(kFrame);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->IsPressed());
    Run(3.0f, kFrame);
    scroll->SetVerticalNormalizedPosition(1.0f);
    Frame();
    Tap(cell);
    EXPECT_EQ(clicks, 1);
}

// A quick finger or click puts press and release in the same frame; a slow one spans a few
// and may slide a little. Each is a tap on the cell, not a drag of the list.
TEST_F(ScrollRectTest, QuickAndSlowTapsOnACellClickForTheMouseAndAFinger) {
    const Vec2 cell = Ui().ScreenPointOf(*Rt(&button->GetNode()));
    Input& input = world.GetInput();
    struct Case {
        const char* name;
        bool finger;
        int framesHeld; // 0: press and release land in one frame
        Vec2 slide;     // where the release is, from the press (under the drag threshold)
    };
    const Case cases[] = {
        {"quick click", false, 0, {}},          {"quick finger", true, 0, {}},
        {"quick finger sliding", true, 0, {4, -6}}, {"slow click sliding", false, 3, {6, 4}},
        {"slow finger sliding", true, 3, {-5, 5}},
    };
    int64_t finger = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicks = 0;
        const Vec2 end = cell + c.slide;
        auto press = [&](Vec2 at, bool down) {
            if (c.finger) {
                input.SetTouch(finger, at, down);
            } else {
                input.SetPointer(at, down);
            }
        };
        press(cell, true);
        for (int i = 1; i <= c.framesHeld; ++i) {
            Frame();
            press(Lerp(cell, end, static_cast<float>(i) / static_cast<float>(c.framesHeld)), true);
        }
        press(end, false);
        Frame();
        Frame();
        EXPECT_EQ(clicks, 1);
        EXPECT_FALSE(scroll->Dragging());
        EXPECT_NEAR(content->anchoredPosition.y, kTop, 1e-3f); // the list did not move
        ++finger;
    }
}

TEST_F(ScrollRectTest, TheViewportClipsTheContent) {
    // The cell near the top is drawn clipped to the viewport; most of the content is not drawn.
    const DrawList& list = world.BuildDrawList();
    int clipped = 0;
    for (const DrawItem& it : list.items) {
        if (!it.clip) continue;
        ++clipped;
        EXPECT_EQ(it.clipRect, (Rect{40, 560, 1000, 800}));
    }
    EXPECT_EQ(clipped, 2); // the view's own picture and the cell
    scroll->SetVerticalNormalizedPosition(0.0f); // the cell is scrolled out of sight
    int drawn = 0;
    for (const DrawItem& it : world.BuildDrawList().items) drawn += it.clip ? 1 : 0;
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(Ui().Raycast(Ui().ScreenPointOf(*Rt(&button->GetNode()))), nullptr);
}

} // namespace
} // namespace engine::test
