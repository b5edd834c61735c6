// The level editor: its edits and their history, the proof after each edit, and a proven level
// tested on the gameplay screen, kept in My levels and shared as its code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppFixture.h"
#include "board/LevelCode.h"
#include "board/LevelProof.h"
#include "engine/ui/Text.h"
#include "progress/MyLevels.h"
#include "services/LevelShare.h"
#include "ui/ButtonEffect.h"
#include "ui/Editor.h"
#include "ui/Gameplay.h"
#include "ui/Home.h"
#include "ui/NamePad.h"
#include "ui/Result.h"
#include "worm/WormController.h"

namespace {

using sawdust::rules::CellBit;

std::vector<GridPos> Blueprint(const EditorModel& m) { return m.Draft().Level().ListPosBluePrintBlock; }

TEST(EditorModel, AStrokePaintsWhatItsFirstCellWasNotAndIsOneEdit) {
    EditorModel m;
    ASSERT_EQ(m.Draft().width, 4);
    ASSERT_EQ(m.Draft().height, 4);
    EXPECT_EQ(m.Draft().blueprint, 0u) << "a new board is all wood, nothing kept";

    // A drag over three cells marks all three; passing back over one leaves it marked.
    m.BeginStroke(1, 1);
    m.PaintStroke(2, 1);
    m.PaintStroke(2, 2);
    m.PaintStroke(2, 1);
    m.PaintStroke(9, 9); // off the board: nothing
    m.EndStroke();
    EXPECT_EQ(Blueprint(m), (std::vector<GridPos>{{1, 1}, {2, 1}, {2, 2}}));
    // A stroke that starts on a marked cell clears.
    m.BeginStroke(2, 1);
    m.PaintStroke(3, 1); // not marked: stays clear
    m.EndStroke();
    EXPECT_EQ(Blueprint(m), (std::vector<GridPos>{{1, 1}, {2, 2}}));

    ASSERT_TRUE(m.Undo());
    EXPECT_EQ(Blueprint(m), (std::vector<GridPos>{{1, 1}, {2, 1}, {2, 2}}));
    ASSERT_TRUE(m.Undo());
    EXPECT_EQ(Blueprint(m), std::vector<GridPos>{});
    EXPECT_FALSE(m.Undo());
    ASSERT_TRUE(m.Redo());
    EXPECT_EQ(Blueprint(m), (std::vector<GridPos>{{1, 1}, {2, 1}, {2, 2}}));
    // A new edit forgets what could be redone.
    m.Toggle(4, 4);
    EXPECT_FALSE(m.CanRedo());
    // A stroke that changes nothing is no edit.
    const bool before = m.CanUndo();
    m.BeginStroke(0, 0);
    m.EndStroke();
    EXPECT_EQ(m.CanUndo(), before);
}

TEST(EditorModel, ResizingKeepsTheBoardOneToEightAndDropsCellsThatFallOff) {
    EditorModel m;
    m.Toggle(4, 4);
    m.Toggle(1, 1);
    EXPECT_TRUE(m.Resize(-1, 0));
    EXPECT_EQ(Blueprint(m), (std::vector<GridPos>{{1, 1}}));
    EXPECT_TRUE(m.Resize(1, 0));
    EXPECT_EQ(Blueprint(m), (std::vector<GridPos>{{1, 1}})) << "a dropped cell does not come back by growing";
    ASSERT_TRUE(m.Undo());
    ASSERT_TRUE(m.Undo());
    EXPECT_EQ(Blueprint(m), (std::vector<GridPos>{{1, 1}, {4, 4}})) << "undo brings it back";
    for (int i = 0; i < 10; ++i) m.Resize(1, 1);
    EXPECT_EQ(m.Draft().width, 8);
    EXPECT_EQ(m.Draft().height, 8);
    EXPECT_FALSE(m.Resize(1, 0));
    for (int i = 0; i < 10; ++i) m.Resize(-1, -1);
    EXPECT_EQ(m.Draft().width, 1);
    EXPECT_EQ(m.Draft().height, 1);
    EXPECT_FALSE(m.Resize(0, -1));
}

TEST(LevelProof, ANewLevelCancelsTheSearchUnderWayAndEachVerdictHasItsWords) {
    auto board = [](int w, int h, std::vector<GridPos> cells) {
        LevelData d;
        d.Width = w;
        d.Height = h;
        d.ListPosBluePrintBlock = std::move(cells);
        return d;
    };
    sawdust::LevelProof proof;
    EXPECT_EQ(proof.GetStatus(), sawdust::LevelProof::Status::Idle);
    // An 8 x 8 level is asked first and replaced before its proof could finish.
    proof.Prove(board(8, 8, {{1, 1}, {8, 1}}));
    proof.Prove(board(2, 1, {{2, 1}}));
    EXPECT_EQ(proof.GetStatus(), sawdust::LevelProof::Status::Thinking);
    EXPECT_EQ(proof.Words(), "Still thinking...");
    while (!proof.Step()) {
    }
    EXPECT_EQ(proof.Solution(), "R") << "the verdict is the newer level's";
    EXPECT_FALSE(proof.Step()) << "a verdict comes in once";

    // A level larger than one slice: it is thought about over several frames and ends with the
    // answer of the whole search.
    const LevelData wide = board(4, 4, {});
    proof.Prove(wide);
    int slices = 1;
    while (!proof.StepStates(500)) {
        EXPECT_EQ(proof.Words(), "Still thinking...");
        ++slices;
    }
    EXPECT_GT(slices, 1);
    const sawdust::solver::SolveResult whole = sawdust::solver::Solve(sawdust::solver::Model(sawdust::SolverLevel(wide)));
    ASSERT_TRUE(whole.solved);
    EXPECT_EQ(proof.Solution(), whole.solution);
    EXPECT_EQ(proof.Words(), "Solvable in " + std::to_string(whole.solution.size()) + " moves");

    sawdust::solver::SolveLimits tight;
    tight.maxStates = 50;
    struct Case {
        LevelData level;
        sawdust::solver::SolveLimits limits;
        const char* words;
    };
    const Case cases[] = {
        {board(2, 1, {{2, 1}}), {}, "Solvable in 1 move"},
        {board(3, 2, {{3, 1}, {3, 2}}), {}, "Solvable in 4 moves"},
        {board(2, 1, {{1, 1}, {2, 1}}), {}, "Not solvable"},
        {board(3, 2, {{1, 1}, {3, 1}, {2, 2}}), {}, "Not solvable: the blueprint cannot stand"},
        {board(5, 5, {{1, 5}}), tight, "Too deep to prove"},
    };
    for (const Case& c : cases) {
        sawdust::LevelProof p(c.limits);
        p.Prove(c.level);
        while (!p.Step()) {
        }
        EXPECT_EQ(p.Words(), c.words);
    }
}

class Editor : public apptest::AppTest {
protected:
    void Open() {
        prefs.SetInt(PrefKey::FirstOpen, 1);
        Build();
        ASSERT_EQ(app.error, "");
        Run(2.0);
        Tap(app.ui->pfb_Home->btnEditor ? &app.ui->pfb_Home->btnEditor->GetNode() : nullptr);
        Run(0.5);
        editor = app.ui->pfb_Editor;
        ASSERT_TRUE(editor && editor->IsVisible());
    }
    // A finger on the middle of cell (x, y) of the board as it is drawn now.
    void TapCell(int x, int y) {
        const EditorDraft& d = editor->Model().Draft();
        const auto* rect = editor->board->GetRectTransform();
        const engine::Rect r = rect->GetRect();
        const float pitch = std::min(r.w / static_cast<float>(d.width), r.h / static_cast<float>(d.height));
        const float left = 0.5f * (r.w - pitch * static_cast<float>(d.width));
        const float bottom = 0.5f * (r.h - pitch * static_cast<float>(d.height));
        const engine::Vec2 at = engine::UiSystem::Of(*world).ScreenPointOf(
            *rect, {(left + (static_cast<float>(x) - 0.5f) * pitch) / r.w, (bottom + (static_cast<float>(y) - 0.5f) * pitch) / r.h});
        for (bool pressed : {true, true, false}) {
            world->GetInput().SetPointer(at, pressed);
            world->Tick(1.0f / 60.0f);
        }
    }
    void Button(ButtonEffect* b) { Tap(b ? &b->GetNode() : nullptr); }
    void Size(int w, int h) {
        for (int i = 0; i < 8 && editor->Model().Draft().width > w; ++i) Button(editor->btnWidthLess);
        for (int i = 0; i < 8 && editor->Model().Draft().width < w; ++i) Button(editor->btnWidthMore);
        for (int i = 0; i < 8 && editor->Model().Draft().height > h; ++i) Button(editor->btnHeightLess);
        for (int i = 0; i < 8 && editor->Model().Draft().height < h; ++i) Button(editor->btnHeightMore);
        ASSERT_EQ(editor->Model().Draft().width, w);
        ASSERT_EQ(editor->Model().Draft().height, h);
    }
    // Until the proof is in, a frame at a time.
    std::string Verdict() {
        for (int i = 0; i < 600 && editor->Proof().GetStatus() == sawdust::LevelProof::Status::Thinking; ++i) Run(1.0 / 60.0);
        return editor->verdict->text;
    }
    pfb_Editor* editor = nullptr;
};

TEST_F(Editor, TapsAndStepsDrawTheLevelAndTheVerdictFollowsEveryEditAndItsUndo) {
    Open();
    Size(3, 2);
    EXPECT_EQ(editor->widthText->text, "3 wide");
    EXPECT_EQ(editor->heightText->text, "2 high");
    TapCell(3, 1);
    TapCell(3, 2);
    EXPECT_EQ(Blueprint(editor->Model()), (std::vector<GridPos>{{3, 1}, {3, 2}}));
    EXPECT_EQ(Verdict(), "Solvable in 4 moves");
    for (ButtonEffect* b : {editor->btnTest, editor->btnSave, editor->btnShare}) EXPECT_TRUE(b->interactable);

    TapCell(3, 2);
    TapCell(1, 1);
    TapCell(2, 2);
    // (2, 2) touches neither (1, 1) nor (3, 1): it would hang, and no worm can hold it as the wood matches.
    EXPECT_EQ(Verdict(), "Not solvable: the blueprint cannot stand");
    for (ButtonEffect* b : {editor->btnTest, editor->btnSave, editor->btnShare}) EXPECT_FALSE(b->interactable);
    Button(editor->btnUndo);
    Button(editor->btnUndo);
    Button(editor->btnUndo);
    EXPECT_EQ(Verdict(), "Solvable in 4 moves");
    Button(editor->btnRedo);
    EXPECT_EQ(Blueprint(editor->Model()), (std::vector<GridPos>{{3, 1}}));
    EXPECT_TRUE(editor->btnRedo->interactable);
    Button(editor->btnUndo);

    // Keys: arrows move the cursor from (1, 1), Enter toggles, Ctrl+Z undoes, letters name it.
    Press(engine::Key::Right); // shows the cursor at (1, 1) and moves it to (2, 1)
    Press(engine::Key::Enter);
    EXPECT_EQ(Blueprint(editor->Model()), (std::vector<GridPos>{{2, 1}, {3, 1}, {3, 2}}));
    world->GetInput().SetKey(engine::Key::Ctrl, true);
    Press(engine::Key::Z);
    world->GetInput().SetKey(engine::Key::Ctrl, false);
    EXPECT_EQ(Blueprint(editor->Model()), (std::vector<GridPos>{{3, 1}, {3, 2}}));
    for (engine::Key k : {engine::Key::P, engine::Key::O, engine::Key::S, engine::Key::T}) Press(k);
    EXPECT_EQ(editor->Model().Draft().name, "Post");
    EXPECT_EQ(editor->nameText->text, "Post");

    // Back (or Escape) goes home; the editor keeps its draft for next time.
    Press(engine::Key::Escape);
    Run(0.5);
    EXPECT_FALSE(editor->IsVisible());
    EXPECT_TRUE(app.ui->pfb_Home->IsVisible());
    Button(app.ui->pfb_Home->btnEditor);
    Run(0.5);
    EXPECT_TRUE(editor->IsVisible());
    EXPECT_EQ(editor->Model().Draft().name, "Post");
}

TEST_F(Editor, AProvenLevelIsTestedOnTheGameplayScreenKeptInMyLevelsAndShared) {
    Open();
    Size(2, 1);
    TapCell(2, 1);
    ASSERT_EQ(Verdict(), "Solvable in 1 move");
    const std::string apples = prefs.GetString(PrefKey::Apple);

    Button(editor->btnTest);
    Run(1.5);
    ASSERT_TRUE(app.ui->pfb_Gameplay->IsVisible());
    ASSERT_TRUE(app.scene.game->ownLevel);
    EXPECT_EQ(app.scene.game->CurrentLevelConfig->LevelData.ListPosBluePrintBlock, (std::vector<GridPos>{{2, 1}}));
    EXPECT_EQ(app.scene.game->CurrentLevelConfig->SolutionLength, 1);
    EXPECT_EQ(app.ui->pfb_Gameplay->levelText->text, "Your level") << "no number of the pack's";
    Run(3.0); // the worm is carried in
    Press(engine::Key::Right);
    Run(6.0);
    ASSERT_TRUE(app.ui->pfb_Result->IsVisible()) << "the win shows the result";
    EXPECT_EQ(app.ui->pfb_Result->levelText->text, "Your level");
    Button(app.ui->pfb_Result->btnNext);
    Run(1.5);
    EXPECT_TRUE(editor->IsVisible()) << "Next goes back to the editor";
    EXPECT_FALSE(app.ui->pfb_Gameplay->IsVisible());
    EXPECT_EQ(prefs.GetString(PrefKey::Apple), apples) << "a test play marks nothing of the pack";
    EXPECT_EQ(prefs.GetInt(PrefKey::CurrentLevel), 0);

    Button(editor->btnSave);
    const MyLevels kept(prefs);
    ASSERT_EQ(kept.Codes().size(), 1u);
    const LevelLoad back = sawdust::ReadLevelCode(kept.Codes()[0]);
    ASSERT_TRUE(back) << back.error;
    EXPECT_EQ(back.level->LevelData.ListPosBluePrintBlock, (std::vector<GridPos>{{2, 1}}));
    EXPECT_EQ(editor->notice->text, "Kept in My levels");
    Button(editor->btnSave);
    EXPECT_EQ(MyLevels(prefs).Codes().size(), 1u) << "the same level is kept once";

    Button(editor->btnShare);
    EXPECT_EQ(LevelShare::LastShared(), kept.Codes()[0]);
    EXPECT_EQ(editor->notice->text, "Code: " + kept.Codes()[0]);
}

TEST_F(Editor, TheLetterPadNamesTheLevelWithoutAKeyboardAndBlocksTheBoard) {
    Open();
    pfb_NamePad* pad = app.ui->pfb_NamePad;
    ASSERT_TRUE(pad);
    EXPECT_FALSE(pad->IsVisible());
    Button(editor->btnName);
    ASSERT_TRUE(pad->IsOpen());
    ASSERT_TRUE(pad->IsVisible());
    auto key = [&](const char* field) { Tap(pad->Control(std::string("key") + field)); };

    // A name starts with a capital; a space is never first nor doubled; digits and '-' as they are.
    for (const char* k : {"Space", "P", "O", "Space", "Space", "S", "T", "Dash", "4"}) key(k);
    EXPECT_EQ(editor->Model().Draft().name, "Po st-4");
    EXPECT_EQ(editor->nameText->text, "Po st-4") << "the name shows at once";
    EXPECT_EQ(pad->nameText->text, "Po st-4_");
    key("Delete");
    key("Delete");
    EXPECT_EQ(editor->Model().Draft().name, "Po st");

    // Each key is an edit: undo takes back the last one.
    key("Done");
    EXPECT_FALSE(pad->IsVisible());
    EXPECT_EQ(editor->nameText->text, "Po st");
    Button(editor->btnUndo);
    EXPECT_EQ(editor->Model().Draft().name, "Po st-");
    Button(editor->btnRedo);
    EXPECT_EQ(editor->Model().Draft().name, "Po st");

    // The longest name a level code carries, and no more; Delete on an empty name does nothing.
    Button(editor->btnName);
    for (int i = 0; i < 5; ++i) key("Delete");
    EXPECT_EQ(editor->Model().Draft().name, "");
    key("Delete");
    EXPECT_EQ(editor->Model().Draft().name, "");
    for (size_t i = 0; i < sawdust::kLevelNameMax + 3; ++i) key("A");
    const std::string full = editor->Model().Draft().name;
    EXPECT_EQ(full, "A" + std::string(sawdust::kLevelNameMax - 1, 'a'));
    EXPECT_EQ(sawdust::CheckLevelName(full), "");
    // The pad covers the board: a tap where a cell is drawn marks nothing.
    TapCell(1, 1);
    EXPECT_EQ(editor->Model().Draft().blueprint, 0u);
    EXPECT_TRUE(pad->IsOpen());
    // Escape closes the pad, not the editor.
    Press(engine::Key::Escape);
    Run(0.3);
    EXPECT_FALSE(pad->IsVisible());
    EXPECT_TRUE(editor->IsVisible());
}

} // namespace
