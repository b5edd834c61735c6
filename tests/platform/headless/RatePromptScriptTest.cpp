#include <gtest/gtest.h>

#include "engine/PreferenceStore.h"
#include "platform/headless/AppRun.h"
#include "platform/store/AssetDir.h"
#include "progress/PlayerData.h"
#include "services/Services.h"
#include "platform/store/LevelFiles.h"

namespace {

// A script reaches the rate prompt's buttons as a finger would: the dialog comes up two
// seconds after Next for a player with more than twenty levels won, and Later closes it.
TEST(RatePromptScript, LaterIsTappedByNameAndKeptInTheStore) {
    LevelLists pack = LoadLevelLists(platform::AssetDir() + "/levels");
    ASSERT_EQ(pack.error, "");
    engine::MemoryPreferenceStore store;
    store.SetInt(PrefKey::FirstOpen, 1);
    store.SetInt(PrefKey::LevelPassed, 21);
    // No ads: a player this far through the list would be shown an interstitial over the list.
    sawdust::ScriptedApp app(pack.normal, pack.hard, &store, 1080, 1920, {}, std::nullopt);
    FixedClock clock;
    clock.Set(1766491445);
    Services::Install(&clock);
    std::string error;
    const ParsedScript script =
        ParseScript("tap list 0; moves RRR; tap pfb_Result/btnNext; tap pfb_RateGame/btnLater; wait 1");
    ASSERT_EQ(script.error, "");
    ASSERT_EQ(app.Run(script.steps, error), 0) << error;
    EXPECT_EQ(store.GetString(PrefKey::RateGame), "later 1766491445");
    EXPECT_NE(app.ResultJson().find("\"screens\":[\"pfb_Gameplay\"]"), std::string::npos) << app.ResultJson();

    // Asked again at once, nothing comes up for the script to tap.
    const ParsedScript again = ParseScript("tap pfb_Gameplay/btnHome; wait 2; tap list 0; moves RRR; "
                                           "tap pfb_Result/btnNext; wait 3");
    ASSERT_EQ(app.Run(again.steps, error), 0) << error;
    EXPECT_NE(app.ResultJson().find("\"screens\":[\"pfb_Gameplay\"]"), std::string::npos) << app.ResultJson();
}

} // namespace
