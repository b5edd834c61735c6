#include "ui/AppFixture.h"

#include "engine/Log.h"
#include "engine/ui/Image.h"
#include "flow/Facade.h"
#include "progress/PlayerData.h"
#include "ui/Gameplay.h"
#include "ui/RateGame.h"
#include "ui/Result.h"

using namespace apptest;

namespace {

constexpr int64_t kDay = 24 * 60 * 60;

TEST(RateAnswer, ReadsWhatItWritesAndJunkAsNeverAsked) {
    using Kind = RateAnswer::Kind;
    struct Case {
        const char* stored;
        Kind kind;
        int64_t laterAt;
    };
    const Case cases[] = {
        {"", Kind::None, 0},
        {"never", Kind::Never, 0},
        {"rated", Kind::Rated, 0},
        {"later 1766491445", Kind::Later, 1766491445},
        {"later 0", Kind::Later, 0},
        // Anything a broken build or a hand might have left there.
        {"Never", Kind::None, 0},
        {"rated ", Kind::None, 0},
        {"later", Kind::None, 0},
        {"later ", Kind::None, 0},
        {"later -5", Kind::None, 0},
        {"later 12x", Kind::None, 0},
        {"later 99999999999999999999", Kind::None, 0},
        {"later  5", Kind::None, 0},
    };
    for (const Case& c : cases) {
        const RateAnswer answer = RateAnswer::Parse(c.stored);
        EXPECT_EQ(answer.kind, c.kind) << '"' << c.stored << '"';
        EXPECT_EQ(answer.laterAt, c.laterAt) << '"' << c.stored << '"';
        if (c.kind != Kind::None) {
            EXPECT_EQ(answer.ToString(), c.stored);
        }
    }
}

class RateGameTest : public AppTest {
protected:
    void Start(int32_t levelPassed = 0) {
        prefs.SetInt(PrefKey::FirstOpen, 1);
        prefs.SetInt(PrefKey::LevelPassed, levelPassed);
        Build(30, 6);
        Services::Install(&clock);
        Run(1.0);
        dialog = app.ui->pfb_RateGame;
        ASSERT_NE(dialog, nullptr);
    }
    // Asks as the result screen does, then lets the panel open or stay shut.
    bool Ask() {
        Services::RatePrompt().Show();
        Run(0.5);
        return dialog->IsVisible();
    }
    void Press(const char* button) {
        Tap(dialog->Control(button));
        Run(0.5);
        EXPECT_FALSE(dialog->IsVisible()) << button << " leaves the dialog up";
    }
    std::string Stored() const { return prefs.GetString(PrefKey::RateGame, "(none)"); }

