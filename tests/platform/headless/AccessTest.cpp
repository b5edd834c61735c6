#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "engine/ui/Toggle.h"
#include "platform/headless/AppRun.h"
#include "platform/store/AssetDir.h"
#include "platform/store/LevelFiles.h"
#include "progress/PlayerData.h"
#include "ui/Access.h"
#include "ui/UIManager.h"

namespace {

using sawdust::ScriptedApp;

int Play(ScriptedApp& app, const std::string& script, std::string& error) {
    const ParsedScript parsed = ParseScript(script);
    EXPECT_EQ(parsed.error, "") << script;
    return app.Run(parsed.steps, error);
}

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
    store.SetInt(PrefKey::FirstOpen, 1);
    const std::string open = "wait 2; tap pfb_Home/btnSettings; wait 1; tap pfb_Settings/btnAccess; wait 1";
    std::string error;
    {
        ScriptedApp app(pack.normal, pack.hard, &store);
        ASSERT_EQ(app.StartError(), "");
        ASSERT_EQ(Play(app, open + "; tap pfb_Access/leftHanded; tap pfb_Access/reducedMotion; tap pfb_Access/highContrast", error), 0) << error;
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
        EXPECT_EQ(store.GetInt(PrefKey::LeftHanded, -1), 0);
        EXPECT_EQ(store.GetInt(PrefKey::ReducedMotion, -1), 0);
        EXPECT_EQ(store.GetInt(PrefKey::HighContrast, -1), 0);
        EXPECT_FALSE(ui->pfb_Access->leftHanded->IsOn());
        EXPECT_FALSE(ui->pfb_Access->reducedMotion->IsOn());
        EXPECT_FALSE(ui->pfb_Access->highContrast->IsOn());
    }
}

} // namespace
