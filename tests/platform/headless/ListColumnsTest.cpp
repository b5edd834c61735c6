#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>
#include <string>

#include "engine/PreferenceStore.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "platform/headless/AppRun.h"
#include "platform/store/AssetDir.h"
#include "platform/store/LevelFiles.h"
#include "progress/PlayerData.h"
#include "ui/Home.h"
#include "ui/LevelList.h"
#include "ui/UIManager.h"

namespace {

using sawdust::ScriptedApp;

// The columns of level cells the home list shows: the distinct window x of the shown cells.
size_t Columns(ScriptedApp& app) {
    const MenuZone* zone = app.GetApp().ui->pfb_Home->MenuZone;
    std::set<int> xs;
    for (const Menu_HorItem* row : zone->ListUIItems) {
        if (!row->GetNode().ActiveInHierarchy()) continue;
        for (const Menu_Item* cell : {row->Menu_Item01, row->Menu_Item02}) {
            if (!cell->GetNode().ActiveInHierarchy()) continue;
            const auto* rect = cell->GetComponent<engine::RectTransform>();
            xs.insert(static_cast<int>(engine::UiSystem::Of(app.World()).ScreenPointOf(*rect).x));
        }
    }
    return xs.size();
}

// Held sideways the list fills the width beside the title with as many columns as it affords,
// odd counts too, upright it keeps two; at each shape a tap on a level of any row (the first
// and last of a row among them) opens that level.
TEST(ListColumns, SidewaysAsManyColumnsAsFitUprightTwoAndEveryRowsLevelOpens) {
    LevelLists pack = LoadLevelLists(platform::AssetDir() + "/levels");
    ASSERT_EQ(pack.error, "");
    const int last = static_cast<int>(pack.normal.size()) - 1;
    struct Shape {
        int w, h;
        size_t columns;
    };
    for (const Shape shape : {Shape{900, 500, 4}, Shape{844, 390, 6}, Shape{1280, 720, 4}, Shape{2560, 1440, 4},
                              Shape{800, 600, 3}, Shape{390, 844, 2}, Shape{1080, 1920, 2}}) {
        for (const int level : {0, 2, 3, 5, 6, 13, 27, last}) {
            const std::string where = std::to_string(shape.w) + "x" + std::to_string(shape.h) + " level " + std::to_string(level);
            SCOPED_TRACE(where);
            engine::MemoryPreferenceStore store;
            store.SetInt(PrefKey::FirstOpen, 1);
            ScriptedApp app(pack.normal, pack.hard, &store, shape.w, shape.h);
            ASSERT_EQ(app.StartError(), "");
            std::string error;
            ASSERT_EQ(app.Run(ParseScript("wait 2").steps, error), 0) << error;
            EXPECT_EQ(Columns(app), shape.columns);
            const ParsedScript tap = ParseScript("tap list " + std::to_string(level) + "; wait 4");
            ASSERT_EQ(tap.error, "");
            ASSERT_EQ(app.Run(tap.steps, error), 0) << error;
            const nlohmann::json result = nlohmann::json::parse(app.ResultJson());
            EXPECT_EQ(result.at("lists").at("normal").get<int>(), level);
            EXPECT_EQ(result.at("screens"), nlohmann::json::array({"pfb_Gameplay"}));
        }
    }
}

// A window turned on its side while home shows lays the list out again for its new width,
// and back; the current level's cell stays bound and a tap still opens the level tapped.
TEST(ListColumns, TurningTheWindowLaysTheListOutAgain) {
    LevelLists pack = LoadLevelLists(platform::AssetDir() + "/levels");
    ASSERT_EQ(pack.error, "");
    engine::MemoryPreferenceStore store;
    store.SetInt(PrefKey::FirstOpen, 1);
    ScriptedApp app(pack.normal, pack.hard, &store, 390, 844);
    ASSERT_EQ(app.StartError(), "");
    std::string error;
    ASSERT_EQ(app.Run(ParseScript("wait 2").steps, error), 0) << error;
    EXPECT_EQ(Columns(app), 2u);
    engine::UiSystem::Of(app.World()).SetScreenSize(900, 500);
    app.Advance(1.0);
    EXPECT_GT(Columns(app), 2u);
    engine::UiSystem::Of(app.World()).SetScreenSize(390, 844);
    app.Advance(1.0);
    EXPECT_EQ(Columns(app), 2u);
    engine::UiSystem::Of(app.World()).SetScreenSize(1280, 720);
    app.Advance(1.0);
    EXPECT_GT(Columns(app), 2u);
    // From an even count to an odd one: the rows are cut again.
    engine::UiSystem::Of(app.World()).SetScreenSize(800, 600);
    app.Advance(1.0);
    EXPECT_EQ(Columns(app), 3u);
    ASSERT_EQ(app.Run(ParseScript("tap list 45; wait 4").steps, error), 0) << error;
    EXPECT_EQ(nlohmann::json::parse(app.ResultJson()).at("lists").at("normal").get<int>(), 45);
}

} // namespace
