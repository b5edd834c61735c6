// "Show a move" on the real app: the glow and the arrow for the first move of a shortest win,
// what it costs, the way to the shop, the undos it offers once nothing wins, and the setting
// that says so unasked.
#include "ui/AppFixture.h"

#include <cmath>
#include <string>

#include "board/RawBlockManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "flow/Facade.h"
#include "flow/LevelScene.h"
#include "flow/MoveAdvisor.h"
#include "platform/store/AssetDir.h"
#include "platform/store/LevelFiles.h"
#include "progress/PlayerData.h"
#include "solver/Solver.h"
#include "ui/ButtonEffect.h"
#include "ui/Gameplay.h"
#include "ui/GameplayButton.h"
#include "ui/MoveHelp.h"
#include "ui/Panels.h"
#include "worm/UndoManager.h"
#include "worm/WormController.h"

using namespace apptest;
using sawdust::rules::Command;

namespace {

// Drives the built app through its gameplay screen and compares the help it shows with a separate
// solver run from the same position. A test builds the app on one shipped level, waits for the
// scene to rest, presses the help control and ticks the world until MoveAdvisor has finished. It
// then reads the pad button that glows, the arrow, the caption panel and the hint count. Timing
// matters throughout: the expected move is read from the live wood and worm, so it must be taken
// while they rest and before the next move is played.
LevelConfig Shipped(const char* name) {
    const LevelLoad load = LoadLevelFile(platform::AssetDir() + "/levels/" + name + ".json");
    EXPECT_TRUE(load) << load.error;
    return load ? *load.level : LevelConfig{};
}

// Each test gets its own app through Start, which must run first because the other helpers reach
// through app and its singletons. The ASSERT lines inside these helpers leave only the helper, so
// a test carries on after a failed Start or Settle.
class MoveHelpTest : public AppTest {
protected:
    // Preferences are written before BuildApp so that the app comes up with them. The chosen level
    // is the sole entry of the normal list, even when its file comes from the hard folder, so
    // StartLevel with false plays it.
    void Start(const char* level, int hints = 3, int noWayBack = 0) {
        prefs.SetInt(PrefKey::FirstOpen, 1);
        prefs.SetInt(PrefKey::HintCount, hints);
        prefs.SetInt(PrefKey::NoWayBack, noWayBack);
        world->SetPrefs(&prefs);
        engine::UiSystem::Of(*world).SetScreenSize(1080, 1920);
        app = BuildApp(*world, {Shipped(level)}, Levels(1, true),
                       {std::string(SAWDUST_ASSET_DIR) + "/screens", std::nullopt, platform::RegularFileReader()});
        ASSERT_EQ(app.error, "");
        StartLevel(app, false);
        Settle();
    }
    pfb_Gameplay& Screen() { return *app.ui->pfb_Gameplay; }
    MoveHelp& Help() { return *Screen().GetNode().GetComponent<MoveHelp>(); }
    int Hints() { return Facade::Data()->HintCount(); }

