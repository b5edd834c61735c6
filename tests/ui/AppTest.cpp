#include "ui/AppFixture.h"

#include <filesystem>
#include <fstream>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "flow/Facade.h"
#include "flow/HandGrab.h"
#include "flow/LevelScene.h"
#include "progress/LevelManager.h"
#include "progress/PlayerData.h"
#include "services/Services.h"
#include "ui/ButtonEffect.h"
#include "ui/Gameplay.h"
#include "ui/GameplayButton.h"
#include "ui/PlayRoom.h"
#include "ui/Home.h"
#include "ui/LevelList.h"
#include "ui/Loading.h"
#include "ui/Panels.h"
#include "ui/Result.h"
#include "ui/Tutorial.h"
#include "ui/Script.h"
#include "ui/UIBehavior.h"
#include "worm/UndoManager.h"

using namespace apptest;

namespace {

std::vector<std::string> VisibleScreens(const UIManager& ui) {
    std::vector<std::string> out;
    for (UIBehavior* screen : ui.listPopup) {
        if (screen->IsVisible()) out.push_back(screen->GetNode().Name());
    }
    return out;
}

int ActiveTutorialPanels(const pfb_TutorialPanel& t) {
    int n = 0;
    for (engine::Node* panel : t.tutorial) n += panel && panel->ActiveSelf() ? 1 : 0;
    return n + (t.skipButton && t.skipButton->ActiveSelf() ? 1 : 0);
}

// The cell of a level among the pooled rows, if one is bound to it now.
Menu_Item* CellOf(const MenuZone& list, int level) {
    for (Menu_HorItem* row : list.ListUIItems) {
        if (!row->GetNode().ActiveSelf()) continue;
        for (Menu_Item* cell : {row->Menu_Item01, row->Menu_Item02}) {
            if (cell->GetNode().ActiveSelf() && cell->LevelData.Level == level) return cell;
        }
    }
    return nullptr;
}

TEST_F(AppTest, StartUpMakesEachScreenOnceAndShowsHomeWithTheTutorialOnlyOnTheFirstRun) {
    for (const int firstOpen : {0, 1}) {
        SCOPED_TRACE(firstOpen);
        TearDown();
        SetUp();
        world = std::make_unique<engine::World>();
        prefs.SetInt(PrefKey::FirstOpen, firstOpen);
        Build();
        ASSERT_EQ(app.error, "");
        ASSERT_NE(app.ui, nullptr);
        EXPECT_EQ(app.ui->listPopup.size(), 12u);
        for (const char* name : {"Facade", "PlayerData", "UIManager"}) {
            int count = 0;
            for (engine::Node* root : world->Roots()) count += root->Name() == name ? 1 : 0;
            EXPECT_EQ(count, 1) << name;
        }
        // The tutorial's canvas is never hidden through its group: its panels say what shows.
        EXPECT_EQ(VisibleScreens(*app.ui), (std::vector<std::string>{"pfb_TutorialPanel", "pfb_Home"}));
        const pfb_TutorialPanel& tutorial = *app.ui->pfb_TutorialPanel;
        EXPECT_EQ(ActiveTutorialPanels(tutorial), firstOpen == 0 ? 1 : 0);
        EXPECT_EQ(tutorial.tutorial[0]->ActiveSelf(), firstOpen == 0);

        // Hiding every screen hides the tutorial's panels too.
        app.ui->DeactivateAllPopup();
        EXPECT_EQ(VisibleScreens(*app.ui), (std::vector<std::string>{"pfb_TutorialPanel"}));
        EXPECT_EQ(ActiveTutorialPanels(tutorial), 0);
    }
}

// The result screen's canvases are the ones it is made of: one root canvas.
TEST_F(AppTest, TheResultScreenGathersItsCanvasesWhenItIsMade) {
    prefs.SetInt(PrefKey::FirstOpen, 1);
    Build(3, 1);
    const pfb_Result& result = *app.ui->pfb_Result;
    ASSERT_EQ(result.canvas.size(), 1u);
    EXPECT_EQ(result.canvas[0], result.GetComponent<engine::Canvas>());
    EXPECT_TRUE(result.canvas[0]->IsRoot());
}

TEST_F(AppTest, TheListPoolsRowsAndTheBannerIsAskedForFiveSecondsAfterStart) {
    Build();
    Run(1.5);
    MenuZone* list = app.ui->pfb_Home->MenuZone;
    EXPECT_EQ(list->Num(), 15);
    EXPECT_LT(list->numItems(), list->Num());
    // The rows in use are laid out in the viewport from the top: level 0's cell is on screen.
    Menu_Item* first = CellOf(*list, 0);
    ASSERT_NE(first, nullptr);
    const engine::Rect view = list->scrollView->viewport->WorldRect();
    const engine::Rect cell = first->GetComponent<engine::RectTransform>()->WorldRect();
    EXPECT_GE(cell.y, view.y);
    EXPECT_LE(cell.y + cell.h, view.y + view.h + 0.5f);

    EXPECT_EQ(Services::StandInLog().Count("ShowBanner"), 0);
    Run(3.45);
    EXPECT_EQ(Services::StandInLog().Count("ShowBanner"), 0);
    Run(0.1);
    EXPECT_EQ(Services::StandInLog().Count("ShowBanner"), 1);
    EXPECT_NEAR(Services::StandInLog().FirstTime("ShowBanner"), 5.0, 1e-6);
}

TEST_F(AppTest, ALevelFromTheListPlaysThroughTheResultAndNextAndHomeAnimatesTheNewMark) {
    prefs.SetInt(PrefKey::FirstOpen, 1);
    Build(30, 6);
    Run(1.5);
    UIManager& ui = *app.ui;
    GameManager& game = *app.scene.game;
    PlayerData& data = *Facade::Data();

    // A tap on level 0: the home screen locks and the planks close; half a second later the
    // level is on the gameplay screen with its caption.
    Tap(&CellOf(*ui.pfb_Home->MenuZone, 0)->btnClick->GetNode());
    EXPECT_FALSE(ui.pfb_Home->IsInteractable());
    EXPECT_TRUE(ui.pfb_Loading->IsVisible());
    Run(0.5);
    EXPECT_FALSE(ui.isHome);
    EXPECT_TRUE(ui.pfb_Gameplay->IsVisible());
    EXPECT_TRUE(ui.pfb_Gameplay->IsInteractable());
    EXPECT_FALSE(ui.pfb_Home->IsVisible());
    EXPECT_EQ(game.CurrentLevelConfig->LevelData.Level, 0);
    EXPECT_TRUE(ui.pfb_Gameplay->levelPanel->ActiveSelf());
    EXPECT_FALSE(ui.pfb_Gameplay->hardPanel->ActiveSelf());
    EXPECT_EQ(ui.pfb_Gameplay->levelText->text, "Level 0");
    // The caption goes 3 s after the level was made.
    Run(2.9);
    EXPECT_TRUE(ui.pfb_Gameplay->levelPanel->ActiveSelf());
    Run(0.2);
    EXPECT_FALSE(ui.pfb_Gameplay->levelPanel->ActiveSelf());

    // One step right wins. Space then undoes nothing: the won board stays as it is.
    Run(0.5);
    Press(engine::Key::Right);
    Run(0.2);
    ASSERT_TRUE(game.win);
    const size_t history = UndoManager::Instance()->movementDatas.size();
    ASSERT_GT(history, 0u);
    Press(engine::Key::Space);
    EXPECT_FALSE(ui.pfb_Gameplay->beingUndo);
    EXPECT_EQ(UndoManager::Instance()->movementDatas.size(), history);

    // The slide, then the result screen alone; a second later Next grows in.
    Run(2.4);
    EXPECT_EQ(VisibleScreens(ui), (std::vector<std::string>{"pfb_TutorialPanel", "pfb_Result"}));
    EXPECT_FALSE(ui.pfb_Result->btnNextTransform->ActiveSelf());
    Run(1.4);
    ASSERT_TRUE(ui.pfb_Result->btnNextTransform->ActiveSelf());
    EXPECT_NEAR(ui.pfb_Result->btnNextTransform->LocalScale().x, ui.pfb_Result->defaultBtnNextScale.x, 1e-4);

    // Next: the following level of the list, on the gameplay screen.
    Tap(ui.pfb_Result->Control("btnNext"));
    EXPECT_TRUE(game.levelStarted);
    EXPECT_EQ(data.CurrentLevel(), 1);
    EXPECT_EQ(game.CurrentLevelConfig->LevelData.Level, 1);
    EXPECT_EQ(VisibleScreens(ui), (std::vector<std::string>{"pfb_TutorialPanel", "pfb_Gameplay"}));
    EXPECT_EQ(ui.pfb_Gameplay->levelText->text, "Level 1");

    // Win it too, and go home from the result: the list comes back and the apple of the
    // level won last pops in under the hand; the one won before just shows.
    Run(3.5);
    Press(engine::Key::Right);
    Run(4.0);
    ASSERT_TRUE(ui.pfb_Result->IsVisible());
    Tap(ui.pfb_Result->Control("btnHome"));
    EXPECT_TRUE(ui.isHome);
    Menu_Item* won = CellOf(*ui.pfb_Home->MenuZone, 1);
    Menu_Item* before = CellOf(*ui.pfb_Home->MenuZone, 0);
    ASSERT_NE(won, nullptr);
    ASSERT_NE(before, nullptr);
    EXPECT_FLOAT_EQ(won->AppleScale->LocalScale().x, 0.0f);
    EXPECT_TRUE(ui.pfb_Home->grabHand->GetNode().ActiveSelf());
    EXPECT_FLOAT_EQ(before->AppleScale->LocalScale().x, 1.0f);
    Run(0.6);
    EXPECT_TRUE(ui.pfb_Home->IsVisible());
    EXPECT_TRUE(ui.pfb_Home->IsInteractable());
    EXPECT_FALSE(ui.pfb_Gameplay->IsInteractable());
    Run(1.5);
    EXPECT_FLOAT_EQ(won->AppleScale->LocalScale().x, 1.0f);
    EXPECT_TRUE(won->AppleObj->ActiveSelf());
    EXPECT_TRUE(before->AppleObj->ActiveSelf());
    EXPECT_EQ(ui.pfb_Home->appleCount->text, "2/36");
}

TEST_F(AppTest, TheTabsSwitchTheListAndAHardLevelIsPlayedFromIt) {
    prefs.SetInt(PrefKey::FirstOpen, 1);
    Build(30, 5);
    Run(1.5);
    pfb_Home& home = *app.ui->pfb_Home;
    MenuZone& list = *home.MenuZone;

    Tap(home.Control("btnHard"));
    EXPECT_TRUE(home.hard);
    EXPECT_EQ(list.Num(), 3);
    // The odd last level leaves the last row's right cell hidden.
    Run(0.6);
    ASSERT_NE(CellOf(list, 4), nullptr);
    EXPECT_TRUE(CellOf(list, 4)->LevelData.hard);
    EXPECT_EQ(CellOf(list, 5), nullptr);
    EXPECT_NEAR(list.GetNode().LocalScale().x, 1.0f, 1e-4);
    // The same tab again changes nothing.
    Tap(home.Control("btnHard"));
    EXPECT_NEAR(list.GetNode().LocalScale().x, 1.0f, 1e-4);

    Tap(&CellOf(list, 2)->btnClick->GetNode());
    Run(0.6);
    EXPECT_TRUE(app.scene.game->hard);
    EXPECT_EQ(Facade::Data()->LevelOfDifficult(), 1);
    EXPECT_EQ(Facade::Data()->CurrentHardLevel(), 2);
    EXPECT_TRUE(app.ui->pfb_Gameplay->hardPanel->ActiveSelf());

    // Back home and to the normal list.
    app.ui->pfb_Gameplay->OnHome();
    Run(2.0);
    Tap(home.Control("btnNormal"));
    EXPECT_FALSE(home.hard);
    EXPECT_EQ(list.Num(), 15);
    Run(0.6);
    ASSERT_NE(CellOf(list, 0), nullptr);
    EXPECT_FALSE(CellOf(list, 0)->LevelData.hard);
}

TEST_F(AppTest, SettingsAndShopOpenOverHomeWithTheirPanelsAndCloseAgain) {
    prefs.SetInt(PrefKey::FirstOpen, 1);
    Build();
    Run(1.5);
    UIManager& ui = *app.ui;
    struct Case {
        const char* opener; // on the home screen
        UIBehavior* screen;
        engine::Node* panel;
        const char* closer; // on the screen
    };
    const Case cases[] = {{"btnSettings", reinterpret_cast<UIBehavior*>(ui.pfb_Settings), ui.pfb_Settings->settings, "btnBack"},
                          {"btnShop", reinterpret_cast<UIBehavior*>(ui.pfb_Shop), ui.pfb_Shop->shop, "back"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opener);
        ASSERT_NE(c.panel, nullptr);
        EXPECT_FALSE(c.screen->IsVisible());
        Tap(ui.pfb_Home->Control(c.opener));
        Run(0.5);
        EXPECT_TRUE(c.screen->IsVisible());
        EXPECT_TRUE(ui.pfb_Home->IsVisible());
        EXPECT_NEAR(c.panel->LocalScale().x, 1.0f, 1e-4);
        Tap(c.screen->Control(c.closer));
        EXPECT_TRUE(c.screen->IsVisible()); // the panel shrinks first
        Run(0.2);
        EXPECT_FALSE(c.screen->IsVisible());
        EXPECT_NEAR(c.panel->LocalScale().x, 0.0f, 1e-4);
    }

    // The settings' controls store what they are set to.
    PlayerData& data = *Facade::Data();
    ui.pfb_Settings->musicSlider->SetValue(0.2f);
    ui.pfb_Settings->sfxSlider->SetValue(0.9f);
    ui.pfb_Settings->vibration->SetIsOnWithoutNotify(true);
    ui.pfb_Settings->vibration->SetIsOn(false);
    EXPECT_FLOAT_EQ(data.MusicVolume(), 0.2f);
    EXPECT_FLOAT_EQ(data.SFXVolume(), 0.9f);
    EXPECT_EQ(data.Vibration(), 0);
    EXPECT_EQ(prefs.GetInt(PrefKey::Vibration, -1), 0);
}

// A script brings any level of the list into view with a few drags, down the list and back
// up, after a level has been played and the list has come back home.
TEST_F(AppTest, AScriptScrollsTheListToAnyLevel) {
    prefs.SetInt(PrefKey::FirstOpen, 1);
    Build(60, 6);
    AppScript target(app);
    const ParsedScript script = ParseScript(
        "tap list 0; wait 4; tap pfb_Gameplay/btnHome; wait 3; scroll list 41; scroll list 9; scroll list 58; tap list 3");
    ASSERT_EQ(script.error, "");
    ScriptRunner runner(script.steps, target);
    runner.SetPointScale(1.0f, 1920.0f);
    const double start = world->UnscaledTime();
    while (!runner.Done() && world->UnscaledTime() - start < 300.0) {
        runner.Feed(*world);
        world->Tick(1.0f / 60.0f);
    }
    EXPECT_TRUE(runner.Done());
    EXPECT_EQ(runner.Error(), "");
    Run(0.6);
    EXPECT_EQ(app.scene.game->CurrentLevelConfig->LevelData.Level, 3);
}

// Every button of the gameplay screen lies in the window and outside the part of it the
// camera is given for the board, at every window shape, so none covers the board.
TEST_F(AppTest, TheGameplayButtonsStayOutOfTheBoardsAreaAtEveryWindowShape) {
    prefs.SetInt(PrefKey::FirstOpen, 1);
    Build();
    const pfb_Gameplay& gameplay = *app.ui->pfb_Gameplay;
    Run(1.5);
    ASSERT_NE(CellOf(*app.ui->pfb_Home->MenuZone, 0), nullptr);
    Tap(&CellOf(*app.ui->pfb_Home->MenuZone, 0)->btnClick->GetNode());
    Run(0.6);
    ASSERT_TRUE(gameplay.IsVisible());
    struct Shape {
        int w, h;
    };
    for (const Shape shape : {Shape{540, 960}, Shape{360, 780}, Shape{1080, 2340}, Shape{800, 600}, Shape{1280, 720},
                              Shape{900, 500}, Shape{360, 640}, Shape{844, 390}}) {
        SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
        engine::UiSystem::Of(*world).SetScreenSize(shape.w, shape.h);
        Run(0.1);
        const float w = static_cast<float>(shape.w), h = static_cast<float>(shape.h);
        const engine::Rect share = world->GetCamera().freeArea;
        ASSERT_GT(share.w, 0.0f);
        ASSERT_GT(share.h, 0.0f);
        const engine::Rect free{share.x * w, share.y * h, share.w * w, share.h * h};
        int buttons = 0;
        for (const auto& [field, node] : gameplay.Controls()) {
            if (field.rfind("btn", 0) != 0) continue;
            ++buttons;
            const engine::Rect r = WindowRectAtRest(*node->GetComponent<engine::RectTransform>(), h);
            EXPECT_GE(r.x, -0.5f) << field;
            EXPECT_LE(r.x + r.w, w + 0.5f) << field;
            EXPECT_GE(r.y, -0.5f) << field;
            EXPECT_LE(r.y + r.h, h + 0.5f) << field;
            const bool apart = r.x + r.w <= free.x + 0.5f || free.x + free.w <= r.x + 0.5f || r.y + r.h <= free.y + 0.5f ||
                               free.y + free.h <= r.y + 0.5f;
            EXPECT_TRUE(apart) << field << " at " << r.x << "," << r.y << " " << r.w << "x" << r.h;
        }
        EXPECT_EQ(buttons, 11);
        // The move counter is no button, but it must not cover the level either.
        ASSERT_TRUE(gameplay.movesText->GetNode().ActiveInHierarchy());
        for (const engine::Text* text : {gameplay.movesText, gameplay.bestText}) {
            if (!text->GetNode().ActiveInHierarchy()) continue; // no best known
            const engine::Rect r = WindowRectAtRest(*text->GetNode().GetComponent<engine::RectTransform>(), h);
            const bool apart = r.x + r.w <= free.x + 0.5f || free.x + free.w <= r.x + 0.5f || r.y + r.h <= free.y + 0.5f ||
                               free.y + free.h <= r.y + 0.5f;
            EXPECT_TRUE(apart) << text->text << " at " << r.x << "," << r.y << " " << r.w << "x" << r.h;
        }
    }
}

// A copy of the shipped templates with one file changed or gone.
class BrokenTemplates : public AppTest {
protected:
    std::string CopyWith(const std::string& name, const std::string* text) {
        dir = std::filesystem::temp_directory_path() / ("sawdust_screens_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::copy(std::string(SAWDUST_ASSET_DIR) + "/screens", dir);
        const auto path = dir / (name + ".json");
        if (text) {
            std::ofstream(path) << *text;
        } else {
            std::filesystem::remove(path);
        }
        return dir.string();
    }
    void TearDown() override {
        AppTest::TearDown();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

TEST_F(BrokenTemplates, StopStartUpNamingTheFileAndTheField) {
    struct Case {
        const char* name;
        const char* text; // null: the file is missing
        const char* expected;
    };
    const Case cases[] = {
        {"pfb_Shop", nullptr, "pfb_Shop.json"},
        {"pfb_Result", R"({"name": "pfb_Result", "components": [{"type": "pfb_Result", "btnNext": 3}]})",
         "pfb_Result.json: /components/0/btnNext"},
        {"pfb_Gameplay", R"({"name": "pfb_Gameplay", "components": [{"type": "pfb_Gameplay"}]})",
         "pfb_Gameplay.json: /components/0/btnRight"},
        {"Menu_HorItem", "{", "Menu_HorItem.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        world = std::make_unique<engine::World>();
        const std::string text = c.text ? c.text : "";
        Build(30, 6, CopyWith(c.name, c.text ? &text : nullptr));
        EXPECT_NE(app.error.find(c.expected), std::string::npos) << app.error;
        // Nothing half made: no screen stays behind.
        EXPECT_TRUE(app.ui == nullptr || app.ui->listPopup.empty());
        for (const std::string& screen : UIManager::ScreenNames()) {
            for (engine::Node* root : world->Roots()) EXPECT_NE(root->Name(), screen);
        }
    }
}

} // namespace

// A level made while a win is still glossing or sliding (the tutorial's restart after the
// level was won under it) calls the win off; the buttons the win locked come back with it,
// or the player could neither go home nor reset.
TEST_F(AppTest, ALevelMadeWhileAWinIsPendingUnlocksTheButtonsTheWinLocked) {
    prefs.SetInt(PrefKey::FirstOpen, 1);
    Build(30, 6);
    Run(1.5);
    UIManager& ui = *app.ui;
    GameManager& game = *app.scene.game;
    for (double into : {0.1, 1.0}) { // glossing, then sliding
        SCOPED_TRACE(into);
        Tap(&CellOf(*ui.pfb_Home->MenuZone, 0)->btnClick->GetNode());
        Run(4.0);
        ASSERT_TRUE(ui.pfb_Gameplay->IsVisible());
        Press(engine::Key::Right);
        Run(into);
        ASSERT_TRUE(game.win);
        ASSERT_FALSE(ui.pfb_Gameplay->btnHome->interactable);
        game.CreateLevel(false);
        Run(6.0);
        EXPECT_FALSE(game.win);
        EXPECT_FALSE(ui.pfb_Result->IsVisible());
        EXPECT_TRUE(ui.pfb_Gameplay->btnUndo->interactable);
        for (ButtonEffect* b : {ui.pfb_Gameplay->btnHome, ui.pfb_Gameplay->btnReset, ui.pfb_Gameplay->btnHint}) {
            EXPECT_TRUE(b->interactable);
        }
        Tap(ui.pfb_Gameplay->Control("btnHome"));
        Run(1.0);
        EXPECT_TRUE(ui.isHome);
        EXPECT_TRUE(ui.pfb_Home->IsInteractable());
        Run(1.5);
    }
}
