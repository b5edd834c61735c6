// The small label that names the list and level once the level's caption has gone.
#include <string>

#include "engine/ui/Text.h"
#include "ui/AppFixture.h"
#include "ui/Gameplay.h"
#include "ui/PlayRoom.h"
#include "progress/PlayerData.h"

using namespace apptest;

namespace {

// Starts a normal and then a hard level to pin when the caption gives way to the label, then
// resizes the screen through tall, wide and square shapes and measures the label at each. The
// shapes reuse the label left by the last level started, the hard one.
TEST_F(AppTest, TheLevelStaysNamedClearOfTheBoardAndTheControlsAtEveryShape) {
    prefs.SetInt(PrefKey::FirstOpen, 1);
    prefs.SetInt(PrefKey::CurrentHardLevel, 2);
    prefs.SetInt(PrefKey::CurrentLevel, 7);
    Build();
    pfb_Gameplay& g = *app.ui->pfb_Gameplay;
    for (const bool hard : {false, true}) {
        Run(4.0); // a level still being made takes no other
        StartLevel(app, hard);
        // The two runs bracket the handover: the caption is still up 2.9 s after the start and
        // gone by 3.1 s.
        Run(2.9);
        EXPECT_TRUE(g.levelPanel->ActiveInHierarchy());
        EXPECT_EQ(g.whereText->text, "");
        Run(0.2);
        EXPECT_FALSE(g.levelPanel->ActiveInHierarchy());
        EXPECT_EQ(g.whereText->text, hard ? "Hard – Level 2" : "Normal – Level 7");
        EXPECT_EQ(g.levelText->text, hard ? "Level 2" : "Level 7");
    }
    struct Shape {
        int w, h;
    };
    for (const Shape shape : {Shape{360, 640}, Shape{540, 960}, Shape{1080, 2340}, Shape{800, 600}, Shape{1280, 720},
                              Shape{844, 390}, Shape{1000, 1000}, Shape{2560, 1440}}) {
        SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
        engine::UiSystem::Of(*world).SetScreenSize(shape.w, shape.h);
        Run(0.1);
        const float w = static_cast<float>(shape.w), h = static_cast<float>(shape.h);
        const engine::Rect share = world->GetCamera().freeArea;
        // freeArea holds fractions of the screen, so it is scaled to compare with the label: a
        // share.w of 0.5 at 1080 wide gives 540.
        const engine::Rect free{share.x * w, share.y * h, share.w * w, share.h * h};
        const engine::Rect label = WindowRectAtRest(*g.whereText->GetNode().GetComponent<engine::RectTransform>(), h);
        // A gap on one axis is enough, and edges may overlap by half a unit: a right edge at 100
        // clears a left edge at 99.6, since 100 <= 100.1.
        auto apart = [](const engine::Rect& a, const engine::Rect& b) {
            return a.x + a.w <= b.x + 0.5f || b.x + b.w <= a.x + 0.5f || a.y + a.h <= b.y + 0.5f || b.y + b.h <= a.y + 0.5f;
        };
        EXPECT_GE(label.x, -0.5f);
        EXPECT_LE(label.x + label.w, w + 0.5f);
        EXPECT_GE(label.y, -0.5f);
        EXPECT_TRUE(apart(label, free)) << label.x << "," << label.y << " " << label.w << "x" << label.h;
        for (const auto& [field, node] : g.Controls()) {
            // The label may overlap a control that is hidden or takes no input.
            if (!node->ActiveInHierarchy() || !IsInteractiveControl(*node)) continue;
            EXPECT_TRUE(apart(label, WindowRectAtRest(*node->GetComponent<engine::RectTransform>(), h))) << field;
        }
    }
}

} // namespace
