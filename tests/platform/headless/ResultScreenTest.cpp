#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/LevelData.h"
#include "engine/PreferenceStore.h"
#include "engine/ui/Text.h"
#include "flow/Facade.h"
#include "platform/headless/AppRun.h"
#include "platform/store/AssetDir.h"
#include "platform/store/LevelFiles.h"
#include "progress/PlayerData.h"
#include "ui/LevelList.h"
#include "ui/Result.h"
#include "ui/Script.h"
#include "ui/UIManager.h"

namespace {
using sawdust::ScriptedApp;

// The first level is won in three moves; its best length is set per case. The result shows
// the level, the moves over the best, the gold mark only when the moves kept to it, and the
// gold mark is stored beside the apple.
TEST(ResultScreen, ShowsTheWinAndKeepsTheGoldMarkOnlyWithinTheBest) {
    const LevelLists pack = LoadLevelLists(platform::AssetDir() + "/levels");
    ASSERT_EQ(pack.error, "");
    ASSERT_FALSE(pack.normal.empty());
    const struct {
        int32_t best;
        const char* bestLine; // nullptr: no best line shown
        bool par;
    } cases[] = {{3, "Best 3", true}, {5, "Best 5", true}, {2, "Best 2", false}, {-1, nullptr, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("best " + std::to_string(c.best));
        std::vector<LevelConfig> normal = pack.normal;
        normal[0].SolutionLength = c.best;
        engine::MemoryPreferenceStore store;
        store.SetInt(PrefKey::FirstOpen, 1);
        ScriptedApp app(normal, pack.hard, &store, 1080, 1920);
        ASSERT_EQ(app.StartError(), "");
        const ParsedScript parsed = ParseScript("wait 2; tap list 0; moves RRR; wait 4");
        ASSERT_EQ(parsed.error, "");
        std::string error;
        ASSERT_EQ(app.Run(parsed.steps, error), 0) << error;

        const pfb_Result* result = UIManager::Instance()->pfb_Result;
        ASSERT_NE(result, nullptr);
        ASSERT_TRUE(result->GetNode().ActiveInHierarchy());
        EXPECT_EQ(result->levelText->text, "Level 0");
        EXPECT_FALSE(result->hardMark->ActiveSelf());
        EXPECT_EQ(result->movesText->text, "Moves 3");
        EXPECT_EQ(result->bestText->GetNode().ActiveSelf(), c.bestLine != nullptr);
        if (c.bestLine) {
            EXPECT_EQ(result->bestText->text, c.bestLine);
        }
        EXPECT_EQ(result->parMark->ActiveSelf(), c.par);

        EXPECT_EQ(store.GetString(PrefKey::Apple).substr(0, 1), "1");
        EXPECT_EQ(store.GetString(PrefKey::ParMarks), std::string(c.par ? "1" : "0") + std::string(normal.size() - 1, '0'));
    }
}

// Back on the list, the won level's cell shows the gold star beside its apple, and only
// where it was earned; a progress reset takes it away.
TEST(ResultScreen, TheListShowsTheGoldMarkWhereItWasEarned) {
    const LevelLists pack = LoadLevelLists(platform::AssetDir() + "/levels");
    ASSERT_EQ(pack.error, "");
    engine::MemoryPreferenceStore store;
    store.SetInt(PrefKey::FirstOpen, 1);
    ScriptedApp app(pack.normal, pack.hard, &store, 1080, 1920);
    ASSERT_EQ(app.StartError(), "");
    const ParsedScript parsed = ParseScript("wait 2; tap list 0; moves RRR; wait 4; tap pfb_Result/btnHome; wait 4");
    ASSERT_EQ(parsed.error, "");
    std::string error;
    ASSERT_EQ(app.Run(parsed.steps, error), 0) << error;

    auto goldShown = [&app](int32_t level) {
        for (const Menu_Item* cell : app.World().FindObjectsOfType<Menu_Item>()) {
            if (!cell->LevelData.hard && cell->LevelData.Level == level && cell->GoldObj) return cell->GoldObj->ActiveSelf() ? 1 : 0;
        }
        return -1; // no such cell on screen
    };
    EXPECT_EQ(goldShown(0), 1);
    EXPECT_EQ(goldShown(1), 0);
    EXPECT_EQ(store.GetString(PrefKey::ParMarks).substr(0, 2), "10");

    Facade::Data()->Reset();
    EXPECT_EQ(goldShown(0), 0);
}

} // namespace
