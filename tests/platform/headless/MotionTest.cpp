#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "platform/headless/AppRun.h"
#include "platform/store/AssetDir.h"
#include "platform/store/LevelFiles.h"
#include "progress/PlayerData.h"
#include "ui/Home.h"
#include "ui/Loading.h"
#include "ui/Panels.h"
#include "ui/UIManager.h"

namespace {

using sawdust::ScriptedApp;

int Play(ScriptedApp& app, const std::string& script, std::string& error) {
    const ParsedScript parsed = ParseScript(script);
    EXPECT_EQ(parsed.error, "") << script;
    return app.Run(parsed.steps, error);
}

// Reduced motion changes decoration only: the same script, taps and moves and all, ends in
// the same play, the same screens and the same layout; and the moves take as long (each
// `moves` command waits for the board to rest, so a change in any rule's timing would show).
TEST(ReducedMotion, PlaysTheSameGameAtTheSamePaceAsFullMotion) {
    LevelLists pack = LoadLevelLists(platform::AssetDir() + "/levels");
    ASSERT_EQ(pack.error, "");
    nlohmann::json results[2];
    double paces[2] = {0, 0};
    for (int reduced = 0; reduced < 2; ++reduced) {
        engine::MemoryPreferenceStore store;
        store.SetInt(PrefKey::FirstOpen, 1);
        store.SetInt(PrefKey::ReducedMotion, reduced);
        ScriptedApp app(pack.normal, pack.hard, &store);
        ASSERT_EQ(app.StartError(), "");
        std::string error;
        ASSERT_EQ(Play(app, "wait 2; tap list 1; wait 3", error), 0) << error;
        const double start = app.World().UnscaledTime();
        ASSERT_EQ(Play(app, "moves DRZYLLURRZ", error), 0) << error;
        paces[reduced] = app.World().UnscaledTime() - start;
        ASSERT_EQ(Play(app, "tap pfb_Gameplay/btnUndo; tap pfb_Gameplay/btnReset; wait 1; tap pfb_Gameplay/btnHome; wait 2; "
                            "tap list 0; moves RRR; tap pfb_Result/btnNext; wait 3; moves RR",
                       error),
                  0)
            << error;
        results[reduced] = nlohmann::json::parse(app.ResultJson());
        // Taps wait for their control to stand still, and still controls come sooner.
        results[reduced].erase("sim_seconds");
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_GT(paces[0], 0.3);
    EXPECT_EQ(paces[0], paces[1]);
}

// Where the motion was, it is gone: the settings panel is at full size as soon as it opens,
// and the loading planks stand where they cover, fading rather than sliding in.
TEST(ReducedMotion, PanelsOpenAtOnceAndThePlanksFadeInPlace) {
    LevelLists pack = LoadLevelLists(platform::AssetDir() + "/levels");
    ASSERT_EQ(pack.error, "");
    for (int reduced = 0; reduced < 2; ++reduced) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        engine::MemoryPreferenceStore store;
        store.SetInt(PrefKey::FirstOpen, 1);
        store.SetInt(PrefKey::ReducedMotion, reduced);
        ScriptedApp app(pack.normal, pack.hard, &store);
        ASSERT_EQ(app.StartError(), "");
        std::string error;
        ASSERT_EQ(Play(app, "wait 2; tap pfb_Home/btnSettings", error), 0) << error;
        UIManager* ui = UIManager::Instance();
        ASSERT_TRUE(ui && ui->pfb_Settings && ui->pfb_Settings->settings);
        app.Advance(pfb_Home::kSettingsDelay + 0.05); // a sixth of the panel's grow
        const float grown = ui->pfb_Settings->settings->LocalScale().x / ui->pfb_Settings->defaultScalSettings.x;
        if (reduced) {
            EXPECT_FLOAT_EQ(grown, 1.0f);
        } else {
            EXPECT_LT(grown, 0.9f);
        }

        ASSERT_EQ(Play(app, "tap pfb_Settings/btnBack; wait 1; tap list 0", error), 0) << error;
        pfb_Loading* loading = ui->pfb_Loading;
        ASSERT_TRUE(loading && loading->planks && loading->planks->ChildCount() > 0);
        app.Advance(0.15); // the planks on their way in
        engine::Node* plank = loading->planks->GetChild(0);
        const float x = plank->GetComponent<engine::RectTransform>()->anchoredPosition.x;
        const engine::Graphic* look = plank->GetComponentInChildren<engine::Graphic>();
        ASSERT_NE(look, nullptr);
        const bool inPlace = std::abs(x - ui->pfb_Loading->ClosedPlace(0).x) < 0.5f;
        EXPECT_EQ(inPlace, reduced == 1) << "x " << x;
        if (reduced) {
            EXPECT_GT(look->color.a, 0.05f);
            EXPECT_LT(look->color.a, 0.95f);
        } else {
            EXPECT_FLOAT_EQ(look->color.a, 1.0f);
        }
    }
}

} // namespace
