#pragma once
// The whole app in simulated time: the level scene, the facade and every screen from the
// shipped templates, on small levels.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/LevelData.h"
#include "engine/PreferenceStore.h"
#include "engine/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "flow/GameManager.h"
#include "infra/MonoSingleton.h"
#include "services/Services.h"
#include "ui/App.h"
#include "ui/UIManager.h"
#include "platform/files/RegularFile.h"

namespace apptest {

// n levels of a 2 x 1 block whose blueprint is its right cell: one step right wins.
inline std::vector<LevelConfig> Levels(int n, bool hard) {
    std::vector<LevelConfig> out;
    for (int i = 0; i < n; ++i) {
        LevelConfig c;
        c.LevelData.hard = hard;
        c.LevelData.Level = i;
        c.LevelData.Width = 2;
        c.LevelData.Height = 1;
        c.LevelData.ListPosBluePrintBlock = {{2, 1}};
        c.source = "test";
        out.push_back(c);
    }
    return out;
}

class AppTest : public ::testing::Test {
protected:
    void SetUp() override { SingletonRegistry::ResetAll(); }
    void TearDown() override {
        world.reset();
        SingletonRegistry::ResetAll();
    }

    // Everything of the last app gone and a new world ready, for the next case of a table
    // within one test. The store is kept: `prefs` is the player's, reset it for a new one.
    void Relaunch() {
        TearDown();
        SetUp();
        world = std::make_unique<engine::World>();
    }

    // Stored values first (FirstOpen, levels...), then the app; with `ads`, advertising runs
    // through the local mediation, else the recording stand-in hears the requests.
    void Build(int normal = 30, int hard = 6, std::string screens = std::string(SAWDUST_ASSET_DIR) + "/screens",
               std::optional<AdConfig> ads = std::nullopt) {
        world->SetPrefs(&prefs);
        engine::UiSystem::Of(*world).SetScreenSize(1080, 1920);
        app = BuildApp(*world, Levels(normal, false), Levels(hard, true), {std::move(screens), std::move(ads), platform::RegularFileReader()});
    }

    // A finger on the middle of a control, as the platform feeds it: down, held, up.
    void Tap(const engine::Node* control) {
        ASSERT_NE(control, nullptr);
        const auto* rect = control->GetComponent<engine::RectTransform>();
        ASSERT_NE(rect, nullptr);
        const engine::Vec2 at = engine::UiSystem::Of(*world).ScreenPointOf(*rect, {0.5f, 0.5f});
        for (bool pressed : {true, true, false}) {
            world->GetInput().SetPointer(at, pressed);
            world->Tick(1.0f / 60.0f);
        }
    }

    // A key pressed for one frame.
    void Press(engine::Key key) {
        world->GetInput().SetKey(key, true);
        world->Tick(1.0f / 60.0f);
        world->GetInput().SetKey(key, false);
        world->Tick(1.0f / 60.0f);
    }

    void Run(double seconds) {
        const double end = world->UnscaledTime() + seconds;
        while (world->UnscaledTime() < end - 1e-9) {
            world->Tick(static_cast<float>(std::min(1.0 / 60.0, end - world->UnscaledTime())));
        }
    }

    engine::MemoryPreferenceStore prefs;
    std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
    App app;
};

} // namespace apptest
