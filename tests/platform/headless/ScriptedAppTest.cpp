#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/Blocks.h"
#include "board/LevelData.h"
#include "board/RawBlockManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "platform/headless/AppRun.h"
#include "platform/store/AssetDir.h"
#include "progress/PlayerData.h"
#include "ui/Gameplay.h"
#include "ui/GameplayButton.h"
#include "ui/Home.h"
#include "ui/LevelList.h"
#include "ui/UIManager.h"
#include "worm/WormController.h"
#include "platform/store/LevelFiles.h"

namespace {

using sawdust::ScriptedApp;

LevelLists Pack() {
    LevelLists pack = LoadLevelLists(platform::AssetDir() + "/levels");
    EXPECT_EQ(pack.error, "");
    return pack;
}

// A player who has been through the tutorial once.
engine::MemoryPreferenceStore ReturningPlayer() {
    engine::MemoryPreferenceStore store;
    store.SetInt(PrefKey::FirstOpen, 1);
    return store;
}

int Play(ScriptedApp& app, const std::string& script, std::string& error) {
    const ParsedScript parsed = ParseScript(script);
    EXPECT_EQ(parsed.error, "") << script;
    return app.Run(parsed.steps, error);
}

// The level's cell as the list shows it now, or null when no pooled cell is bound to it.
const Menu_Item* CellOf(ScriptedApp& app, int32_t level) {
    const IScriptApp::ListProbe probe = app.Target().ProbeList(level);
    return probe.cell ? probe.cell->GetNode().GetComponentInParent<Menu_Item>() : nullptr;
}

bool Contains(const std::string& haystack, const std::string& needle) { return haystack.find(needle) != std::string::npos; }

// The whole way through, as a finger goes: a level picked from the list, won with the pad and
// with swipes, next, home, and the mark on the level won; then the game started again.
TEST(ScriptedApp, PlaysFromTheListToTheMarkAndComesBackThere) {
    LevelLists pack = Pack();
    engine::MemoryPreferenceStore store = ReturningPlayer();
    {
        ScriptedApp app(pack.normal, pack.hard, &store);
        ASSERT_EQ(app.StartError(), "");
        std::string error;
        // Level 2 is solved by U R R R; the list starts at level 0, so its cell is found by
        // dragging when it is not in view.
        ASSERT_EQ(Play(app, "tap list 2; tap pfb_Gameplay/btnUp; swipe right; tap pfb_Gameplay/btnRight; swipe right",
                       error),
                  0)
            << error;
        const std::string won = app.ResultJson();
        EXPECT_TRUE(Contains(won, "\"won\":true")) << won;
        EXPECT_TRUE(Contains(won, "\"screens\":[\"pfb_Result\"]")) << won;

        ASSERT_EQ(Play(app, "tap pfb_Result/btnNext", error), 0) << error;
        EXPECT_TRUE(Contains(app.ResultJson(), "\"lists\":{\"normal\":3,\"hard\":0}")) << app.ResultJson();
        EXPECT_TRUE(Contains(app.ResultJson(), "\"screens\":[\"pfb_Gameplay\"]")) << app.ResultJson();

        ASSERT_EQ(Play(app, "tap pfb_Gameplay/btnHome; wait 3", error), 0) << error;
        EXPECT_TRUE(Contains(app.ResultJson(), "\"screens\":[\"pfb_Home\"]")) << app.ResultJson();
        const Menu_Item* cell = CellOf(app, 2);
        ASSERT_NE(cell, nullptr);
        ASSERT_NE(cell->AppleObj, nullptr);
        EXPECT_TRUE(cell->AppleObj->ActiveInHierarchy());
        const Menu_Item* next = CellOf(app, 3);
        ASSERT_NE(next, nullptr);
        EXPECT_FALSE(next->AppleObj->ActiveInHierarchy());
    }
    // Started again on the same store: home, with the list at the level played last.
    ScriptedApp again(pack.normal, pack.hard, &store);
    std::string error;
    ASSERT_EQ(Play(again, "wait 2", error), 0) << error;
    EXPECT_TRUE(Contains(again.ResultJson(), "\"screens\":[\"pfb_Home\"],\"lists\":{\"normal\":3,\"hard\":0}"))
        << again.ResultJson();
    const IScriptApp::ListProbe probe = again.Target().ProbeList(3);
    ASSERT_NE(probe.cell, nullptr);
    const engine::UiSystem& ui = engine::UiSystem::Of(again.World());
    const engine::Vec2 cell = ui.ScreenPointOf(*probe.cell);
    const engine::Vec2 low = ui.ScreenPointOf(*probe.viewport, {0, 0}), high = ui.ScreenPointOf(*probe.viewport, {1, 1});
    EXPECT_TRUE(cell.y > low.y && cell.y < high.y) << "level 3's cell is not in the list's view";
    EXPECT_TRUE(CellOf(again, 2)->AppleObj->ActiveInHierarchy());
}

// Swipes go through the gameplay screen's own gates: one move per stroke, none from a stroke
// that starts on a control, none while the screen is not interactable.
TEST(ScriptedApp, SwipesMoveTheWormOnlyOnThePlayArea) {
    LevelLists pack = Pack();
    engine::MemoryPreferenceStore store = ReturningPlayer();
    ScriptedApp app(pack.normal, pack.hard, &store);
    std::string error;
    StartLevel(app.GetApp(), false);
    ASSERT_EQ(Play(app, "wait 0.5", error), 0) << error;
    const WormController* worm = app.GetApp().scene.worm;
    const GridPos start = worm->WP_Head->PosInMap;

    ASSERT_EQ(Play(app, "swipe right", error), 0) << error;
    EXPECT_EQ(worm->WP_Head->PosInMap.x, start.x + 1); // one cell, however long the stroke

    // A stroke from the undo button is the button's, not a swipe, even when the button is
    // locked and does nothing with it.
    engine::UiSystem& ui = engine::UiSystem::Of(app.World());
    pfb_Gameplay* screen = app.GetApp().ui->pfb_Gameplay;
    const engine::Vec2 from = ui.ScreenPointOf(*screen->Control("btnUndo")->GetComponent<engine::RectTransform>());
    screen->btnUndo->interactable = false;
    engine::Input& input = app.World().GetInput();
    const GridPos before = worm->WP_Head->PosInMap;
    for (int i = 0; i <= 6; ++i) {
        input.SetPointer(from + engine::Vec2{60.0f * static_cast<float>(i), 0.0f}, i < 6);
        app.World().Tick(ScriptedApp::kFrame);
    }
    app.Advance(1.0);
    EXPECT_EQ(worm->WP_Head->PosInMap, before) << "the stroke from undo moved the worm";

    screen->SetInteractable(false);
    const GridPos locked = worm->WP_Head->PosInMap;
    ASSERT_EQ(Play(app, "swipe left", error), 0) << error;
    EXPECT_EQ(worm->WP_Head->PosInMap, locked);
}

// The hint button as a finger finds it, on a shipped level: the last hint tints the cells its
// file's mask says must go, and a press with none left leads to the shop.
TEST(ScriptedApp, TheLastHintTintsTheShippedMaskAndTheNextPressOpensTheShop) {
    LevelLists pack = Pack();
    ASSERT_GT(pack.normal.size(), 44u);
    engine::MemoryPreferenceStore store = ReturningPlayer();
    store.SetInt(PrefKey::HintCount, 1);
    ScriptedApp app(pack.normal, pack.hard, &store);
    std::string error;
    ASSERT_EQ(Play(app, "wait 2; tap list 44; wait 4; tap pfb_Gameplay/btnHint", error), 0) << error;
    EXPECT_EQ(store.GetInt(PrefKey::HintCount, -1), 0);
    const std::vector<bool>& mask = pack.normal[44].HintMask;
    const std::vector<RawBlock*>& cells = app.GetApp().scene.wood->ListRaw;
    ASSERT_EQ(cells.size(), mask.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i]->fillRenderer->color == RawBlock::kHintTint, !mask[i]) << "cell " << i;
    }

    ASSERT_EQ(Play(app, "tap pfb_Gameplay/btnHint; wait 1", error), 0) << error;
    EXPECT_TRUE(Contains(app.ResultJson(), "pfb_Shop")) << app.ResultJson();
    EXPECT_EQ(store.GetInt(PrefKey::HintCount, -1), 0);
}

