// Advertising in the running app: the local mediation's ads over the real screens, the pacing
// rule on progress, the shop's rewarded ad and the room the banner takes.
#include "ui/AppFixture.h"

#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "flow/GameManager.h"
#include "progress/PlayerData.h"
#include "services/AdMediationManager.h"
#include "services/InterPacing.h"
#include "services/LocalMediation.h"
#include "ui/AdManager.h"
#include "ui/AdOverlay.h"
#include "ui/ButtonEffect.h"
#include "ui/Gameplay.h"
#include "ui/GameplayButton.h"
#include "ui/Home.h"
#include "ui/LevelList.h"
#include "ui/Panels.h"
#include "ui/Script.h"

using namespace apptest;

namespace {

class Ads : public AppTest {
protected:
    // A returning player with `hints` hints, on level 0 with every ad loaded.
    void Start(int hints = 3, AdConfig config = AdConfig::Defaults()) {
        prefs.SetInt(PrefKey::FirstOpen, 1);
        prefs.SetInt(PrefKey::HintCount, hints);
        Build(30, 6, std::string(SAWDUST_ASSET_DIR) + "/screens", config);
        ASSERT_EQ(app.error, "");
        ASSERT_NE(app.adOverlays, nullptr);
        StartLevel(app, false);
        Run(2.0);
    }
    UIManager& Ui() { return *app.ui; }
    bool Shown(const UIBehavior* screen) const { return screen && screen->IsVisible(); }
    int32_t Hints() const { return app.scene.playerData->HintCount(); }
    std::string Counter() const { return app.ui->pfb_Gameplay->hintCountText->text; }
};

TEST_F(Ads, InterstitialsComeOnlyAfterTheNextButtonAndMoreThanFivePassedLevelsThenPause) {
    const struct {
        bool levelStarted;
        int32_t passed;
        bool shown;
    } cases[] = {{true, 5, false}, {true, 6, true}, {false, 6, false}, {false, 40, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "levelStarted " << c.levelStarted << ", passed " << c.passed);
        TearDown();
        SetUp();
        world = std::make_unique<engine::World>();
        prefs.SetInt(PrefKey::LevelPassed, c.passed);
        Start();
        app.scene.game->levelStarted = c.levelStarted;
        // The reset button asks for one before the level is rebuilt.
        Tap(Ui().pfb_Gameplay->Control("btnReset"));
        EXPECT_EQ(Shown(app.adOverlays->pfb_AdInter), c.shown);
        EXPECT_EQ(app.adSdk->AdOnScreen(), c.shown);
        if (!c.shown) continue;

        // Its close button comes once the timer has run; until then the ad holds the screen.
        EXPECT_FALSE(app.adOverlays->pfb_AdInter->btnClose->GetNode().ActiveInHierarchy());
        Run(3.0);
        Tap(app.adOverlays->pfb_AdInter->Control("btnClose"));
        EXPECT_FALSE(app.adSdk->AdOnScreen());
        EXPECT_FALSE(Shown(app.adOverlays->pfb_AdInter));

        // The next one, loaded by now, waits out the gap.
        Run(2.0);
        ASSERT_TRUE(app.ads->IsInterstitialReady());
        Tap(Ui().pfb_Gameplay->Control("btnReset"));
        EXPECT_FALSE(app.adSdk->AdOnScreen()) << "a second interstitial inside the gap";
        Run(InterPacing::Current().gapTimeInter);
        Tap(Ui().pfb_Gameplay->Control("btnReset"));
        EXPECT_TRUE(app.adSdk->AdOnScreen());
    }
}

TEST_F(Ads, AWatchedRewardedAdAddsThreeHintsAndSaysSoAndAClosedOneAddsNone) {
    Start(0);
    // No hints left: the hint button opens the shop.
    Tap(Ui().pfb_Gameplay->Control("btnHint"));
    Run(0.5);
    ASSERT_TRUE(Shown(Ui().pfb_Shop));

    Tap(Ui().pfb_Shop->Control("hint_Ads"));
    ASSERT_TRUE(Shown(app.adOverlays->pfb_AdReward));
    Run(8.0);
    EXPECT_EQ(app.adOverlays->pfb_AdReward->countdown->text, "Reward in 7 s");
    EXPECT_EQ(Hints(), 0);
    EXPECT_FALSE(Shown(Ui().pfb_Popup));
    Run(7.5);
    EXPECT_FALSE(Shown(app.adOverlays->pfb_AdReward));
    EXPECT_TRUE(Shown(Ui().pfb_Popup));
    EXPECT_TRUE(Shown(Ui().pfb_Shop)) << "the shop stays open behind the popup";
    EXPECT_EQ(Ui().pfb_Popup->hintNumber->text, "x3");
    EXPECT_EQ(Hints(), 3);
    EXPECT_EQ(Counter(), "3");

    // A second one in a row: the popup still says x3, the count has grown by six.
    Tap(Ui().pfb_Popup->Control("btnNext"));
    EXPECT_FALSE(Shown(Ui().pfb_Popup));
    Run(1.5);
    Tap(Ui().pfb_Shop->Control("hint_Ads"));
    Run(15.5);
    EXPECT_EQ(Ui().pfb_Popup->hintNumber->text, "x3");
    EXPECT_EQ(Hints(), 6);
    EXPECT_EQ(Counter(), "6");

    // Closed a second before the end: nothing, then or later.
    Tap(Ui().pfb_Popup->Control("btnNext2"));
    Run(1.5);
    Tap(Ui().pfb_Shop->Control("hint_Ads"));
    Run(14.0);
    Tap(app.adOverlays->pfb_AdReward->Control("btnClose"));
    Run(5.0);
    EXPECT_FALSE(Shown(app.adOverlays->pfb_AdReward));
    EXPECT_FALSE(Shown(Ui().pfb_Popup));
    EXPECT_EQ(Hints(), 6);
}

TEST_F(Ads, WithNoRewardedAdToBeHadTheShopGrantsNothing) {
    AdConfig config = AdConfig::Defaults();
    config.rewarded.fillRate = 0.0f;
    Start(0, config);
    Ui().pfb_Shop->OnShop();
    Run(0.5);
    Tap(Ui().pfb_Shop->Control("hint_Ads"));
    Run(20.0);
    EXPECT_FALSE(Shown(app.adOverlays->pfb_AdReward));
    EXPECT_FALSE(Shown(Ui().pfb_Popup));
    EXPECT_EQ(Hints(), 0);
    EXPECT_GT(app.ads->retryAttemptReward, 1) << "the failed loads are not retried";
}

TEST_F(Ads, TheBannerLiftsThePadAndShortensTheListByItsHeight) {
    const struct {
        float fill;
        float lift;
    } cases[] = {{1.0f, 150.0f}, {0.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fill);
        TearDown();
        SetUp();
        world = std::make_unique<engine::World>();
        AdConfig config = AdConfig::Defaults();
        config.banner.fillRate = c.fill;
        // The authored places, before any banner.
        prefs.SetInt(PrefKey::FirstOpen, 1);
        Build(30, 6, std::string(SAWDUST_ASSET_DIR) + "/screens", config);
        Run(0.1);
        const engine::Node* pad = Ui().pfb_Gameplay->btnUp->GetNode().Parent();
        const float padY = pad->GetComponent<engine::RectTransform>()->anchoredPosition.y;
        const engine::RectTransform* view = Ui().pfb_Home->MenuZone->scrollView->viewport;
        const float viewHeight = view->Size().y;

        Run(2.0);
        EXPECT_EQ(Shown(app.adOverlays->pfb_AdBanner), c.fill > 0.0f);
        EXPECT_FLOAT_EQ(pad->GetComponent<engine::RectTransform>()->anchoredPosition.y, padY + c.lift);
        EXPECT_FLOAT_EQ(view->Size().y, viewHeight - c.lift);
        // The first row still starts at the top of the shortened list.
        const IScriptApp::ListProbe probe = AppScript(app).ProbeList(0);
        ASSERT_NE(probe.cell, nullptr);
        const engine::UiSystem& ui = engine::UiSystem::Of(*world);
        EXPECT_LE(ui.ScreenPointOf(*probe.cell, {0.5f, 1.0f}).y, ui.ScreenPointOf(*view, {0.5f, 1.0f}).y + 0.5f);
    }
}

} // namespace

