#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/PuzzleFixture.h"
#include "flow/Facade.h"
#include "flow/IScreens.h"
#include "progress/LevelManager.h"
#include "progress/PlayerData.h"
#include "services/Services.h"

using namespace puzzletest;

namespace {

// The three screens the level flow talks to, as one scene component: what each was asked.
class FakeScreens : public engine::Component, public IGameplayScreen, public IResultScreen, public IScreenManager {
public:
    std::vector<std::string> heard;
    void ShowLevel() override { heard.push_back("ShowLevel"); }
    void StartCr() override { heard.push_back("StartCr"); }
    void StopCr() override { heard.push_back("StopCr"); }
    void UninteractableAllButton() override { heard.push_back("UninteractableAllButton"); }
    void InteractableAllButton() override { heard.push_back("InteractableAllButton"); }
    void SetHintCount(int32_t count) override { heard.push_back("SetHintCount " + std::to_string(count)); }
    void ShowResult() override { heard.push_back("ShowResult"); }
    void RevealResultButtons() override { heard.push_back("RevealResultButtons"); }
    void DeactivateAllPopup() override { heard.push_back("DeactivateAllPopup"); }

    void InstallAll() {
        Screens::Install(static_cast<IGameplayScreen*>(this));
        Screens::Install(static_cast<IResultScreen*>(this));
        Screens::Install(static_cast<IScreenManager*>(this));
    }
};

TEST(Seam, TheRealScreensTakeTheWinSequenceAndAScreenThatIsGoneFallsBackToTheStandIn) {
    GameReplay game(Level(2, 1, {{2, 1}}));
    auto* screens = game.World().CreateNode("Screens")->AddComponent<FakeScreens>();
    screens->InstallAll();
    CallLog& standIns = Services::StandInLog();
    standIns.Clear();

    Play(game, "R");
    ASSERT_TRUE(game.Won());
    RunFor(game, 4.0);
    EXPECT_EQ(screens->heard, (std::vector<std::string>{"UninteractableAllButton", "StopCr", "DeactivateAllPopup",
                                                        "ShowResult", "InteractableAllButton", "RevealResultButtons"}));
    // Sound, haptics and ads are still on their stand-ins, in the order asked: the bite's win
    // check runs before the bite's own sound. The banner is asked for 5 s after start.
    EXPECT_EQ(standIns.Names(), (std::vector<std::string>{"PlaySound", "PlayVibrationByType", "PlayEatSound",
                                                          "ShowBanner", "PlaySound", "ShowInter"}));
    EXPECT_EQ(standIns.Details("PlaySound"), (std::vector<std::string>{"glossing 1", "winning 0.5"}));
    EXPECT_EQ(standIns.Details("PlayVibrationByType"), std::vector<std::string>{"SUCCESS"});

    // The screens go away without a word; the next level's requests find the stand-in.
    game.World().Destroy(&screens->GetNode());
    standIns.Clear();
    game.Scene().game->CreateLevel(false);
    EXPECT_EQ(standIns.Names(), (std::vector<std::string>{"ShowLevel", "StartCr"}));
}

TEST(Seam, TheFacadeHoldsTheOnePlayerDataThatEveryoneUses) {
    engine::Log::Clear();
    GameReplay game(Level(2, 1, {{2, 1}}));
    engine::World& world = game.World();
    Facade* facade = Facade::Instance();
    ASSERT_NE(facade, nullptr);
    ASSERT_NE(facade->PlayerData, nullptr);
    EXPECT_EQ(facade->PlayerData, game.Scene().playerData);
    EXPECT_EQ(facade->PlayerData->GetNode().Name(), "PlayerData");
    EXPECT_EQ(facade->GameManager, game.Scene().game);

    // A second facade removes itself and makes no second player data.
    world.CreateNode("Facade again")->AddComponent<Facade>();
    world.Tick(GameReplay::kFrame);
    EXPECT_EQ(world.FindObjectsOfType<PlayerData>(true).size(), 1u);
    EXPECT_EQ(world.FindObjectsOfType<Facade>(true).size(), 1u);
    EXPECT_EQ(Facade::Instance(), facade);

    // The level flow and the marks write through it: the win lands in its store.
    Play(game, "R");
    ASSERT_TRUE(game.Won());
    EXPECT_EQ(facade->PlayerData->Apple(), "1");
    EXPECT_EQ(facade->PlayerData->LevelPassed(), 1);
}

} // namespace