TEST(ScriptedApp, AScriptThatCannotBeDoneSaysWhichStepAndWhy) {
    LevelLists pack = Pack();
    engine::MemoryPreferenceStore store = ReturningPlayer();
    ScriptedApp app(pack.normal, pack.hard, &store);
    struct Case {
        const char* script;
        int code;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"wait 1; tap pfb_Home/btnNope", 2, "step 2 'tap pfb_Home/btnNope': pfb_Home has no control 'btnNope' (it has "},
        {"tap pfb_Away/btnSettings", 2, "step 1 'tap pfb_Away/btnSettings': there is no screen 'pfb_Away'"},
        {"tap list 999", 2, "step 1 'tap list 999': the list shown has levels 0 to "},
        // The result screen's next button is not up on the home screen.
        {"tap pfb_Result/btnNext", 1, "step 1 'tap pfb_Result/btnNext': gave up after 60 s waiting for the control"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(Play(app, c.script, error), c.code) << c.script;
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.script << "\n  gave: " << error;
    }
}

} // namespace

namespace {
// The tutorial played with an arrow key between its steps, on a fresh data folder, then home:
// the key used to win level 0 under step 3, step 5's new level called the win off with every
// gameplay button still locked, and the home tap waited out its 60 s.
TEST(ScriptedApp, TheTutorialWithAnArrowKeyBetweenItsStepsEndsWithTheButtonsFree) {
    LevelLists pack = Pack();
    engine::MemoryPreferenceStore store;
    ScriptedApp app(pack.normal, pack.hard, &store);
    ASSERT_EQ(app.StartError(), "");
    std::string error;
    EXPECT_EQ(Play(app,
                   "tap pfb_TutorialPanel/button1; tap pfb_TutorialPanel/button2; wait 0.5; tap pfb_TutorialPanel/button3; "
                   "wait 0.5; key Right; wait 0.3; tap pfb_TutorialPanel/button4; tap pfb_TutorialPanel/button5; wait 5; "
                   "tap pfb_Gameplay/btnHome; wait 1",
                   error),
              0)
        << error;
    EXPECT_TRUE(app.GetApp().ui->isHome);
    EXPECT_TRUE(app.GetApp().ui->pfb_Home->IsVisible());
}
} // namespace

