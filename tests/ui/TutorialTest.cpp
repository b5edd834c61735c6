#include <cmath>
#include <string>
#include <vector>

#include "engine/Render.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/PlayRoom.h"
#include "engine/ui/UiSystem.h"
#include "flow/Facade.h"
#include "services/AdMediationManager.h"
#include "platform/headless/AppRun.h"
#include "platform/store/AssetDir.h"
#include "progress/PlayerData.h"
#include "engine/ui/Text.h"
#include "ui/PlayRoom.h"
#include "ui/AppFixture.h"
#include "ui/ButtonEffect.h"
#include "ui/Gameplay.h"
#include "ui/GameplayButton.h"
#include "ui/Home.h"
#include "ui/LevelList.h"
#include "ui/Loading.h"
#include "ui/Result.h"
#include "ui/Script.h"
#include "ui/Tutorial.h"
#include "worm/UndoManager.h"
#include "worm/WormController.h"
#include "platform/store/LevelFiles.h"
#include "platform/files/RegularFile.h"

using namespace apptest;

namespace {

// A plank of `width` cells of which the last stays: two steps right eat two cells and leave
// the level unwon, as the walk through the controls needs.
std::vector<LevelConfig> Planks(int n, int width) {
    std::vector<LevelConfig> out = Levels(n, false);
    for (LevelConfig& c : out) {
        c.LevelData.Width = width;
        c.LevelData.ListPosBluePrintBlock = {{width, 1}};
    }
    return out;
}

// Which of tutorial1 ... tutorial6 are up ("1", "26", ...) and "s" for the skip control.
std::string Panels(const pfb_TutorialPanel& t) {
    std::string out;
    for (int i = 0; i < 6; ++i) {
        if (t.tutorial[i]->ActiveSelf()) out += static_cast<char>('1' + i);
    }
    return out + (t.skipButton->ActiveSelf() ? "s" : "");
}

class Tutorial : public AppTest {
protected:
    // A first run on levels the tutorial can walk through.
    void BuildFirstRun(int width = 5) {
        world->SetPrefs(&prefs);
        engine::UiSystem::Of(*world).SetScreenSize(1080, 1920);
        app = BuildApp(*world, Planks(10, width), Levels(2, true), {std::string(SAWDUST_ASSET_DIR) + "/screens", std::nullopt, platform::RegularFileReader()});
        ASSERT_EQ(app.error, "");
        tutorial = app.ui->pfb_TutorialPanel;
        Run(0.5);
    }
    void TapStep(int step) { Tap(&tutorial->button[step - 1]->GetNode()); }
    // Steps `first` to `last` tapped in turn, each given the half second its panel takes.
    void TapSteps(int first, int last) {
        for (int step = first; step <= last; ++step) {
            TapStep(step);
            Run(0.5);
        }
    }
    // The app built again as at a launch: on the same store (the player's next run) or on a
    // new one (another player's first run).
    static constexpr bool kSameStore = false, kNewStore = true;
    void Rebuild(bool newStore) {
        Relaunch();
        if (newStore) prefs = engine::MemoryPreferenceStore();
        BuildFirstRun();
    }
    size_t History() const { return UndoManager::Instance()->movementDatas.size(); }
    int32_t StoredFirstOpen() const { return prefs.GetInt(PrefKey::FirstOpen, 0); }

    // Step 1 tapped and its 4 s gone: step 2 is up on the level.
    void ToStep2() {
        TapStep(1);
        Run(pfb_TutorialPanel::kStep2Delay);
        ASSERT_EQ(Panels(*tutorial), "2s");
    }

