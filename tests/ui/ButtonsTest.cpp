/*
 * Calls the pointer handlers of the button components directly, with no screens and no input
 * routing, and reads back handler counts, scale and position as simulated time passes. Time moves
 * only when the world ticks, so an animation or a repeat shows only after the fixture has run some
 * frames. The last two groups need no buttons: one checks the pure layout of a level's thumbnail,
 * the other how a canvas scaler's match follows the window shape. Singletons outlive a single
 * world, so the registry is reset before and after each test that builds one.
 */
#include <gtest/gtest.h>

#include "engine/World.h"
#include "infra/MonoSingleton.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"
#include "ui/ButtonEffect.h"
#include "ui/Decor.h"
#include "ui/GameplayButton.h"
#include "ui/Thumbnail.h"

namespace {

using engine::PointerEventData;

class Buttons : public ::testing::Test {
protected:
    void SetUp() override {
        SingletonRegistry::ResetAll();
        world.CreateNode("ConfigController")->AddComponent<ConfigController>();
    }
    // Runs before the fixture's members are destroyed, so the registry is cleared while the world
    // still exists.
    void TearDown() override { SingletonRegistry::ResetAll(); }

    void Run(double seconds) {
        // Steps are at most 1/60 s and the last is cut to land on the end: 0.16 s is nine full
        // frames and one of 0.01 s. The 1e-9 slack stops a rounding remainder from costing an
        // extra frame.
        const double end = world.UnscaledTime() + seconds;
        while (world.UnscaledTime() < end - 1e-9) world.Tick(static_cast<float>(std::min(1.0 / 60.0, end - world.UnscaledTime())));
    }
    float Scale(const engine::Node* node) const { return node->LocalScale().x; }

