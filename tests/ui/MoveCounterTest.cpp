// The gameplay screen's move counter, the best known length beside it and the dimming of
// Undo and Redo, as the history changes.
#include <string>
#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/AppFixture.h"
#include "ui/ButtonEffect.h"
#include "ui/Gameplay.h"
#include "ui/GameplayButton.h"
#include "worm/WormController.h"

using namespace apptest;

namespace {

class MoveCounter : public AppTest {
protected:
    // A returning player on a plank 24 cells wide whose last cell stays: steps right eat and
    // do not win. Level 0 has a best length of `best` (none when negative).
    void Play(int32_t best) {
        std::vector<LevelConfig> levels = Levels(2, false);
        for (LevelConfig& c : levels) {
            c.LevelData.Width = 24;
            c.LevelData.ListPosBluePrintBlock = {{24, 1}};
        }
        levels[0].SolutionLength = best;
        prefs.SetInt(PrefKey::FirstOpen, 1);
        world->SetPrefs(&prefs);
        engine::UiSystem::Of(*world).SetScreenSize(1080, 1920);
        app = BuildApp(*world, levels, Levels(2, true),
                       {std::string(SAWDUST_ASSET_DIR) + "/screens", std::nullopt, platform::RegularFileReader()});
        ASSERT_EQ(app.error, "");
        StartLevel(app, false);
        Run(4.0);
    }
    pfb_Gameplay& Screen() { return *app.ui->pfb_Gameplay; }
    void Step() {
        Screen().OnRight();
        Run(1.0);
    }
    void Undo() {
        Screen().OnUndo();
        Run(0.3);
    }
    void Redo() {
        Screen().OnRedo();
        Run(0.3);
    }
    bool UndoDimmed() { return Screen().btnUndo->GetComponent<engine::Image>()->color != engine::Color::White(); }
    bool RedoDimmed() {
        return !Screen().btnRedo->interactable || Screen().btnRedo->btnImage->color != engine::Color::White();
    }
};

TEST_F(MoveCounter, CountsTheCommandsInTheHistoryAndDimsWhatCannotBeTaken) {
    Play(5);
    pfb_Gameplay& g = Screen();
    EXPECT_EQ(g.movesText->text, "Moves 0");
    EXPECT_TRUE(g.bestText->GetNode().ActiveInHierarchy());
    EXPECT_EQ(g.bestText->text, "Best 5");
    EXPECT_TRUE(UndoDimmed());
    EXPECT_TRUE(RedoDimmed());

    Step();
    Step();
    EXPECT_EQ(g.movesText->text, "Moves 2");
    EXPECT_FALSE(UndoDimmed());
    EXPECT_TRUE(RedoDimmed());
    Undo();
    EXPECT_EQ(g.movesText->text, "Moves 1");
    EXPECT_FALSE(RedoDimmed());
    Undo();
    EXPECT_EQ(g.movesText->text, "Moves 0");
    EXPECT_TRUE(UndoDimmed());
    Redo();
    EXPECT_EQ(g.movesText->text, "Moves 1");
    EXPECT_FALSE(UndoDimmed());
    EXPECT_FALSE(RedoDimmed());
    Redo();
    EXPECT_EQ(g.movesText->text, "Moves 2");
    EXPECT_TRUE(RedoDimmed());

    // Locked (a tutorial step, the way home): Redo is dimmed however much it could redo, and
    // comes back when the screen is unlocked.
    Undo();
    ASSERT_FALSE(RedoDimmed());
    g.UninteractableAllButton();
    Run(0.1);
    EXPECT_TRUE(RedoDimmed());
    g.InteractableAllButton();
    Run(0.1);
    EXPECT_FALSE(RedoDimmed());
}

TEST_F(MoveCounter, ALevelWithoutABestLengthShowsNone) {
    Play(-1);
    EXPECT_FALSE(Screen().bestText->GetNode().ActiveInHierarchy());
    EXPECT_EQ(Screen().movesText->text, "Moves 0");
}

TEST_F(MoveCounter, RedoIsRefusedWhileTheWormMoves) {
    Play(5);
    Step();
    Step();
    Undo();
    WormController* worm = app.scene.worm;
    worm->CanMove = false; // as during a step or a fall
    Screen().OnRedo();
    EXPECT_EQ(Screen().movesText->text, "Moves 1");
    worm->CanMove = true;
    Redo();
    EXPECT_EQ(Screen().movesText->text, "Moves 2");
}

} // namespace
