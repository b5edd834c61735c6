#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "board/PuzzleFixture.h"
#include "flow/GameStates.h"
#include "infra/MonoSingleton.h"
#include "platform/store/SqlitePreferenceStore.h"
#include "progress/LevelManager.h"
#include "progress/PlayerData.h"
#include "services/Services.h"

using namespace puzzletest;

namespace {

TEST(Win, OnlyWoodEqualToTheBlueprintWins) {
    // The board after eating (1,1) is the single cell (2,1). A blueprint that names a cell off
    // the board, or names one twice, can never be matched: the game never counted it won.
    struct Case { const char* what; Cells blueprint; bool won; };
    for (const Case& c : {Case{"equal", {{2, 1}}, true}, Case{"a cell more", {{2, 1}, {1, 1}}, false},
                          Case{"a cell off the board", {{2, 1}, {3, 1}}, false}, Case{"a cell twice", {{2, 1}, {2, 1}}, false},
                          Case{"another cell", {{1, 1}}, false}}) {
        GameReplay game(Level(2, 1, c.blueprint));
        Play(game, "R");
        EXPECT_EQ(game.Won(), c.won) << c.what;
    }
}

TEST(Win, TheSequenceRunsOnItsDelaysAndRecordsTheMark) {
    engine::Log::Clear();
    GameReplay game(Level(2, 1, {{2, 1}}));
    const LevelScene& s = game.Scene();
    CallLog& calls = Services::StandInLog();
    calls.Clear();
    s.worm->Move(MOVE_DIRECTION::RIGHT); // eats (1,1): the rest is the blueprint
    const double t0 = game.World().UnscaledTime();
    ASSERT_TRUE(game.Won());
    EXPECT_EQ(engine::Log::Count("Win"), 1);
    EXPECT_EQ(s.levelManager->Mark(false, 0), 1);
    EXPECT_EQ(PlayerData::ThisRun().lastWinLevel, 0);
    EXPECT_EQ(game.World().Prefs().GetString("Apple", ""), "1"); // saved at once
    EXPECT_EQ(s.wood->animator->CurrentState(), "RawGlossy");

    RunFor(game, 4.0);
    const auto at = [&](const char* name) { return calls.FirstTime(name) - t0; };
    EXPECT_NEAR(at("PlaySound"), 0.0, 1e-6);
    EXPECT_NEAR(at("UninteractableAllButton"), 0.0, 1e-6);
    EXPECT_NEAR(at("PlayVibrationByType"), 0.0, 1e-6);
    EXPECT_NEAR(at("StopCr"), 0.0, 1e-6);
    EXPECT_NEAR(at("ShowResult"), 2.3, 1e-5);
    EXPECT_NEAR(at("DeactivateAllPopup"), 2.3, 1e-5);
    EXPECT_NEAR(at("ShowInter"), 3.3, 1e-5);
    EXPECT_NEAR(at("RevealResultButtons"), 3.3, 1e-5);
    EXPECT_EQ(calls.Count("PlaySound"), 2); // glossing, then winning
    EXPECT_EQ(calls.Calls().front().detail, "glossing 1");
    EXPECT_EQ(s.game->Stage(), GameManager::WinStage::Revealed);

    // The wood lies over its blueprint in the middle of the view, offset a little up and
    // right; the worm rode with it.
    const engine::Vec3 wood = s.wood->GetNode().Position(), paper = s.blueprint->GetNode().Position();
    const engine::Vec2 mid = game.World().GetCamera().center;
    EXPECT_NEAR(wood.x, mid.x - 1.0f + 0.12f, 1e-5);
    EXPECT_NEAR(wood.y, mid.y - 0.5f + 0.12f, 1e-5);
    EXPECT_NEAR(paper.x, mid.x - 1.0f - 0.12f, 1e-5);
    EXPECT_NEAR(paper.y, mid.y - 0.5f - 0.12f, 1e-5);
    EXPECT_EQ(s.worm->GetNode().Parent(), &s.wood->GetNode());
}

TEST(Win, OnlyTheExactBlueprintWinsAndOnlyOnce) {
    engine::Log::Clear();
    {
        // As many cells as the blueprint, one in the wrong place.
        GameReplay game(Level(2, 1, {{1, 1}}));
        // Eats (1,1) and leaves (2,1): the count matches the blueprint but the cell does not.
        Play(game, "R");
        EXPECT_FALSE(game.Won());
        EXPECT_EQ(game.Cells().size(), 1u);
    }
    {
        GameReplay game(Level(2, 2, {{2, 1}, {2, 2}}));
        Play(game, "R"); // (1,2) hangs on (2,2); three cells left
        EXPECT_FALSE(game.Won());
        Play(game, "U"); // eats (1,2): the blueprint remains
        ASSERT_TRUE(game.Won());
        // The board still matches here, so a second check must not start another win; the counts
        // of one below prove it.
        game.Scene().game->CheckWin();
        ASSERT_TRUE(game.WaitForResult());
        EXPECT_EQ(Services::StandInLog().Count("PlayVibrationByType"), 1);
        EXPECT_EQ(engine::Log::Count("Win"), 1);
    }
}

TEST(Win, AFallingGroupCanWinAtACellItOnlyPasses) {
    // The blueprint is the column one cell up from where it comes to rest.
    GameReplay game(Level(1, 4, {{1, 2}, {1, 3}}));
    // Leaves (1,3) and (1,4). One step down they cover the blueprint (1,2) and (1,3), and one more
    // brings them to rest at (1,1) and (1,2).
    Remove(game, {{1, 1}, {1, 2}});
    game.Scene().wood->ProcessCheckAllListAndMove();
    ASSERT_TRUE(game.WaitForRest());
    EXPECT_TRUE(game.Won());
    EXPECT_EQ(Str(game.Cells()), "(1,1)(1,2)");
}

TEST(LevelFlow, CreateLevelIsIgnoredWhileALevelIsBeingCreated) {
    // The game reports to it from its first frame: installed in its context before it starts.
    GameContext context;
    const GameContext::Scope in(context);
    MemoryAnalytics events;
    Analytics::Install(&events);
    GameReplay game(Unwinnable(3, 3), false, nullptr, &context);
    game.Scene().game->CreateLevel(false);
    RunFor(game, 1.0);
    game.Scene().game->CreateLevel(false);
    EXPECT_EQ(events.Count("start_level_0"), 1);
    ASSERT_TRUE(game.WaitForRest());
    game.Scene().game->CreateLevel(false);
    EXPECT_EQ(events.Count("start_level_0"), 2);
    Analytics::Install(nullptr);
}

TEST(LevelFlow, IndexesWrapAndTheHardListIsRemembered) {
    GameContext context;
    const GameContext::Scope in(context);
    MemoryAnalytics events;
    Analytics::Install(&events);
    GameReplay game(Unwinnable(3, 3), true, nullptr, &context);
    GameManager* gm = game.Scene().game;
    PlayerData* data = game.Scene().playerData;
    data->SetCurrentLevel(1);     // past the one-level list
    data->SetCurrentHardLevel(7); // past it too, though a normal level is built
    gm->CreateLevel(false);
    EXPECT_EQ(data->CurrentLevel(), 0);
    EXPECT_EQ(data->CurrentHardLevel(), 0);
    ASSERT_TRUE(game.WaitForRest());
    gm->CreateLevel(true);
    EXPECT_TRUE(gm->hard);
    EXPECT_EQ(data->LevelOfDifficult(), 1);
    EXPECT_EQ(game.World().Prefs().GetInt("LevelOfDifficult", 0), 1);
    EXPECT_EQ(events.Count("start_level_hard_0"), 1);
    EXPECT_EQ(gm->CurrentLevelConfig, &gm->ListLevelHard[0]);
    Analytics::Install(nullptr);
}

} // namespace