    pfb_TutorialPanel* tutorial = nullptr;
};

TEST_F(Tutorial, AFirstRunGoesThroughEveryStepToTheClosingPanelAndTheNextRunHasNone) {
    BuildFirstRun();
    UIManager& ui = *app.ui;
    EXPECT_EQ(Panels(*tutorial), "1");

    // Step 1: the home screen locks and the planks close; half a second later the first
    // normal level is on the gameplay screen, with an interstitial asked for on the way.
    TapStep(1);
    EXPECT_FALSE(ui.pfb_Home->IsInteractable());
    EXPECT_TRUE(ui.pfb_Loading->IsVisible());
    Run(0.49);
    EXPECT_EQ(Services::StandInLog().Count("ShowInter"), 0);
    Run(0.02);
    EXPECT_EQ(Services::StandInLog().Count("ShowInter"), 1);
    EXPECT_FALSE(ui.isHome);
    EXPECT_FALSE(ui.pfb_Home->IsVisible());
    EXPECT_TRUE(ui.pfb_Gameplay->IsVisible());
    EXPECT_TRUE(ui.pfb_Gameplay->IsInteractable());
    EXPECT_EQ(app.scene.game->CurrentLevelConfig->LevelData.Level, 0);
    EXPECT_FALSE(app.scene.game->hard);
    // The welcome stays until 4 s after the tap, when the worm is in and takes commands.
    Run(3.45);
    EXPECT_EQ(Panels(*tutorial), "1");
    Run(0.05);
    EXPECT_EQ(Panels(*tutorial), "2s");
    EXPECT_TRUE(WormController::Instance()->CanMove);

    // Steps 2 and 3 are real steps right, 4 the gameplay screen's own undo, 5 a new level.
    TapStep(2);
    EXPECT_EQ(Panels(*tutorial), "3s");
    EXPECT_EQ(History(), 1u);
    Run(0.5);
    TapStep(3);
    EXPECT_EQ(Panels(*tutorial), "4s");
    EXPECT_EQ(History(), 2u);
    Run(0.5);
    TapStep(4);
    EXPECT_EQ(Panels(*tutorial), "5s");
    EXPECT_EQ(History(), 1u);
    EXPECT_TRUE(ui.pfb_Gameplay->beingUndo);
    Run(0.15);
    EXPECT_FALSE(ui.pfb_Gameplay->beingUndo);
    EXPECT_EQ(StoredFirstOpen(), 0);

    TapStep(5);
    EXPECT_EQ(Panels(*tutorial), "");
    EXPECT_EQ(History(), 0u);
    EXPECT_EQ(StoredFirstOpen(), 1);
    Run(2.9);
    EXPECT_EQ(Panels(*tutorial), "");
    Run(0.15);
    EXPECT_EQ(Panels(*tutorial), "6");
    EXPECT_FALSE(app.scene.game->win);

    // Started again on the same store: home alone.
    Rebuild(kSameStore);
    EXPECT_EQ(Panels(*app.ui->pfb_TutorialPanel), "");
    EXPECT_TRUE(app.ui->pfb_Home->IsVisible());
}

TEST_F(Tutorial, SkipIsOfferedFromStepTwoUntilStepFiveIsTappedAndEndsTheTutorial) {
    // Where the skip control stands at each point of the walk.
    BuildFirstRun();
    EXPECT_EQ(Panels(*tutorial), "1");
    TapStep(1);
    Run(3.9);
    EXPECT_EQ(Panels(*tutorial), "1");
    Run(0.2);
    for (int step = 2; step <= 5; ++step) {
        EXPECT_EQ(Panels(*tutorial), std::to_string(step) + "s");
        TapStep(step);
        Run(0.5);
    }
    EXPECT_EQ(Panels(*tutorial), "");

    // Skipped at each step it is offered: the closing panel at once, the tutorial done.
    for (int at = 2; at <= 5; ++at) {
        SCOPED_TRACE(at);
        Rebuild(kNewStore);
        ToStep2();
        TapSteps(2, at - 1);
        Tap(&tutorial->btnSkip->GetNode());
        EXPECT_EQ(Panels(*tutorial), "6");
        EXPECT_EQ(StoredFirstOpen(), 1);
        // The skip tap went to the skip control alone, not to the pad below it.
        EXPECT_EQ(History(), static_cast<size_t>(at == 5 ? 1 : at - 2));
    }
}

TEST_F(Tutorial, StepFourUndoesNothingWhileTheWormMovesOrAnUndoIsUnderWay) {
    struct Case {
        const char* name;
        bool gameplayUndoFirst; // else the worm is still on its step
    };
    for (const Case& c : {Case{"worm moving", false}, Case{"gameplay undo just made", true}}) {
        SCOPED_TRACE(c.name);
        Rebuild(kNewStore);
        ToStep2();
        TapStep(2);
        Run(0.5);
        if (c.gameplayUndoFirst) {
            TapStep(3);
            Run(0.5);
            app.ui->pfb_Gameplay->OnUndo();
            ASSERT_TRUE(app.ui->pfb_Gameplay->beingUndo);
            ASSERT_EQ(History(), 1u);
            // Tapped within the gameplay undo's 0.1 s.
            tutorial->OnStep4();
            EXPECT_EQ(History(), 1u);
        } else {
            // Step 3's move takes its tap's last frame; step 4 lands while the worm still goes.
            tutorial->OnStep3();
            ASSERT_FALSE(WormController::Instance()->CanMove);
            tutorial->OnStep4();
            EXPECT_EQ(History(), 2u);
            EXPECT_FALSE(app.ui->pfb_Gameplay->beingUndo);
        }
        EXPECT_EQ(Panels(*tutorial), "5s");
    }
}

// During a step only the step's own button acts: keys and Escape leave the worm on the
// guided path (an arrow key used to take it off, and step 3's "Again!" then told of a bite
// that never happened).
TEST_F(Tutorial, KeysAndEscapeDoNothingDuringAStep) {
    BuildFirstRun();
    ToStep2();
    for (int step : {2, 3, 4, 5}) {
        SCOPED_TRACE(step);
        const size_t before = History();
        for (engine::Key k : {engine::Key::Right, engine::Key::D, engine::Key::Down, engine::Key::Space, engine::Key::Z,
                              engine::Key::R, engine::Key::H, engine::Key::Escape}) {
            Press(k);
            Run(0.3);
        }
        EXPECT_EQ(History(), before);
        EXPECT_FALSE(app.ui->isHome);
        EXPECT_FALSE(world->QuitRequested());
        EXPECT_EQ(Panels(*tutorial), std::to_string(step) + "s");
        if (step < 5) TapSteps(step, step);
    }
    // Once the walk is over the keys are the player's again.
    TapSteps(5, 5);
    Run(3.0);
    EXPECT_EQ(Panels(*tutorial), "6");
    Press(engine::Key::Right);
    Run(0.5);
    EXPECT_EQ(History(), 1u);
}

TEST_F(Tutorial, AWinDuringTheTutorialHidesEveryPanelAndLeavesItToBeDoneAgain) {
    // On a plank of two, the first step right wins.
    BuildFirstRun(2);
    ToStep2();
    TapStep(2);
    Run(0.3);
    ASSERT_TRUE(app.scene.game->win);
    Run(4.0);
    EXPECT_TRUE(app.ui->pfb_Result->IsVisible());
    EXPECT_EQ(Panels(*tutorial), "");
    EXPECT_EQ(StoredFirstOpen(), 0);
}

TEST_F(Tutorial, NoPanelComesBackOverAScreenThePlayerHasMovedOnTo) {
    // Home from the level before step 2 is due: step 2 never shows over the home screen.
    BuildFirstRun();
    TapStep(1);
    Run(1.0);
    app.ui->pfb_Gameplay->OnHome();
    Run(5.0);
    EXPECT_EQ(Panels(*tutorial), "");
    EXPECT_TRUE(app.ui->pfb_Home->IsVisible());

    // Home within the 3 s before the closing panel: it stays away too.
    Rebuild(kNewStore);
    ToStep2();
    TapSteps(2, 5);
    app.ui->pfb_Gameplay->OnHome();
    Run(4.0);
    EXPECT_EQ(Panels(*tutorial), "");
    EXPECT_EQ(StoredFirstOpen(), 1);
}

TEST_F(Tutorial, PlayTappedTwiceEntersTheLevelOnce) {
    BuildFirstRun();
    TapStep(1);
    // Once the planks are open again the welcome's Play is in reach a second time.
    Run(2.0);
    TapStep(1);
    Run(2.0);
    EXPECT_EQ(Services::StandInLog().Count("ShowInter"), 1);
    EXPECT_EQ(Panels(*tutorial), "2s");
    // The level was built once, 0.5 s after the first tap, so the worm is in for step 2.
    EXPECT_TRUE(WormController::Instance()->CanMove);
    TapStep(2);
    EXPECT_EQ(History(), 1u);
}

// The welcome dims the list and takes its taps; its Skip closes it for good, and then the list
// is the player's.
TEST_F(Tutorial, TheWelcomeBlocksTheListUntilItsSkipClosesItForGood) {
    BuildFirstRun();
    Run(1.0);
    MenuZone* list = app.ui->pfb_Home->MenuZone;
    Menu_Item* cell = nullptr;
    for (Menu_HorItem* row : list->ListUIItems) {
        for (Menu_Item* c : {row->Menu_Item01, row->Menu_Item02}) {
            if (row->GetNode().ActiveSelf() && c->GetNode().ActiveSelf() && c->LevelData.Level == 1) cell = c;
        }
    }
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(tutorial->welcomeDim, nullptr);
    EXPECT_TRUE(tutorial->welcomeDim->ActiveInHierarchy());
    Tap(&cell->btnClick->GetNode());
    Run(1.0);
    EXPECT_EQ(Panels(*tutorial), "1");
    EXPECT_FALSE(app.ui->pfb_Gameplay->IsVisible());

    // Skip is a finger's size on a phone: 44 points at 390 x 844 is 122 design units.
    ASSERT_NE(tutorial->btnWelcomeSkip, nullptr);
    const engine::Vec2 skip = tutorial->btnWelcomeSkip->GetComponent<engine::RectTransform>()->Size();
    EXPECT_GE(std::fmin(skip.x, skip.y), 44.0f * 1080.0f / 390.0f);
    Tap(&tutorial->btnWelcomeSkip->GetNode());
    EXPECT_EQ(Panels(*tutorial), "");
    EXPECT_FALSE(tutorial->welcomeDim->ActiveInHierarchy());
    EXPECT_EQ(StoredFirstOpen(), 1);
    EXPECT_FALSE(app.ui->pfb_Gameplay->IsVisible()); // no walk through, no level

    Tap(&cell->btnClick->GetNode());
    Run(4.5);
    EXPECT_TRUE(app.ui->pfb_Gameplay->IsVisible());
    EXPECT_EQ(app.scene.game->CurrentLevelConfig->LevelData.Level, 1);
    EXPECT_EQ(Panels(*tutorial), "");

    Rebuild(kSameStore);
    EXPECT_EQ(Panels(*app.ui->pfb_TutorialPanel), "");
}

TEST_F(Tutorial, EachStepsButtonSitsOnTheControlItTeachesAtEveryWindowShape) {
    BuildFirstRun();
    const pfb_Gameplay& play = *app.ui->pfb_Gameplay;
    struct Target {
        int step;
        const engine::Node* control;
    };
    const std::vector<Target> targets = {{2, &play.btnRight->GetNode()},
                                         {3, &play.btnRight->GetNode()},
                                         {4, &play.btnUndo->GetNode()},
                                         {5, &play.btnReset->GetNode()}};
    for (const auto& shape : std::vector<std::pair<int, int>>{{1080, 1920}, {1080, 2340}, {720, 1280}, {1280, 720}, {800, 600}, {900, 500}}) {
        SCOPED_TRACE(std::to_string(shape.first) + "x" + std::to_string(shape.second));
        engine::UiSystem::Of(*world).SetScreenSize(shape.first, shape.second);
        for (const Target& t : targets) {
            SCOPED_TRACE(t.step);
            for (int i = 0; i < 6; ++i) tutorial->tutorial[i]->SetActive(i == t.step - 1);
            world->Tick(1.0f / 60.0f);
            const engine::UiSystem& ui = engine::UiSystem::Of(*world);
            const auto* mine = tutorial->button[t.step - 1]->GetComponent<engine::RectTransform>();
            const auto* theirs = t.control->GetComponent<engine::RectTransform>();
            const engine::Vec2 a = ui.ScreenPointOf(*mine, {0.5f, 0.5f});
            const engine::Vec2 b = ui.ScreenPointOf(*theirs, {0.5f, 0.5f});
            EXPECT_LT(engine::Distance(a, b), 2.0f);
            // As big as the control, so the whole of it answers.
            const engine::Vec2 mineSize = ui.ScreenPointOf(*mine, {1, 1}) - ui.ScreenPointOf(*mine, {0, 0});
            const engine::Vec2 theirSize = ui.ScreenPointOf(*theirs, {1, 1}) - ui.ScreenPointOf(*theirs, {0, 0});
            EXPECT_NEAR(mineSize.x, theirSize.x, 2.0f);
            EXPECT_NEAR(mineSize.y, theirSize.y, 2.0f);
        }
    }
}

TEST_F(Tutorial, ThePageFlipperIgnoresTapsMidFlipAndStartsOverAfterTheLastPage) {
    BuildFirstRun();
    TutorialGamePlay& book = *tutorial->tutorialGamePlay;
    ASSERT_EQ(book.paper.size(), 4u);
    for (const engine::Sprite* page : book.paper) ASSERT_NE(page, nullptr);
    EXPECT_EQ(book.image->sprite, book.paper[0]);
    engine::Node& next = book.next->GetNode();

    const int sounds = Services::StandInLog().Count("PlaySound");
    Tap(&next);
    EXPECT_EQ(book.count, 1);
    EXPECT_FALSE(book.canNext);
    EXPECT_EQ(Services::StandInLog().Count("PlaySound"), sounds + 1);
    Run(0.05);
    EXPECT_LT(book.image->color.a, 1.0f);
    Tap(&next); // mid-flip: ignored
    EXPECT_EQ(book.count, 1);
    EXPECT_EQ(Services::StandInLog().Count("PlaySound"), sounds + 1);
    Run(0.15);
    EXPECT_TRUE(book.canNext);
    EXPECT_EQ(book.image->sprite, book.paper[1]);
    EXPECT_FLOAT_EQ(book.image->color.a, 1.0f);

    for (int page = 2; page <= 3; ++page) {
        Tap(&next);
        Run(0.25);
        EXPECT_EQ(book.count, page);
        EXPECT_EQ(book.image->sprite, book.paper[static_cast<size_t>(page)]);
        EXPECT_EQ(book.caption->text, book.captions[static_cast<size_t>(page)]);
    }
    // The fourth tap closes the book on its first page and shows what follows it.
    Tap(&next);
    EXPECT_EQ(book.count, 0);
    EXPECT_TRUE(book.canNext);
    EXPECT_EQ(book.image->sprite, book.paper[0]);
    EXPECT_FALSE(book.GetNode().ActiveSelf());
    ASSERT_NE(book.tutorial2, nullptr);
    EXPECT_TRUE(book.tutorial2->ActiveSelf());
    EXPECT_EQ(Services::StandInLog().Count("PlaySound"), sounds + 3);
    // The welcome's Play is still there.
    EXPECT_TRUE(tutorial->button[0]->GetNode().ActiveInHierarchy());

    // Shown again, it starts from the first page.
    book.GetNode().SetActive(true);
    Tap(&next);
    Run(0.25);
    EXPECT_EQ(book.count, 1);
    EXPECT_EQ(book.image->sprite, book.paper[1]);
}

TEST_F(Tutorial, ThePointerLeavesATrailOnItsCanvasThatResetTrailClears) {
    BuildFirstRun();
    ToStep2();
    ArrowTutorial* arrow = tutorial->tutorial[1]->GetComponentInChildren<ArrowTutorial>();
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(arrow->trail, nullptr);
    // Every round starts afresh from where the pointer glides in.
    Tap(&tutorial->button[1]->GetNode());
    arrow = tutorial->tutorial[2]->GetComponentInChildren<ArrowTutorial>();
    Run(0.2);
    EXPECT_GE(arrow->trail->PointCount(), 2u);
    const engine::DrawList& drawn = world->BuildDrawList();
    int lines = 0;
    for (const engine::DrawItem& item : drawn.items) {
        lines += item.kind == engine::DrawItem::Kind::Line && item.layer == 35 && item.space == engine::DrawSpace::Pixels;
    }
    EXPECT_EQ(lines, 1);
    arrow->ResetTrail();
    EXPECT_EQ(arrow->trail->PointCount(), 0u);
    // At rest the trail dies away.
    Run(1.0);
    EXPECT_LE(arrow->trail->PointCount(), 1u);
}

// The script reaches every control of the tutorial, the book's page button too, and a first
// run by script ends with the closing panel and the tutorial stored as done.
TEST(TutorialScript, AFirstRunByScriptReachesTheClosingPanelAndTheSecondStartsWithout) {
    LevelLists pack = LoadLevelLists(platform::AssetDir() + "/levels");
    ASSERT_EQ(pack.error, "");
    engine::MemoryPreferenceStore store;
    {
        sawdust::ScriptedApp app(pack.normal, pack.hard, &store);
        ASSERT_EQ(app.StartError(), "");
        std::string error;
        const ParsedScript toStep5 = ParseScript(
            "tap pfb_TutorialPanel/next; wait 0.3; tap pfb_TutorialPanel/next; wait 0.3; "
            "tap pfb_TutorialPanel/button1; wait 4.2; tap pfb_TutorialPanel/button2; wait 0.5; "
            "tap pfb_TutorialPanel/button3; wait 0.5; tap pfb_TutorialPanel/button4; wait 2");
        ASSERT_EQ(toStep5.error, "");
        ASSERT_EQ(app.Run(toStep5.steps, error), 0) << error;
        // The banner is up by now and the controls make room for it; the step's button goes
        // up with the control it teaches.
        ASSERT_NE(app.GetApp().ads, nullptr);
        EXPECT_GT(app.GetApp().ads->BannerSpace(), 0.0f);
        const engine::UiSystem& ui = engine::UiSystem::Of(app.World());
        const engine::Vec2 mine = ui.ScreenPointOf(
            *app.GetApp().ui->pfb_TutorialPanel->button[4]->GetComponent<engine::RectTransform>(), {0.5f, 0.5f});
        const engine::Vec2 reset = ui.ScreenPointOf(
            *app.GetApp().ui->pfb_Gameplay->btnReset->GetComponent<engine::RectTransform>(), {0.5f, 0.5f});
        EXPECT_LT(engine::Distance(mine, reset), 2.0f);
        ASSERT_EQ(app.Run(ParseScript("tap pfb_TutorialPanel/button5; wait 3.2").steps, error), 0) << error;
        const pfb_TutorialPanel& t = *app.GetApp().ui->pfb_TutorialPanel;
        EXPECT_EQ(Panels(t), "6");
        EXPECT_EQ(t.tutorialGamePlay->count, 2);
        EXPECT_EQ(store.GetInt(PrefKey::FirstOpen, 0), 1);
        EXPECT_NE(app.ResultJson().find("\"pfb_TutorialPanel\",\"pfb_Gameplay\""), std::string::npos) << app.ResultJson();
    }
    sawdust::ScriptedApp again(pack.normal, pack.hard, &store);
    std::string error;
    ASSERT_EQ(again.Run(ParseScript("wait 2").steps, error), 0) << error;
    EXPECT_NE(again.ResultJson().find("\"screens\":[\"pfb_Home\"]"), std::string::npos) << again.ResultJson();
    // With the tutorial done, its controls are not there to tap.
    EXPECT_NE(again.Run(ParseScript("tap pfb_TutorialPanel/button1").steps, error), 0);
}

} // namespace