    void Settle() {
        // At most 600 ticks of 1/60 s, ten simulated seconds, so a scene that never rests fails
        // the assertion below instead of hanging the test.
        for (int i = 0; i < 600 && !SceneAtRest(app.scene); ++i) world->Tick(1.0f / 60.0f);
        ASSERT_TRUE(SceneAtRest(app.scene));
        world->Tick(1.0f / 60.0f); // one frame at rest, as a player's next press comes
    }
    // Taps the control and gives the search the frames it needs.
    void Ask() {
        Tap(Screen().Control("btnNextMove"));
        // The loop ends at once when no search was started, as when there are no hints to spend.
        // The tick after it lets the screen take up an answer that came in the last frame.
        for (int i = 0; i < 600 && MoveAdvisor::Instance()->Busy(); ++i) world->Tick(1.0f / 60.0f);
        world->Tick(1.0f / 60.0f);
    }
    void Play(const std::string& moves) {
        // Each letter settles before the next is sent, so no command arrives while the worm or the
        // wood is still moving. Any letter other than U, D or L counts as right.
        for (char c : moves) {
            switch (c) {
            case 'U': Screen().OnUp(); break;
            case 'D': Screen().OnDown(); break;
            case 'L': Screen().OnLeft(); break;
            default: Screen().OnRight(); break;
            }
            Settle();
        }
    }
    Gameplay_Button* Pad(char c) {
        return c == 'U' ? Screen().btnUp : c == 'D' ? Screen().btnDown : c == 'L' ? Screen().btnLeft : Screen().btnRight;
    }
    // The first move of a shortest win from where the worm rests, by a search of the test's own.
    char Expected() {
        // The advisor's model supplies just the board size and the blueprint. The start state
        // comes from the scene, so the result does not lean on the answer being tested.
        const sawdust::solver::Model* whole = MoveAdvisor::Instance()->Whole();
        const sawdust::solver::State at{app.scene.wood->WoodBits(), app.scene.worm->Cells()};
        const sawdust::solver::Level level = [&] {
            sawdust::solver::Level l;
            l.width = whole->Width();
            l.height = whole->Height();
            // The blueprint is a 64-bit mask with one bit per cell; the shift binds tighter than
            // the &, so this tests a single bit and turns it back into a cell.
            for (int bit = 0; bit < 64; ++bit)
                if (whole->Blueprint() >> bit & 1) l.blueprint.push_back(sawdust::rules::CellOfBit(bit));
            return l;
        }();
        const sawdust::solver::SolveResult r = sawdust::solver::Solve(sawdust::solver::Model(level, at));
        EXPECT_TRUE(r.solved);
        return r.solved ? r.solution[0] : '?';
    }
};

TEST_F(MoveHelpTest, GlowsAndPointsUntilTheWormMovesOneHintAMove) {
    Start("normal/010");
    // Three rounds use up the three hints: the count reads 2, 1, 0. In the last round the repeated
    // press comes with no hints left and must still keep the glow's position free.
    for (int asked = 1; asked <= 3; ++asked) {
        SCOPED_TRACE(asked);
        const char want = Expected();
        // Taken before asking, since the glow changes this very colour; the end of the round
        // checks that it is restored exactly.
        const engine::Color plain = Pad(want)->GetComponent<engine::Image>()->color;
        Ask();
        EXPECT_EQ(Hints(), 3 - asked);
        ASSERT_EQ(Help().Glowing(), Pad(want));
        EXPECT_FALSE(Pad(want)->GetComponent<engine::Image>()->color == plain);
        ASSERT_NE(Help().Arrow(), nullptr);
        const engine::Vec3 head = app.scene.worm->Head->Position(), arrow = Help().Arrow()->Position();
        const sawdust::rules::Cell step = sawdust::rules::Offset(*sawdust::solver::CommandFromChar(want));
        // The arrow stands kArrowGap from the head along the move and level with it on the other
        // axis: a step of (1, 0) gives a gap in x and none in y.
        EXPECT_NEAR(arrow.x - head.x, MoveHelp::kArrowGap * static_cast<float>(step.x), 1e-3f);
        EXPECT_NEAR(arrow.y - head.y, MoveHelp::kArrowGap * static_cast<float>(step.y), 1e-3f);
        // A second press on the same position costs nothing more.
        Ask();
        EXPECT_EQ(Hints(), 3 - asked);

        Play(std::string(1, want));
        EXPECT_EQ(Help().Glowing(), nullptr);
        EXPECT_EQ(Help().Arrow(), nullptr);
        EXPECT_TRUE(Pad(want)->GetComponent<engine::Image>()->color == plain);
    }
}

TEST_F(MoveHelpTest, WithoutHintsTheShopOpens) {
    Start("normal/010", 0);
    Ask();
    world->Tick(0.2f);
    EXPECT_EQ(Help().Glowing(), nullptr);
    EXPECT_TRUE(app.ui->pfb_Shop->IsVisible());
    EXPECT_EQ(Hints(), 0);
}

// Five moves are played and the first one still leaves a win, so the way back is 5 - 1 = 4 undos.
// The next test pins the same turning point: after R the level is winnable, after RR it is not.
TEST_F(MoveHelpTest, NoWayBackSaysHowManyUndosAndTakesThem) {
    Start("normal/005");
    Play("RRUUL");
    const size_t moves = UndoManager::Instance()->movementDatas.size();
    Ask();
    EXPECT_EQ(Hints(), 3) << "telling that nothing wins is free";
    EXPECT_EQ(Help().Glowing(), nullptr);
    ASSERT_TRUE(Screen().moveHelpPanel->ActiveInHierarchy());
    EXPECT_EQ(Screen().moveHelpText->text, MoveHelp::NoWayBackCaption(4));
    EXPECT_EQ(Screen().moveHelpText->text, "No way to finish from here: undo 4 moves");
    ASSERT_TRUE(Screen().btnMoveHelpUndo->GetNode().ActiveInHierarchy());
    Tap(&Screen().btnMoveHelpUndo->GetNode());
    // Five seconds for the whole chain of undos. Settle returns at the first rest it sees, which
    // need not be the end of the chain.
    for (int i = 0; i < 300; ++i) world->Tick(1.0f / 60.0f);
    Settle();
    EXPECT_EQ(UndoManager::Instance()->movementDatas.size(), moves - 4);
    EXPECT_FALSE(Screen().moveHelpPanel->ActiveInHierarchy());
    // From there a move is shown again.
    const char want = Expected();
    Ask();
    EXPECT_EQ(Help().Glowing(), Pad(want));
}

TEST_F(MoveHelpTest, TheSettingSaysItUnasked) {
    for (int on : {0, 1}) {
        SCOPED_TRACE(on);
        // The first round has the fixture's fresh state; the second needs a new launch before
        // Start can build the app again.
        if (on) Relaunch();
        Start("normal/005", 3, on);
        Play("R");
        EXPECT_FALSE(Screen().moveHelpPanel->ActiveInHierarchy()) << "still winnable";
        Play("R");
        // Two seconds for an unasked search to finish. The round with the setting off waits just
        // as long, so its hidden panel is not merely a late one.
        for (int i = 0; i < 120; ++i) world->Tick(1.0f / 60.0f);
        EXPECT_EQ(Screen().moveHelpPanel->ActiveInHierarchy(), on == 1);
        if (on) {
            EXPECT_EQ(Screen().moveHelpText->text, MoveHelp::NoWayBackCaption(1));
        }
        EXPECT_EQ(Hints(), 3);
    }
}

} // namespace