namespace {

TEST(LevelFlow, AWonLevelsMarkAndTheLevelReachedSurviveARestart) {
    // The process id keeps test processes running side by side out of each other's directory.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("sawdust-restart-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    {
        // Declared before the replay and so destroyed after it: the store outlives the game that
        // uses it.
        platform::SqlitePreferenceStore store(dir.string());
        GameReplay game(Level(2, 1, {{2, 1}}, true), true, &store);
        Play(game, "R");
        ASSERT_TRUE(game.Won());
        game.Scene().playerData->SetHintCount(7);
    }
    {
        // Opens the same directory again, standing for the next start of the program.
        platform::SqlitePreferenceStore store(dir.string());
        GameReplay game(Level(2, 1, {{2, 1}}, true), true, &store);
        EXPECT_EQ(game.Scene().levelManager->Mark(true, 0), 1);
        // The same index in the normal list stays unmarked, so the two lists keep separate marks.
        EXPECT_EQ(game.Scene().levelManager->Mark(false, 0), 0);
        EXPECT_EQ(game.Scene().playerData->LevelOfDifficult(), 1);
        EXPECT_EQ(game.Scene().playerData->HintCount(), 7);
    }
    std::filesystem::remove_all(dir);
}

} // namespace

namespace {

// Records which hooks ran, in order.
class HookedManager : public GameManager {
public:
    std::vector<std::string> calls;
    // The overrides do not call the base versions, so a hook leaves its name and nothing else.
    void OnStartEnter() override { calls.push_back("StartEnter"); }
    void OnStartExit() override { calls.push_back("StartExit"); }
    void OnEndEnter() override { calls.push_back("EndEnter"); }
    void OnEndExit() override { calls.push_back("EndExit"); }
};

TEST(GameState, OnlyTheFourStatesWithObjectsSwitchTheMachine) {
    SingletonRegistry::ResetAll();
    engine::World world;
    auto* gm = world.CreateNode("GameManager")->AddComponent<HookedManager>();
    EXPECT_EQ(gm->Machine()->curState, nullptr); // nothing entered at wake
    gm->SetGameState(GAME_STATE::PAUSE);
    EXPECT_EQ(gm->GetGameState(), GAME_STATE::PAUSE);
    // PAUSE changes the stored game state but leaves the machine without a current state.
    EXPECT_EQ(gm->Machine()->curState, nullptr);
    gm->SetGameState(GAME_STATE::END);
    gm->SetGameState(GAME_STATE::START);
    // END is entered with nothing to leave; START then exits END before it is entered itself.
    EXPECT_EQ(gm->calls, (std::vector<std::string>{"EndEnter", "EndExit", "StartEnter"}));
    EXPECT_EQ(gm->Machine()->curState, GM_StartState::Instance());
    // Forgets the manager before the local world that holds it goes away.
    SingletonRegistry::ResetAll();
}

} // namespace
