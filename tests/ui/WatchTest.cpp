// The result screen's Watch buttons on the real app: each plays its commands to a win on the
// finished board, a tap ends it, and the finished piece is back as it was.
#include "ui/AppFixture.h"

#include <string>

#include "board/Blocks.h"
#include "board/RawBlockManager.h"
#include "flow/LevelScene.h"
#include "platform/store/AssetDir.h"
#include "platform/store/LevelFiles.h"
#include "progress/PlayerData.h"
#include "ui/ButtonEffect.h"
#include "ui/Gameplay.h"
#include "ui/Result.h"
#include "ui/Watch.h"
#include "worm/WormController.h"

using namespace apptest;

namespace {

class WatchTest : public AppTest {
protected:
    void Win(const char* level, const std::string& moves) {
        prefs.SetInt(PrefKey::FirstOpen, 1);
        world->SetPrefs(&prefs);
        world->Ui().SetScreenSize(1080, 1920);
        const LevelLoad load = LoadLevelFile(platform::AssetDir() + "/levels/" + level + ".json");
        ASSERT_TRUE(load) << load.error;
        app = BuildApp(*world, {*load.level}, Levels(1, true),
                       {std::string(SAWDUST_ASSET_DIR) + "/screens", std::nullopt, platform::RegularFileReader()});
        ASSERT_EQ(app.error, "");
        StartLevel(app, false);
        for (char c : moves) {
            Settle();
            pfb_Gameplay& g = *app.ui->pfb_Gameplay;
            if (c == 'U') g.OnUp();
            if (c == 'D') g.OnDown();
            if (c == 'L') g.OnLeft();
            if (c == 'R') g.OnRight();
            if (c == 'Z') g.OnUndo();
        }
        for (int i = 0; i < 600 && app.scene.game->Stage() < GameManager::WinStage::Revealed; ++i) world->Tick(1.0f / 60.0f);
        ASSERT_TRUE(app.scene.game->win);
        ASSERT_TRUE(Result().btnHome->interactable);
    }
    void Settle() {
        for (int i = 0; i < 600 && !SceneAtRest(app.scene); ++i) world->Tick(1.0f / 60.0f);
    }
    pfb_Result& Result() { return *app.ui->pfb_Result; }
    Watch& Player() { return *Result().GetComponent<Watch>(); }
    int ShownCells() {
        int n = 0;
        for (const RawBlock* cell : app.scene.wood->ListRaw) n += cell->GetNode().ActiveInHierarchy() ? 1 : 0;
        return n;
    }
    // Runs until the playback ends; the seconds it took.
    double PlayOut() {
        const double began = world->UnscaledTime();
        for (int i = 0; i < 60 * 60 && Player().Playing(); ++i) world->Tick(1.0f / 60.0f);
        EXPECT_FALSE(Player().Playing());
        return world->UnscaledTime() - began;
    }
};

TEST_F(WatchTest, BothPlayToAWinAndThePieceComesBack) {
    // Undone moves are no part of the player's own win.
    Win("normal/010", "UURZZUUUURRDDD");
    const int cells = ShownCells();
    EXPECT_EQ(Watch::Best(), "UUUURRDDD");
    EXPECT_EQ(Watch::Mine(), "UUUURRDDD");
    for (ButtonEffect* button : {Result().btnWatchBest, Result().btnWatchMine}) {
        Tap(&button->GetNode());
        ASSERT_TRUE(Player().Playing());
        EXPECT_EQ(ShownCells(), 0) << "the finished piece is hidden behind the playback";
        EXPECT_FALSE(app.scene.worm->GetNode().ActiveInHierarchy());
        const double took = PlayOut();
        EXPECT_TRUE(Player().LastWon());
        // Nine commands in the game's own timing take their time, not a frame.
        EXPECT_GT(took, 1.0);
        EXPECT_EQ(ShownCells(), cells);
        EXPECT_TRUE(app.scene.worm->GetNode().ActiveInHierarchy());
        EXPECT_TRUE(app.scene.game->win);
    }
}

TEST_F(WatchTest, ATapSkipsToTheEndAndAHeldFingerPlaysFaster) {
    Win("normal/010", "UUUURRDDD");
    Tap(&Result().btnWatchBest->GetNode());
    ASSERT_TRUE(Player().Playing());
    world->Tick(0.5f);
    Tap(&Result().btnNext->GetNode()); // anywhere: the screen's own buttons wait meanwhile
    EXPECT_FALSE(Player().Playing());
    EXPECT_TRUE(Player().LastWon());
    EXPECT_EQ(app.scene.game->CurrentLevelConfig->LevelData.Level, 10) << "Next did not act under the playback";

    Tap(&Result().btnWatchBest->GetNode());
    const double normal = PlayOut();
    Tap(&Result().btnWatchBest->GetNode());
    world->GetInput().SetPointer({10.0f, 10.0f}, true);
    const double began = world->UnscaledTime();
    for (int i = 0; i < 60 * 60 && Player().Playing(); ++i) world->Tick(1.0f / 60.0f);
    const double fast = world->UnscaledTime() - began;
    world->GetInput().SetPointer({10.0f, 10.0f}, false);
    world->Tick(1.0f / 60.0f);
    EXPECT_TRUE(Player().LastWon());
    // The won board lingers as long either way; the moves before it go faster.
    EXPECT_LT(fast - Watch::kLinger, (normal - Watch::kLinger) * 0.6);
}

} // namespace