namespace {

TEST_F(MoveHelpTest, TheSettingsToggleKeepsTheSetting) {
    Start("normal/005");
    engine::Toggle* toggle = app.ui->pfb_Settings->noWayBack;
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->IsOn());
    toggle->SetIsOn(true);
    // The -1 default tells a missing key from a stored 0, which matters for the off check at the
    // end.
    EXPECT_EQ(prefs.GetInt(PrefKey::NoWayBack, -1), 1);
    // The level was already running when the toggle changed, so the setting has to act without a
    // restart.
    Play("RR");
    for (int i = 0; i < 120; ++i) world->Tick(1.0f / 60.0f);
    EXPECT_TRUE(Screen().moveHelpPanel->ActiveInHierarchy());
    toggle->SetIsOn(false);
    EXPECT_EQ(prefs.GetInt(PrefKey::NoWayBack, -1), 0);
}

} // namespace

namespace {

TEST_F(MoveHelpTest, AMoveMadeWhileItSearchesDropsTheQuestionForFree) {
    Start("hard/033"); // its search from the start takes many frames
    // Tapped directly because Ask would wait for the search to end, and this test needs it still
    // running.
    Tap(Screen().Control("btnNextMove"));
    ASSERT_TRUE(MoveAdvisor::Instance()->Busy());
    EXPECT_TRUE(Screen().moveHelpPanel->ActiveInHierarchy()) << "it says it is thinking";
    for (int i = 0; i < 5; ++i) world->Tick(1.0f / 60.0f);
    Screen().OnRight();
    world->Tick(1.0f / 60.0f);
    EXPECT_FALSE(MoveAdvisor::Instance()->Busy());
    // Dropping a search and freeing it are separate steps: right after the move one search is
    // retired while Busy is already false, and the count reaches 0 only after further ticks.
    EXPECT_EQ(MoveAdvisor::Instance()->Retired(), 1u) << "dropped, its memory goes back over the next frames";
    Settle();
    EXPECT_FALSE(MoveAdvisor::Instance()->Busy());
    EXPECT_EQ(MoveAdvisor::Instance()->Answer(), nullptr);
    for (int i = 0; i < 60; ++i) world->Tick(1.0f / 60.0f);
    EXPECT_EQ(MoveAdvisor::Instance()->Retired(), 0u) << "the dropped search's memory is given back";
    EXPECT_EQ(Help().Glowing(), nullptr);
    EXPECT_FALSE(Screen().moveHelpPanel->ActiveInHierarchy());
    EXPECT_EQ(Hints(), 3);
}

} // namespace

namespace {

TEST_F(MoveHelpTest, ASearchPastItsLimitSaysTooDeepForFreeAndPlayGoesOn) {
    Start("normal/010");
    // Must come after Start, which builds the app, and before the first Ask, so that the search
    // from the start position runs into the bound.
    MoveAdvisor::Instance()->SetLimits(50); // its start needs more
    Ask();
    EXPECT_EQ(Hints(), 3) << "a search that gave up costs no hint";
    EXPECT_EQ(Help().Glowing(), nullptr);
    EXPECT_EQ(Help().Arrow(), nullptr);
    ASSERT_TRUE(Screen().moveHelpPanel->ActiveInHierarchy());
    EXPECT_EQ(Screen().moveHelpText->text, "This one is too deep for me");
    EXPECT_FALSE(Screen().btnMoveHelpUndo->GetNode().ActiveInHierarchy()) << "there is nothing to undo to";
    // Asked again, the same answer; the game plays on, and a move takes the words away.
    Ask();
    EXPECT_EQ(Screen().moveHelpText->text, "This one is too deep for me");
    EXPECT_EQ(Hints(), 3);
    const size_t moves = UndoManager::Instance()->movementDatas.size();
    Play("U");
    // Shows that the move was really accepted, so the panel went away because of a move and not
    // because of a refused press.
    EXPECT_EQ(UndoManager::Instance()->movementDatas.size(), moves + 1);
    EXPECT_FALSE(Screen().moveHelpPanel->ActiveInHierarchy());
    // Back at the start the give-up is known at once; with the game's own bound back the
    // search goes to the end.
    Screen().OnUndo();
    Settle();
    ASSERT_EQ(UndoManager::Instance()->movementDatas.size(), moves);
    Ask();
    EXPECT_EQ(Screen().moveHelpText->text, "This one is too deep for me");
    // The remembered give-up belongs to the smaller bound. Raising it has to make the next press
    // search again, and that press is the first to cost a hint, 3 to 2.
    MoveAdvisor::Instance()->SetLimits(MoveAdvisor::kMaxStates);
    const char want = Expected();
    Ask();
    EXPECT_EQ(Help().Glowing(), Pad(want));
    EXPECT_EQ(Hints(), 2);
}

} // namespace