namespace {
// The reward popup over the shop stands in for the shop's panel: one title, one close button,
// not two of each 30 points apart. The shop says how many hints the player has.
TEST_F(Ads, TheRewardPopupOverTheShopTakesItsPanelsPlaceAndTheShopCountsTheHints) {
    Start(1);
    Ui().pfb_Shop->OnShop();
    Run(0.5);
    pfb_Shop& shop = *Ui().pfb_Shop;
    ASSERT_NE(shop.hintCount, nullptr);
    EXPECT_EQ(shop.hintCount->text, "You have 1 hint");
    Tap(shop.Control("hint_Ads"));
    Run(15.5);
    ASSERT_TRUE(Shown(Ui().pfb_Popup));
    EXPECT_TRUE(Shown(&shop));
    EXPECT_FALSE(shop.Control("back")->ActiveInHierarchy());
    EXPECT_TRUE(Ui().pfb_Popup->Control("btnNext2")->ActiveInHierarchy());
    Tap(Ui().pfb_Popup->Control("btnNext"));
    Run(0.1);
    EXPECT_TRUE(shop.Control("back")->ActiveInHierarchy());
    EXPECT_EQ(shop.hintCount->text, "You have 4 hints");
    Tap(shop.Control("back"));
    Run(0.5);
    EXPECT_FALSE(Shown(&shop));
}
} // namespace
