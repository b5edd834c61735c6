#pragma once
// The whole app in simulated time: the level scene, the facade and every screen from the
// shipped templates, on small levels.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/LevelData.h"
#include "engine/World.h"
#include "flow/GameManager.h"
#include "infra/MonoSingleton.h"
#include "services/Services.h"
#include "ui/App.h"
#include "ui/UIManager.h"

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

    // Stored values first (FirstOpen, levels...), then the app.
    void Build(int normal = 30, int hard = 6, std::string screens = std::string(SAWDUST_ASSET_DIR) + "/screens") {
        app = BuildApp(*world, Levels(normal, false), Levels(hard, true), {std::move(screens)});
    }

    void Run(double seconds) {
        const double end = world->UnscaledTime() + seconds;
        while (world->UnscaledTime() < end - 1e-9) {
            world->Tick(static_cast<float>(std::min(1.0 / 60.0, end - world->UnscaledTime())));
        }
    }

    std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
    App app;
};

} // namespace apptest
