// The ads as a script reaches them: the shop's rewarded ad watched to the end and closed
// early, and an interstitial closed by its button, all by control name.
#include <gtest/gtest.h>

#include <string>

#include "board/LevelData.h"
#include "platform/headless/AppRun.h"
#include "platform/store/AssetDir.h"
#include "progress/PlayerData.h"
#include "ui/Script.h"
#include "platform/store/LevelFiles.h"

namespace {

using sawdust::ScriptedApp;

bool Contains(const std::string& haystack, const std::string& needle) { return haystack.find(needle) != std::string::npos; }

// The worm's cells as the closing line gives them.
std::string Worm(const std::string& line) {
    const size_t from = line.find("\"worm\":"), to = line.find("],\"cells\"");
    EXPECT_NE(from, std::string::npos) << line;
    return from == std::string::npos || to == std::string::npos ? line : line.substr(from, to - from);
}

class AdScript : public ::testing::Test {
protected:
    void SetUp() override {
        pack = LoadLevelLists(platform::AssetDir() + "/levels");
        ASSERT_EQ(pack.error, "");
        store.SetInt(PrefKey::FirstOpen, 1);
    }
    // The script's exit code; `error` says why it stopped.
    int Play(ScriptedApp& app, const std::string& script) {
        const ParsedScript parsed = ParseScript(script);
        EXPECT_EQ(parsed.error, "") << script;
        return app.Run(parsed.steps, error);
    }

    LevelLists pack;
    engine::MemoryPreferenceStore store;
    std::string error;
};

TEST_F(AdScript, WithNoHintsLeftTheHintButtonLeadsToTheShopWhoseWatchedAdPaysThree) {
    store.SetInt(PrefKey::HintCount, 0);
    ScriptedApp app(pack.normal, pack.hard, &store);
    ASSERT_EQ(app.StartError(), "");
    ASSERT_EQ(Play(app, "tap list 0; wait 3; tap pfb_Gameplay/btnHint; tap pfb_Shop/hint_Ads; wait 16"), 0) << error;
    const std::string watched = app.ResultJson();
    EXPECT_TRUE(Contains(watched, "\"screens\":[\"pfb_Gameplay\",\"pfb_Shop\",\"pfb_Popup\"]")) << watched;
    EXPECT_TRUE(Contains(watched, "\"hints\":3")) << watched;
    EXPECT_TRUE(Contains(watched, "\"ads\":[\"pfb_AdBanner\"]")) << watched;

    // Closed five seconds in: no reward, no popup.
    ASSERT_EQ(Play(app, "tap pfb_Popup/btnNext; wait 1; tap pfb_Shop/hint_Ads; wait 5; tap pfb_AdReward/btnClose; wait 1"), 0)
        << error;
    const std::string closed = app.ResultJson();
    EXPECT_TRUE(Contains(closed, "\"screens\":[\"pfb_Gameplay\",\"pfb_Shop\"]")) << closed;
    EXPECT_TRUE(Contains(closed, "\"hints\":3")) << closed;
    ASSERT_EQ(Play(app, "tap pfb_Shop/back; wait 1"), 0) << error;
}

TEST_F(AdScript, AnInterstitialHoldsTheScreenUntilItsCloseButtonIsTapped) {
    store.SetInt(PrefKey::LevelPassed, 6);
    ScriptedApp app(pack.normal, pack.hard, &store);
    ASSERT_EQ(app.StartError(), "");
    // Level 0 is won by three steps right; next sets the game going, and reset asks for an ad.
    ASSERT_EQ(Play(app, "tap list 0; moves RRR; wait 4; tap pfb_Result/btnNext; wait 4; tap pfb_Gameplay/btnReset"), 0)
        << error;
    EXPECT_TRUE(Contains(app.ResultJson(), "\"ads\":[\"pfb_AdBanner\",\"pfb_AdInter\"]")) << app.ResultJson();
    // A swipe or a key under the ad is the ad's: the worm stays. The pad waits under the ad; the ad's close
    // button comes after three seconds.
    const std::string before = Worm(app.ResultJson());
    ASSERT_EQ(Play(app, "swipe right; key Right"), 0) << error;
    EXPECT_EQ(Worm(app.ResultJson()), before);
    ASSERT_EQ(Play(app, "tap pfb_AdInter/btnClose; tap pfb_Gameplay/btnRight"), 0) << error;
    EXPECT_TRUE(Contains(app.ResultJson(), "\"ads\":[\"pfb_AdBanner\"]")) << app.ResultJson();

    // A control the ads do not have is named with the ones they do.
    const ParsedScript bad = ParseScript("tap pfb_AdReward/btnSkip");
    ASSERT_EQ(bad.error, "");
    EXPECT_EQ(app.Run(bad.steps, error), 2);
    EXPECT_TRUE(Contains(error, "pfb_AdReward has no control 'btnSkip'")) << error;
}

} // namespace