    engine::World world;
    // Passed as it is to every handler, so what these tests vary is which handler is called and
    // when, not where the pointer is.
    PointerEventData pointer;
};

TEST_F(Buttons, ButtonEffectRunsItsHandlersAtTheReleaseOnlyWhenThePressStaysOnIt) {
    engine::Node* node = world.CreateNode("Button");
    auto* button = node->AddComponent<ButtonEffect>();
    int clicks = 0;
    std::vector<int> order;
    button->Callback.AddListener([&] { ++clicks; order.push_back(1); });
    button->Callback.AddListener([&] { order.push_back(2); });
    // Gives the new component a frame before its first press, with no time added.
    world.Tick(0.0f);

    // Press and release: shrinks while held, handlers once at the release, springs back.
    button->OnPointerDown(pointer);
    Run(0.3);
    EXPECT_NEAR(Scale(node), 0.75f, 1e-4);
    EXPECT_EQ(clicks, 0);
    button->OnPointerUp(pointer);
    EXPECT_EQ(clicks, 1);
    // One entry per listener, in the order they were added.
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    Run(0.5);
    EXPECT_NEAR(Scale(node), 1.0f, 1e-4);

    // Press, slide off, release elsewhere: no handler, back to rest.
    button->OnPointerDown(pointer);
    Run(0.1);
    button->OnPointerExit(pointer);
    button->OnPointerUp(pointer);
    Run(0.5);
    EXPECT_EQ(clicks, 1);
    EXPECT_NEAR(Scale(node), 1.0f, 1e-4);

    // Locked while held: stays pressed until the pointer leaves, and the release runs nothing.
    button->OnPointerDown(pointer);
    Run(0.3);
    button->Uninteractable();
    button->OnPointerUp(pointer);
    Run(0.5);
    EXPECT_EQ(clicks, 1);
    EXPECT_NEAR(Scale(node), 0.75f, 1e-4);
    button->OnPointerExit(pointer);
    Run(0.5);
    EXPECT_NEAR(Scale(node), 1.0f, 1e-4);
    // And a locked button ignores new presses.
    button->OnPointerDown(pointer);
    Run(0.3);
    EXPECT_NEAR(Scale(node), 1.0f, 1e-4);
}

TEST_F(Buttons, TheReleaseSpringsPastRestWithTheSoftBounce) {
    engine::Node* node = world.CreateNode("Button");
    auto* button = node->AddComponent<ButtonEffect>();
    world.Tick(0.0f);
    button->OnPointerDown(pointer);
    Run(0.3);
    button->OnPointerUp(pointer);
    float most = 0.0f;
    // Sampled frame by frame over half a second, because the overshoot is gone by the time the
    // scale settles.
    for (int i = 0; i < 30; ++i) {
        Run(1.0 / 60.0);
        most = std::max(most, Scale(node));
    }
    // The way back is 0.25, from 0.75 to 1, so 8 % of it peaks near 1.02; 1.015 leaves room for
    // frames that miss the exact peak.
    EXPECT_GT(most, 1.015f); // 8 % of the way back, past rest
    EXPECT_NEAR(Scale(node), 1.0f, 1e-4);
}

TEST_F(Buttons, GameplayButtonActsAtThePressAndEvery015sWhileHeld) {
    struct Case {
        double held;
        int actions;
    };
    // A tap is one action; 0.5 s held gives the actions at 0, 0.15, 0.30 and 0.45 s.
    for (const Case c : {Case{1.0 / 60.0, 1}, Case{0.5, 4}, Case{0.16, 2}}) {
        engine::Node* node = world.CreateNode("Pad");
        auto* button = node->AddComponent<Gameplay_Button>();
        button->pushForce = 0.0f;
        int actions = 0;
        button->Callback.AddListener([&] { ++actions; });
        world.Tick(0.0f);
        button->OnPointerDown(pointer);
        Run(c.held);
        button->OnPointerUp(pointer);
        // A repeat that survived the release would add about six more actions in this second.
        Run(1.0);
        EXPECT_EQ(actions, c.actions) << c.held;
        EXPECT_EQ(node->LocalPosition(), engine::Vec3{}) << "pushForce 0 never moves";
    }
}

TEST_F(Buttons, TwoHeldPadButtonsRepeatOnTheirOwnAndSinkWhileHeld) {
    engine::Node* a = world.CreateNode("A");
    engine::Node* b = world.CreateNode("B");
    auto* first = a->AddComponent<Gameplay_Button>();
    auto* second = b->AddComponent<Gameplay_Button>();
    first->pushForce = 12.0f;
    int na = 0, nb = 0;
    first->Callback.AddListener([&] { ++na; });
    second->Callback.AddListener([&] { ++nb; });
    world.Tick(0.0f);
    first->OnPointerDown(pointer);
    Run(0.2);
    EXPECT_NEAR(a->Position().y, -12.0f, 1e-4);
    second->OnPointerDown(pointer);
    Run(0.2); // t = 0.4
    // The first button's next action would fall at 0.45 s. The second must still act at 0.50 s, so
    // one release may not stop the other's repeat.
    first->OnPointerUp(pointer);
    Run(0.2); // t = 0.6
    second->OnPointerUp(pointer);
    Run(0.5);
    EXPECT_EQ(na, 3); // 0, 0.15, 0.30
    EXPECT_EQ(nb, 3); // 0.2, 0.35, 0.50
    EXPECT_NEAR(a->Position().y, 0.0f, 1e-4);
}

TEST(Thumbnail, TheBlockFitsTheBoxAndOnlyBlueprintCellsAreSolid) {
    LevelData plank;
    plank.Width = 4;
    plank.Height = 1;
    plank.ListPosBluePrintBlock = {{4, 1}};
    // The side is the smaller of 400 / 4 and 300 / 1, so 100, and the row is centred: the first
    // centre is at -1.5 * 100 = -150.
    const auto squares = LayOutThumbnail(plank, {400.0f, 300.0f}, 0.0f);
    ASSERT_EQ(squares.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(squares[static_cast<size_t>(i)].centre.x, -150.0f + 100.0f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(squares[static_cast<size_t>(i)].centre.y, 0.0f);
        EXPECT_FLOAT_EQ(squares[static_cast<size_t>(i)].side, 100.0f);
        // Blueprint positions count from 1, so column 4 is index 3.
        EXPECT_EQ(squares[static_cast<size_t>(i)].blueprint, i == 3);
    }
    // A tall block is limited by the height.
    LevelData tower;
    tower.Width = 2;
    tower.Height = 6;
    tower.ListPosBluePrintBlock = {{1, 1}, {2, 1}};
    const auto tall = LayOutThumbnail(tower, {400.0f, 300.0f}, 0.0f);
    EXPECT_EQ(tall.size(), 12u);
    // min(400 / 2, 300 / 6) = 50; the first square is in an end row, 2.5 sides from the middle, at
    // -125.
    EXPECT_FLOAT_EQ(tall.front().side, 50.0f);
    EXPECT_FLOAT_EQ(tall.front().centre.y, -125.0f);
}

} // namespace

namespace {

// The screen-fitting rule on one canvas: fit the height below 1.6, the width above 2.1, the
// authored match between, whichever way the window goes and from whatever shape it was.
TEST(ScreenFitting, TheMatchFollowsTheWindowShapeAndComesBackToTheAuthoredValue) {
    SingletonRegistry::ResetAll();
    engine::World world;
    engine::UiSystem::Of(world).SetScreenSize(1080, 1920);
    engine::Node* node = world.CreateNode("canvas");
    node->AddComponent<engine::Canvas>();
    auto* scaler = node->AddComponent<engine::CanvasScaler>();
    // Set before the first tick, and different from both 0 and 1, so a return to it can't be
    // mistaken for either extreme.
    scaler->matchWidthOrHeight = 0.5f;
    node->AddComponent<AddRenderCamera2Canvas>();
    node->AddComponent<FixResolution>();
    world.Tick(0.0f);
    // The shape is height over width: 1920 / 1080 = 1.78 keeps 0.5, 2340 / 1080 = 2.17 gives 0,
    // and 720 / 1280 = 0.56 gives 1.
    struct Case {
        int w, h;
        float match;
    };
    // Straight from tall to wide and back, and through the middle.
    const Case cases[] = {{1080, 1920, 0.5f}, {1080, 2340, 0.0f}, {1280, 720, 1.0f}, {1080, 2340, 0.0f},
                          {1080, 1920, 0.5f}, {900, 500, 1.0f},   {1080, 1920, 0.5f}};
    for (const Case& c : cases) {
        engine::UiSystem::Of(world).SetScreenSize(c.w, c.h);
        world.Tick(1.0f / 60.0f);
        EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, c.match) << c.w << "x" << c.h;
    }
    SingletonRegistry::ResetAll();
}

} // namespace