    FixedClock clock;
    pfb_RateGame* dialog = nullptr;
};

TEST_F(RateGameTest, LaterWaitsThreeDaysNeverAndRateAreFinal) {
    Start();
    const int64_t t0 = 1766491445;
    clock.Set(t0);
    EXPECT_FALSE(dialog->IsVisible());
    ASSERT_TRUE(Ask());
    // Hidden with every screen (on the way home) is no answer: the next request asks again.
    app.ui->DeactivateAllPopup();
    EXPECT_EQ(Stored(), "(none)");
    ASSERT_TRUE(Ask());
    // Asked again while it is up: still one dialog, one answer.
    Services::RatePrompt().Show();
    Press("btnLater");
    EXPECT_EQ(Stored(), "later " + std::to_string(t0));

    clock.Set(t0 + 3 * kDay - 1);
    EXPECT_FALSE(Ask());
    clock.Set(t0 + 3 * kDay);
    ASSERT_TRUE(Ask());
    Press("btnLater");
    clock.Advance(2 * kDay);
    EXPECT_FALSE(Ask()) << "the wait runs from the last Later";
    clock.Advance(kDay);
    ASSERT_TRUE(Ask());
    Press("btnNever");
    EXPECT_EQ(Stored(), "never");
    clock.Advance(400 * kDay);
    EXPECT_FALSE(Ask());

    // A player who never answered Never: Rate names the store page and is never asked again.
    prefs.SetString(PrefKey::RateGame, "");
    Facade::Data()->Load();
    ASSERT_TRUE(Ask());
    engine::Log::Clear();
    Press("btnRate");
    EXPECT_EQ(Stored(), "rated");
    ASSERT_FALSE(engine::Log::Entries().empty());
    EXPECT_NE(engine::Log::Entries().back().message.find(dialog->storeAddress), std::string::npos);
    EXPECT_FALSE(dialog->storeAddress.empty()) << "the template names the store page";
    clock.Advance(400 * kDay);
    EXPECT_FALSE(Ask());
}

TEST_F(RateGameTest, AJunkAnswerAsksAndAClockGoneBackStartsTheWaitAgain) {
    prefs.SetString(PrefKey::RateGame, "later soon");
    Start();
    clock.Set(1000 * kDay);
    ASSERT_TRUE(Ask());
    Press("btnLater");

    // Later pressed "in the future": neither asked at once nor left waiting for years.
    prefs.SetString(PrefKey::RateGame, "later " + std::to_string(2000 * kDay));
    Facade::Data()->Load();
    EXPECT_FALSE(Ask());
    EXPECT_EQ(Stored(), "later " + std::to_string(1000 * kDay));
    clock.Advance(3 * kDay);
    EXPECT_TRUE(Ask());
}

TEST_F(RateGameTest, AnAnswerSurvivesARestart) {
    Start();
    clock.Set(5 * kDay);
    ASSERT_TRUE(Ask());
    Press("btnNever");
    world = std::make_unique<engine::World>();
    SingletonRegistry::ResetAll();
    Start();
    clock.Set(500 * kDay);
    EXPECT_FALSE(Ask());
}

// The result screen asks two seconds after Next, and only once the player has won more than
// twenty levels; the dialog then sits over the next level's gameplay screen.
TEST_F(RateGameTest, NextAsksTwoSecondsLaterOnlyPastTwentyWonLevels) {
    for (const int32_t passed : {pfb_Result::kRatePromptAfter, pfb_Result::kRatePromptAfter + 1}) {
        SCOPED_TRACE(passed);
        world = std::make_unique<engine::World>();
        SingletonRegistry::ResetAll();
        prefs.DeleteAll();
        Start(passed);
        StartLevel(app, false);
        Run(3.5);
        apptest::AppTest::Press(engine::Key::Right);
        Run(4.0);
        ASSERT_TRUE(app.ui->pfb_Result->btnNextTransform->ActiveSelf());
        Tap(app.ui->pfb_Result->Control("btnNext"));
        Run(1.9);
        EXPECT_FALSE(dialog->IsVisible());
        Run(0.2);
        EXPECT_EQ(dialog->IsVisible(), passed > pfb_Result::kRatePromptAfter);
        EXPECT_TRUE(app.ui->pfb_Gameplay->IsVisible());
    }
}

// The dialog's logo, as shipped: its two pictures take turns every 0.3 s from the first one,
// whether or not the dialog is up.
TEST_F(RateGameTest, TheLogosTwoPicturesTakeTurnsEveryThreeTenthsFromTheFirst) {
    Start();
    engine::Node* logoNode = dialog->GetNode().Find("Holder/Panel/Logo");
    ASSERT_NE(logoNode, nullptr);
    auto* logo = logoNode->GetComponent<Logo_RateGame>();
    ASSERT_NE(logo, nullptr);
    ASSERT_NE(logo->sprites[0], nullptr);
    ASSERT_NE(logo->sprites[1], nullptr);
    ASSERT_NE(logo->sprites[0], logo->sprites[1]);
    ASSERT_EQ(logo->image, logoNode->GetComponent<engine::Image>());

    // A logo made now starts on the first picture, whatever the other one last showed.
    engine::Node* fresh = world->CreateNode("Logo");
    auto* image = fresh->AddComponent<engine::Image>();
    image->sprite = logo->sprites[1];
    auto* made = fresh->AddComponent<Logo_RateGame>();
    made->sprites[0] = logo->sprites[0];
    made->sprites[1] = logo->sprites[1];
    world->Tick(0.0f);
    ASSERT_EQ(made->image, image);
    const double start = world->Time();
    std::vector<std::pair<double, const engine::Sprite*>> changes{{0.0, image->sprite}};
    while (world->Time() - start < 1.95) {
        world->Tick(1.0f / 120.0f);
        if (image->sprite != changes.back().second) changes.emplace_back(world->Time() - start, image->sprite);
    }
    ASSERT_EQ(changes.size(), 7u); // at 0, 0.3, ... 1.8
    for (size_t i = 0; i < changes.size(); ++i) {
        EXPECT_NEAR(changes[i].first, 0.3 * static_cast<double>(i), 1.0 / 120.0 + 1e-6) << i;
        EXPECT_EQ(changes[i].second, logo->sprites[i % 2]) << i;
    }
    // The shipped one runs the same way.
    const engine::Sprite* before = logo->image->sprite;
    Run(Logo_RateGame::kFrameTime);
    EXPECT_NE(logo->image->sprite, before);
}

} // namespace