namespace {
// Escape as a script presses it: home from a level, the quit question at home (asked again
// by an Escape right after its Cancel), and Quit ends the run.
TEST(ScriptedApp, EscapeGoesHomeAsksBeforeQuittingAndQuitEndsTheRun) {
    LevelLists pack = Pack();
    engine::MemoryPreferenceStore store = ReturningPlayer();
    ScriptedApp app(pack.normal, pack.hard, &store);
    ASSERT_EQ(app.StartError(), "");
    std::string error;
    ASSERT_EQ(Play(app, "wait 2; tap list 0; wait 4; key Escape; wait 2; key Escape", error), 0) << error;
    EXPECT_TRUE(app.GetApp().ui->isHome);
    EXPECT_TRUE(Contains(app.ResultJson(), "\"pfb_Confirm\"")) << app.ResultJson();
    EXPECT_FALSE(app.World().QuitRequested());
    EXPECT_EQ(Play(app, "tap pfb_Confirm/btnNo; key Escape; tap pfb_Confirm/btnYes", error), 0) << error;
    EXPECT_TRUE(app.World().QuitRequested());
}
} // namespace

namespace {

// The script takes a level up again as a finger would: the JSON says Continue is offered
// until it is tapped, and the board after it is the one left behind.
TEST(ScriptedApp, ALevelLeftMidPlayIsOfferedAndContinuedByScript) {
    LevelLists pack = Pack();
    engine::MemoryPreferenceStore store = ReturningPlayer();
    std::string left;
    {
        ScriptedApp app(pack.normal, pack.hard, &store);
        std::string error;
        ASSERT_EQ(Play(app, "tap list 2; wait 4; tap pfb_Gameplay/btnUp; wait 1; tap pfb_Gameplay/btnRight; wait 1", error), 0)
            << error;
        left = app.ResultJson();
        EXPECT_FALSE(Contains(left, "\"continue\"")) << left;
    }
    ScriptedApp app(pack.normal, pack.hard, &store);
    std::string error;
    ASSERT_EQ(Play(app, "tap list 2; wait 4", error), 0) << error;
    const std::string offered = app.ResultJson();
    EXPECT_TRUE(Contains(offered, "\"continue\":true")) << offered;
    EXPECT_TRUE(Contains(offered, "\"moves\":0")) << offered;
    ASSERT_EQ(Play(app, "tap pfb_Gameplay/btnContinue; wait 1", error), 0) << error;
    const std::string continued = app.ResultJson();
    EXPECT_FALSE(Contains(continued, "\"continue\"")) << continued;
    auto board = [](const std::string& json) { return json.substr(json.find("\"worm\""), json.find("\"redo\"") - json.find("\"worm\"")); };
    EXPECT_EQ(board(continued), board(left));
    EXPECT_TRUE(Contains(continued, "\"moves\":2")) << continued;
}

} // namespace