namespace {

// Each page of the picture book has its own one-line caption, which fits its line.
TEST_F(Tutorial, EachPageOfTheBookHasItsOwnCaptionOnOneLine) {
    BuildFirstRun();
    TutorialGamePlay& book = *tutorial->tutorialGamePlay;
    ASSERT_NE(book.caption, nullptr);
    EXPECT_TRUE(book.caption->GetNode().ActiveInHierarchy());
    EXPECT_FALSE(book.caption->wrap);
    for (size_t i = 0; i < book.captions.size(); ++i) {
        EXPECT_FALSE(book.captions[i].empty()) << i;
        for (size_t j = 0; j < i; ++j) EXPECT_NE(book.captions[i], book.captions[j]) << i << " " << j;
    }
    EXPECT_EQ(book.caption->text, book.captions[0]);
    Tap(&book.next->GetNode());
    Run(0.25);
    EXPECT_EQ(book.caption->text, book.captions[1]);
}

} // namespace

namespace {

// At rest over its control, the pointing hand leaves the step's tip and the control's own
// icon and words in view, at every window shape.
TEST_F(Tutorial, ThePointingHandCoversNeitherTheTipNorTheLabelOfItsControl) {
    BuildFirstRun();
    const pfb_Gameplay& play = *app.ui->pfb_Gameplay;
    struct Target {
        int step;
        const char* pointer; // the step's hand and its tip, under the step's panel
        const char* card;
        const engine::Node* control;
    };
    const std::vector<Target> targets = {{2, "Pad/Pointer", "Pad/Card", &play.btnRight->GetNode()},
                                         {3, "Pad/Pointer", "Pad/Card", &play.btnRight->GetNode()},
                                         {4, "Actions/Pointer", "Actions/Card", &play.btnUndo->GetNode()},
                                         {5, "Actions/Pointer", "Actions/Card", &play.btnReset->GetNode()}};
    auto apart = [](const engine::Rect& a, const engine::Rect& b) {
        return a.x + a.w <= b.x + 0.5f || b.x + b.w <= a.x + 0.5f || a.y + a.h <= b.y + 0.5f || b.y + b.h <= a.y + 0.5f;
    };
    auto text = [](const engine::Rect& r) {
        return std::to_string(static_cast<int>(r.x)) + "," + std::to_string(static_cast<int>(r.y)) + " " +
               std::to_string(static_cast<int>(r.w)) + "x" + std::to_string(static_cast<int>(r.h));
    };
    for (const auto& shape : std::vector<std::pair<int, int>>{{390, 844}, {1080, 1920}, {1080, 2340}, {720, 1280}, {1280, 720},
                                                              {844, 390}, {800, 600}, {900, 500}, {1000, 1000}}) {
        SCOPED_TRACE(std::to_string(shape.first) + "x" + std::to_string(shape.second));
        engine::UiSystem::Of(*world).SetScreenSize(shape.first, shape.second);
        const float h = static_cast<float>(shape.second);
        for (const Target& t : targets) {
            SCOPED_TRACE(t.step);
            for (int i = 0; i < 6; ++i) tutorial->tutorial[i]->SetActive(i == t.step - 1);
            Run(0.65); // glided in
            const engine::Node* panel = tutorial->tutorial[t.step - 1];
            const engine::Node* pointer = panel->Find(t.pointer);
            const engine::Node* card = panel->Find(t.card);
            ASSERT_NE(pointer, nullptr);
            ASSERT_NE(card, nullptr);
            const engine::Rect hand = WindowRectAtRest(*pointer->GetComponent<engine::RectTransform>(), h);
            const engine::Rect tip = WindowRectAtRest(*card->GetComponent<engine::RectTransform>(), h);
            EXPECT_TRUE(apart(hand, tip)) << "hand " << text(hand) << " over the tip " << text(tip);
            for (const char* part : {"Icon", "Label"}) {
                const engine::Node* label = t.control->Find(part);
                if (!label) continue;
                const engine::Rect r = WindowRectAtRest(*label->GetComponent<engine::RectTransform>(), h);
                EXPECT_TRUE(apart(hand, r)) << "hand " << text(hand) << " over the control's " << part << " " << text(r);
            }
        }
    }
}

} // namespace
