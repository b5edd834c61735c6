#include "UiFixture.h"

namespace engine::test {
namespace {

class PointerTest : public UiFixture {
protected:
    Node* canvas = nullptr;
    void SetUp() override { canvas = MakeCanvas("c"); }

    // A tappable box: a raycast target with a logger.
    EventLog* MakeTarget(Node* parent, const std::string& name, Vec2 centre, Vec2 size) {
        Node* n = MakeBox(parent, name, centre, size);
        n->AddComponent<Graphic>(); // catches input, draws nothing
        return n->AddComponent<EventLog>();
    }
    void Finger(int64_t finger, Vec2 p, bool pressed) { world.GetInput().SetTouch(finger, p, pressed); }
};

TEST_F(PointerTest, PressAndReleaseOnTheSameElementClickAndBubbleToTheHandler) {
    EventLog* log = MakeTarget(canvas, "button", {540, 960}, {200, 200});
    // A plain picture on top of the button: the events bubble up to the button.
    Node* icon = MakeBox(&log->GetNode(), "icon", {100, 100}, {50, 50});
    icon->AddComponent<Image>();
    Tap({540, 960});
    EXPECT_EQ(log->Joined(), "enter down up click");
    EXPECT_TRUE(world.GetTweens().Kill(nullptr) >= 0);

    // Released elsewhere: no click; leaving while held fires exit at once.
    log->events.clear();
    MouseDown({540, 960});
    MouseMove({900, 960});
    EXPECT_EQ(log->Joined(), "down exit");
    MouseUp({900, 960});
    EXPECT_EQ(log->Joined(), "down exit up");
}

TEST_F(PointerTest, ButtonsShowPressedOnlyWhileTheHeldPointerIsOverThem) {
    Node* n = MakeBox(canvas, "b", {540, 960}, {200, 200});
    n->AddComponent<Image>();
    auto* button = n->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    MouseDown({540, 960});
    EXPECT_TRUE(button->IsPressed());
    MouseMove({540, 1200});
    EXPECT_FALSE(button->IsPressed());
    MouseMove({540, 970}); // small moves back in: a button takes no drag, so it is still pressed
    EXPECT_TRUE(button->IsPressed());
    MouseUp({540, 970});
    EXPECT_EQ(clicks, 1);
    button->interactable = false;
    Tap({540, 960});
    EXPECT_EQ(clicks, 1);
}

// Drags: a drag handler above the button, as a scroll list holds its cells.
class DragLog : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    std::vector<std::string> events;
    Vec2 travelled;
    void OnBeginDrag(PointerEventData&) override { events.emplace_back("begin"); }
    void OnDrag(PointerEventData& d) override { travelled += d.delta; }
    void OnEndDrag(PointerEventData&) override { events.emplace_back("end"); }
};

TEST_F(PointerTest, SmallMovesStayATapAndADragPastTheThresholdGoesToTheDragHandler) {
    Node* list = MakeRect(canvas, "list", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* drag = list->AddComponent<DragLog>();
    EventLog* cell = MakeTarget(list, "cell", {540, 960}, {300, 300});

    MouseDrag({540, 960}, {546, 965}, 3); // under 10 units: a click
    EXPECT_EQ(cell->Joined(), "enter down up click");
    EXPECT_TRUE(drag->events.empty());

    cell->events.clear();
    MouseDrag({540, 960}, {540, 1060}, 5);
    // The cell heard the press, then the release as the drag began, and no click.
    EXPECT_EQ(cell->Joined(), "down up");
    EXPECT_EQ(drag->events, (std::vector<std::string>{"begin", "end"}));
    // Every move counts, the one that crossed the threshold included.
    EXPECT_NEAR(drag->travelled.y, 100, 1e-3f);
}

TEST_F(PointerTest, TwoFingersPressTwoButtonsIndependently) {
    EventLog* left = MakeTarget(canvas, "left", {200, 300}, {200, 200});
    EventLog* right = MakeTarget(canvas, "right", {800, 300}, {200, 200});
    Finger(1001, {200, 300}, true);
    Frame();
    Finger(2002, {800, 300}, true);
    Frame();
    EXPECT_EQ(left->Joined(), "enter down");
    EXPECT_EQ(right->Joined(), "enter down");
    EXPECT_EQ(left->ids.back(), 0);
    EXPECT_EQ(right->ids.back(), 1);
    EXPECT_TRUE(Ui().IsPointerOverUi(1));

    Finger(1001, {200, 300}, false); // the first finger lifts; the second is still down
    Frame();
    EXPECT_EQ(left->Joined(), "enter down up click exit");
    EXPECT_EQ(right->Joined(), "enter down");
    // A new finger takes the free id 0 again.
    Finger(3003, {200, 300}, true);
    Finger(2002, {800, 300}, false);
    Frame();
    EXPECT_EQ(left->ids.back(), 0);
    EXPECT_EQ(right->Joined(), "enter down up click exit");

    // A finger that goes down and up within one frame is still a tap.
    Finger(3003, {200, 300}, false);
    Frame();
    left->events.clear();
    Finger(4004, {200, 300}, true);
    Finger(4004, {200, 300}, false);
    Frame();
    EXPECT_EQ(left->Joined(), "enter down up click exit");
}

TEST_F(PointerTest, AHandlerThatDestroysItsNodeMidTapLeavesNoDanglingState) {
    Node* n = MakeBox(canvas, "b", {540, 960}, {200, 200});
    n->AddComponent<Image>();
    auto* button = n->AddComponent<Button>();
    World* w = &world;
    button->onClick.AddListener([w, n] { w->Destroy(n); });
    Tap({540, 960});
    MouseMove({560, 960});
    Tap({540, 960});
    EXPECT_EQ(Ui().Raycast({540, 960}), nullptr);
}

TEST_F(PointerTest, OverUiTellsTheBoardWhereNotToTakeASwipe) {
    MakeTarget(canvas, "pad", {540, 200}, {400, 400});
    EXPECT_TRUE(Ui().IsPointerOverUi(Vec2{540, 200}));
    EXPECT_FALSE(Ui().IsPointerOverUi(Vec2{540, 1200}));
}

TEST_F(PointerTest, SlidersFollowTheFingerAndTogglesFlipOnClick) {
    Node* s = MakeBox(canvas, "slider", {540, 960}, {400, 60});
    s->AddComponent<Image>();
    auto* slider = s->AddComponent<Slider>();
    Node* area = MakeRect(s, "area", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    Node* handle = MakeRect(area, "handle", {0, 0}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {40, 0});
    slider->handleRect = Rt(handle);
    std::vector<float> heard;
    slider->onValueChanged.AddListener([&](float v) { heard.push_back(v); });
    Frame();
    MouseDown({440, 960});                // a quarter of the way
    MouseMove({445, 960});                // no threshold for sliders
    MouseMove({900, 960});                // past the end clamps
    MouseUp({900, 960});
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_FLOAT_EQ(heard[0], 0.25f);
    EXPECT_FLOAT_EQ(heard[1], 0.2625f);
    EXPECT_FLOAT_EQ(heard[2], 1.0f);
    EXPECT_FLOAT_EQ(Rt(handle)->anchorMin.x, 1.0f);
    slider->SetValueWithoutNotify(0.5f);
    EXPECT_EQ(heard.size(), 3u);
    slider->wholeNumbers = true;
    slider->maxValue = 10;
    slider->SetValue(3.4f);
    EXPECT_FLOAT_EQ(slider->Value(), 3.0f);

    Node* t = MakeBox(canvas, "toggle", {540, 400}, {100, 100});
    t->AddComponent<Image>();
    Node* check = MakeBox(t, "check", {50, 50}, {80, 80});
    auto* mark = check->AddComponent<Image>();
    auto* toggle = t->AddComponent<Toggle>();
    toggle->graphic = mark;
    std::vector<bool> flips;
    toggle->onValueChanged.AddListener([&](bool on) { flips.push_back(on); });
    Frame();
    Tap({540, 400}); // on the check mark: bubbles to the toggle
    EXPECT_EQ(flips, (std::vector<bool>{false}));
    EXPECT_FALSE(mark->Enabled());
    toggle->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(mark->Enabled());
    EXPECT_EQ(flips.size(), 1u);
}

} // namespace
} // namespace engine::test
