/*
 * Drives the accessibility page through scripted runs of the whole app and checks that its
 * settings reach the store, the controls and the layout. Play runs a script; the tests then look
 * at the preference store, at the live page through UIManager, or at the JSON from ResultJson. One
 * in-memory store outlives several ScriptedApp objects within a test, which is how a restart is
 * played: the app goes, the stored values stay.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "platform/headless/AppRun.h"
#include "platform/store/AssetDir.h"
#include "platform/store/LevelFiles.h"
#include "progress/PlayerData.h"
#include "ui/Access.h"
#include "ui/UIManager.h"

namespace {

using sawdust::ScriptedApp;

// Returns the run's exit code, 0 for success, and leaves the reason for a stop in error. A script
// that does not parse is marked with EXPECT, because the fatal ASSERT macros need a function
// returning void; its steps are still run.
int Play(ScriptedApp& app, const std::string& script, std::string& error) {
    const ParsedScript parsed = ParseScript(script);
    EXPECT_EQ(parsed.error, "") << script;
    return app.Run(parsed.steps, error);
}

// Returns a copy, since the list found by at() belongs to a parsed document that is gone once this
// line ends.
nlohmann::json Screens(const ScriptedApp& app) { return nlohmann::json::parse(app.ResultJson()).at("screens"); }
bool Shows(const ScriptedApp& app, const char* screen) {
    for (const auto& s : Screens(app)) {
        if (s == screen) return true;
    }
    return false;
}

// The page is reached from the settings; its toggles are stored at once, shown again after
// a restart, Escape backs out of it into the settings, and a progress reset turns them all off.
TEST(AccessPage, TogglesAreStoredRestoredAndResetWithTheProgress) {
    LevelLists pack = LoadLevelLists(platform::AssetDir() + "/levels");
    ASSERT_EQ(pack.error, "");
    engine::MemoryPreferenceStore store;
    // Marks the tutorial as done, so the app opens on the home screen the script starts from.
    store.SetInt(PrefKey::FirstOpen, 1);
    const std::string open = "wait 2; tap pfb_Home/btnSettings; wait 1; tap pfb_Settings/btnAccess; wait 1";
    std::string error;
    {
        ScriptedApp app(pack.normal, pack.hard, &store);
        ASSERT_EQ(app.StartError(), "");
        ASSERT_EQ(Play(app, open + "; tap pfb_Access/leftHanded; tap pfb_Access/reducedMotion; tap pfb_Access/highContrast", error), 0) << error;
        // The fallback -1 tells a missing key apart from a stored 0, so these checks prove that
        // something was written.
        EXPECT_EQ(store.GetInt(PrefKey::LeftHanded, -1), 1);
        EXPECT_EQ(store.GetInt(PrefKey::ReducedMotion, -1), 1);
        EXPECT_EQ(store.GetInt(PrefKey::HighContrast, -1), 1);
        ASSERT_EQ(Play(app, "key Escape; wait 1", error), 0) << error;
        EXPECT_FALSE(Shows(app, "pfb_Access"));
        EXPECT_TRUE(Shows(app, "pfb_Settings"));
        ASSERT_EQ(Play(app, "key Escape; wait 1", error), 0) << error;
        EXPECT_FALSE(Shows(app, "pfb_Settings"));
    }
    {
        ScriptedApp app(pack.normal, pack.hard, &store);
        ASSERT_EQ(Play(app, open, error), 0) << error;
        // Fetched only now, as it must belong to the second app, not the one just destroyed.
        UIManager* ui = UIManager::Instance();
        ASSERT_TRUE(ui && ui->pfb_Access);
        EXPECT_TRUE(ui->pfb_Access->leftHanded->IsOn());
        EXPECT_TRUE(ui->pfb_Access->reducedMotion->IsOn());
        EXPECT_TRUE(ui->pfb_Access->highContrast->IsOn());
        // Back to the settings, and the reset from there.
        ASSERT_EQ(Play(app, "tap pfb_Access/btnBack; wait 1; tap pfb_Settings/resetProgress; wait 1; tap pfb_Confirm/btnYes; wait 1",
                       error),
                  0)
            << error;
        // The reset writes 0 rather than dropping the keys, which would read as -1. The toggles
        // follow without the page being opened again.
        EXPECT_EQ(store.GetInt(PrefKey::LeftHanded, -1), 0);
        EXPECT_EQ(store.GetInt(PrefKey::ReducedMotion, -1), 0);
        EXPECT_EQ(store.GetInt(PrefKey::HighContrast, -1), 0);
        EXPECT_FALSE(ui->pfb_Access->leftHanded->IsOn());
        EXPECT_FALSE(ui->pfb_Access->reducedMotion->IsOn());
        EXPECT_FALSE(ui->pfb_Access->highContrast->IsOn());
    }
}

// The text size row steps through its three sizes and round again, each stored at once; the
// UI grows with it (the page's Back button is wider on a square window), a restart keeps it, a
// stored size that is none of the three plays at 100%, a run's own size stores nothing, and a
// progress reset goes back to 100%.
TEST(AccessPage, TextSizeStepsThroughItsSizesGrowsTheControlsAndIsKept) {
    LevelLists pack = LoadLevelLists(platform::AssetDir() + "/levels");
    ASSERT_EQ(pack.error, "");
    engine::MemoryPreferenceStore store;
    store.SetInt(PrefKey::FirstOpen, 1);
    const std::string open = "wait 2; tap pfb_Home/btnSettings; wait 1; tap pfb_Settings/btnAccess; wait 1";
    auto accessWidth = [](const ScriptedApp& app) {
        return nlohmann::json::parse(app.ResultJson()).at("layout").at("controls").at("pfb_Access/btnBack")[2].get<float>();
    };
    std::string error;
    float widthAt100 = 0.0f;
    {
        ScriptedApp app(pack.normal, pack.hard, &store, 1000, 1000);
        ASSERT_EQ(Play(app, open, error), 0) << error;
        UIManager* ui = UIManager::Instance();
        ASSERT_TRUE(ui && ui->pfb_Access);
        EXPECT_EQ(ui->pfb_Access->textSizeLabel->text, "100%");
        widthAt100 = accessWidth(app);
        // Four taps, one more than a full round from 100%: 125, 150, 100, then 125 again, so the
        // restart below finds a value other than the default.
        for (const auto& [percent, label] : {std::pair{125, "125%"}, std::pair{150, "150%"}, std::pair{100, "100%"}, std::pair{125, "125%"}}) {
            ASSERT_EQ(Play(app, "tap pfb_Access/textSize; wait 0.5", error), 0) << error;
            EXPECT_EQ(store.GetInt(PrefKey::TextSize, -1), percent);
            EXPECT_EQ(ui->pfb_Access->textSizeLabel->text, label);
        }
        // The limit sits a little under the nominal 1.25 times: a button 100 wide at 100% has to
        // pass 120.
        EXPECT_GT(accessWidth(app), widthAt100 * 1.2f) << "at 125%";
    }
    {
        ScriptedApp app(pack.normal, pack.hard, &store, 1000, 1000);
        ASSERT_EQ(Play(app, open, error), 0) << error;
        EXPECT_EQ(UIManager::Instance()->pfb_Access->textSizeLabel->text, "125%");
        EXPECT_GT(accessWidth(app), widthAt100 * 1.2f) << "after a restart";
        ASSERT_EQ(Play(app, "tap pfb_Access/btnBack; wait 1; tap pfb_Settings/resetProgress; wait 1; tap pfb_Confirm/btnYes; wait 1", error), 0)
            << error;
        EXPECT_EQ(store.GetInt(PrefKey::TextSize, -1), 100);
        EXPECT_EQ(UIManager::Instance()->pfb_Access->textSizeLabel->text, "100%");
    }
    // Each value starts a fresh app on the same store. They lie below or above the three sizes,
    // and -125 has the right digits with the wrong sign. The widths compare only because the
    // window size is the same as before.
    for (const int stored : {0, 99, 175, -125}) {
        store.SetInt(PrefKey::TextSize, stored);
        ScriptedApp app(pack.normal, pack.hard, &store, 1000, 1000);
        ASSERT_EQ(Play(app, open, error), 0) << error;
        EXPECT_EQ(UIManager::Instance()->pfb_Access->textSizeLabel->text, "100%") << stored;
        EXPECT_FLOAT_EQ(accessWidth(app), widthAt100) << stored;
    }
    {
        // The loop above put odd values here, so a valid one goes back first. SetTextSize comes
        // before the script runs, and the store must still hold 100 afterwards.
        store.SetInt(PrefKey::TextSize, 100);
        ScriptedApp app(pack.normal, pack.hard, &store, 1000, 1000);
        app.SetTextSize(150);
        ASSERT_EQ(Play(app, open, error), 0) << error;
        EXPECT_GT(accessWidth(app), widthAt100 * 1.4f) << "a run at 150%";
        EXPECT_EQ(store.GetInt(PrefKey::TextSize, -1), 100);
    }
}

} // namespace
