// The desktop's keys and Escape, and what a modal panel keeps from the board.
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "flow/Facade.h"
#include "progress/PlayerData.h"
#include "ui/AdOverlay.h"
#include "ui/AppFixture.h"
#include "ui/ButtonEffect.h"
#include "ui/Confirm.h"
#include "ui/Gameplay.h"
#include "ui/GameplayButton.h"
#include "ui/Home.h"
#include "ui/Loading.h"
#include "ui/Panels.h"
#include "ui/RateGame.h"
#include "ui/Result.h"
#include "ui/UIManager.h"
#include "worm/UndoManager.h"
#include "worm/WormController.h"

using namespace apptest;
using engine::Key;

namespace {

// Levels of a plank 24 cells wide whose last cell stays: a few steps right eat and do not win.
std::vector<LevelConfig> Planks(int n) {
    std::vector<LevelConfig> out = Levels(n, false);
    for (LevelConfig& c : out) {
        c.LevelData.Width = 24;
        c.LevelData.ListPosBluePrintBlock = {{24, 1}};
    }
    return out;
}

class Keys : public AppTest {
protected:
    // A returning player on level 0 of planks, the worm in and resting.
    void Play(std::optional<AdConfig> ads = std::nullopt) {
        prefs.SetInt(PrefKey::FirstOpen, 1);
        world->SetPrefs(&prefs);
        engine::UiSystem::Of(*world).SetScreenSize(1080, 1920);
        app = BuildApp(*world, Planks(4), Levels(2, true),
                       {std::string(SAWDUST_ASSET_DIR) + "/screens", std::move(ads), platform::RegularFileReader()});
        ASSERT_EQ(app.error, "");
        StartLevel(app, false);
        Run(4.0);
        Count();
    }
    // Counts the presses each gameplay button takes from now on.
    void Count() {
        pfb_Gameplay& g = *app.ui->pfb_Gameplay;
        presses = {};
        int i = 0;
        for (Gameplay_Button* b : {g.btnUp, g.btnDown, g.btnLeft, g.btnRight, g.btnUndo}) {
            b->Callback.AddListener([this, i] { ++presses[static_cast<size_t>(i)]; });
            ++i;
        }
        for (ButtonEffect* b : {g.btnRedo, g.btnReset, g.btnHint}) {
            b->Callback.AddListener([this, i] { ++presses[static_cast<size_t>(i)]; });
            ++i;
        }
    }
    // The presses as "U D L R Z Y r h" letters (Y the redo), in that order, each once per press.
    std::string Pressed() const {
        static const char names[] = "UDLRZYrh";
        std::string out;
        for (size_t i = 0; i < presses.size(); ++i) out += std::string(static_cast<size_t>(presses[i]), names[i]);
        return out;
    }
    void Hold(Key key, double seconds) {
        world->GetInput().SetKey(key, true);
        Run(seconds);
        world->GetInput().SetKey(key, false);
        world->Tick(1.0f / 60.0f);
    }
    size_t History() const { return UndoManager::Instance()->movementDatas.size(); }
    UIManager& Ui() { return *app.ui; }

    // A step taken and undone by the worm itself: there is something to redo, no press counted.
    void StepAndUndo() {
        app.scene.worm->Move(MOVE_DIRECTION::RIGHT);
        Run(1.0);
        app.scene.worm->UndoMovement();
        Run(0.2);
        ASSERT_EQ(UndoManager::Instance()->RedoCount(), 1u);
    }
    // Presses `key` with Ctrl and Shift held as given.
    void PressWith(Key key, bool ctrl, bool shift) {
        engine::Input& input = world->GetInput();
        input.SetKey(Key::Ctrl, ctrl);
        input.SetKey(Key::Shift, shift);
        Press(key);
        input.SetKey(Key::Ctrl, false);
        input.SetKey(Key::Shift, false);
        world->Tick(1.0f / 60.0f);
    }

    std::array<int, 8> presses{};
};

TEST_F(Keys, EachKeyPressesTheButtonItStandsForAndNothingWhenThatButtonIsLocked) {
    const struct {
        Key key;
        const char* pressed;
    } cases[] = {{Key::Up, "U"},   {Key::W, "U"}, {Key::Down, "D"},      {Key::S, "D"},     {Key::Left, "L"},
                 {Key::A, "L"},    {Key::Right, "R"}, {Key::D, "R"},     {Key::Z, "Z"},     {Key::Backspace, "Z"},
                 {Key::Space, "Z"}, {Key::R, "r"}, {Key::H, "h"},        {Key::Y, ""},      {Key::Enter, ""},
                 // A game pad's buttons.
                 {Key::PadUp, "U"}, {Key::PadDown, "D"}, {Key::PadLeft, "L"}, {Key::PadRight, "R"}, {Key::PadX, "Z"},
                 {Key::PadLeftShoulder, "Z"}, {Key::PadY, "h"}, {Key::PadRightShoulder, ""}, {Key::PadA, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << static_cast<int>(c.key));
        Relaunch();
        Play();
        Press(c.key);
        EXPECT_EQ(Pressed(), c.pressed);
    }

    // With something to redo: Y, Ctrl+Y and Ctrl+Shift+Z redo; Z undoes with Ctrl or Shift
    // alone, and Ctrl+Shift+Z does not undo.
    const struct {
        Key key;
        bool ctrl, shift;
        const char* pressed;
    } chords[] = {{Key::Y, false, false, "Y"}, {Key::Y, true, false, "Y"}, {Key::Z, true, true, "Y"},
                  {Key::PadRightShoulder, false, false, "Y"},
                  {Key::Z, true, false, "Z"},  {Key::Z, false, true, "Z"}, {Key::Z, false, false, "Z"}};
    for (const auto& c : chords) {
        SCOPED_TRACE(testing::Message() << "key " << static_cast<int>(c.key) << " ctrl " << c.ctrl << " shift " << c.shift);
        Relaunch();
        Play();
        ASSERT_NO_FATAL_FAILURE(StepAndUndo());
        presses = {};
        PressWith(c.key, c.ctrl, c.shift);
        EXPECT_EQ(Pressed(), c.pressed);
    }

    // Locked buttons: their keys do nothing, the others still work.
    Relaunch();
    Play();
    pfb_Gameplay& g = *Ui().pfb_Gameplay;
    g.btnUndo->interactable = false;
    g.btnRight->interactable = false;
    g.btnReset->Uninteractable();
    g.btnHint->Uninteractable();
    for (Key k : {Key::Z, Key::Space, Key::Backspace, Key::Right, Key::D, Key::R, Key::H}) Press(k);
    EXPECT_EQ(Pressed(), "");
    Press(Key::Left);
    EXPECT_EQ(Pressed(), "L");
    // The whole screen locked (on the way home): nothing.
    g.btnUndo->interactable = true;
    g.SetInteractable(false);
    Press(Key::Z);
    EXPECT_EQ(Pressed(), "L");
}

TEST_F(Keys, KeysReallyMoveUndoAndReset) {
    Play();
    const size_t start = History();
    Press(Key::D);
    Run(1.0);
    EXPECT_EQ(History(), start + 1);
    Press(Key::Right);
    Run(1.0);
    EXPECT_EQ(History(), start + 2);
    Press(Key::Z);
    Run(1.0);
    EXPECT_EQ(History(), start + 1);
    PressWith(Key::Z, true, true); // the redo
    Run(1.0);
    EXPECT_EQ(History(), start + 2);
    EXPECT_EQ(UndoManager::Instance()->RedoCount(), 0u);
    Press(Key::Y); // nothing more to redo
    Run(1.0);
    EXPECT_EQ(History(), start + 2);
    Press(Key::Z);
    Run(1.0);
    EXPECT_EQ(History(), start + 1);
    Press(Key::R);
    Run(1.0);
    EXPECT_EQ(History(), 0u);
    // Pressed and let go between two frames (a browser can hand over both at once): one move.
    Run(3.0);
    world->GetInput().SetKey(Key::Right, true);
    world->GetInput().SetKey(Key::Right, false);
    Run(1.0);
    EXPECT_EQ(History(), 1u);
}

// What a key held for half a second does: by default a direction key moves once and R and H
// act once; with "Repeat held keys" a direction key repeats as the held pad does, moves and
// all. The pad is measured the same way, on a level of its own.
TEST_F(Keys, AHeldDirectionKeyMovesOnceOrWithTheSettingRepeatsAsTheHeldPad) {
    Play();
    const size_t start = History();
    const engine::Vec2 at = engine::UiSystem::Of(*world).ScreenPointOf(*Ui().pfb_Gameplay->btnRight->GetNode().GetComponent<engine::RectTransform>(), {0.5f, 0.5f});
    world->GetInput().SetPointer(at, true);
    Run(0.5);
    world->GetInput().SetPointer(at, false);
    world->Tick(1.0f / 60.0f);
    Run(1.0);
    const int pad = presses[3];
    const size_t padMoves = History() - start;
    ASSERT_EQ(pad, 4); // at 0, 0.15, 0.30 and 0.45 s
    ASSERT_GE(padMoves, 2u);

    const struct {
        Key key;
        char button; // as Pressed() names it
    } keys[] = {{Key::Right, 'R'}, {Key::D, 'R'}, {Key::Left, 'L'}, {Key::A, 'L'}, {Key::Up, 'U'},
                {Key::W, 'U'},     {Key::Down, 'D'}, {Key::S, 'D'}, {Key::R, 'r'},  {Key::H, 'h'}};
    for (const bool repeat : {false, true}) {
        for (const auto& k : keys) {
            SCOPED_TRACE(testing::Message() << "key " << static_cast<int>(k.key) << (repeat ? ", repeating" : ""));
            Relaunch();
            prefs = engine::MemoryPreferenceStore();
            if (repeat) prefs.SetInt(PrefKey::KeyRepeat, 1);
            Play();
            const size_t before = History();
            Hold(k.key, 0.5);
            Run(1.0);
            const bool direction = k.button != 'r' && k.button != 'h';
            EXPECT_EQ(Pressed(), std::string(repeat && direction ? static_cast<size_t>(pad) : 1u, k.button));
            // Steps right eat into the plank: the moves are really made, as many as the pad's.
            if (k.button == 'R') {
                EXPECT_EQ(History() - before, repeat ? padMoves : 1u);
            }
        }
    }
}

// Space, Z and Backspace held call the undo in every frame, as the game's Space always did,
// and the undo's own 0.1 s gap lets one move back through at a time: five in half a second,
// where the pad's 0.15 s would give four. The repeat setting leaves them as they are.
TEST_F(Keys, HeldUndoKeysUndoOneMoveEveryTenthOfASecond) {
    for (const bool repeat : {false, true}) {
        for (Key key : {Key::Space, Key::Z, Key::Backspace}) {
            SCOPED_TRACE(testing::Message() << "key " << static_cast<int>(key) << (repeat ? ", repeating" : ""));
            Relaunch();
            prefs = engine::MemoryPreferenceStore();
            prefs.SetInt(PrefKey::KeyRepeat, repeat ? 1 : 0);
            Play();
            for (int i = 0; i < 8; ++i) {
                Press(Key::Right);
                Run(0.6);
            }
            ASSERT_EQ(History(), 8u);
            presses = {};
            std::vector<double> undoneAt;
            world->GetInput().SetKey(key, true);
            for (int frame = 0; frame < 30; ++frame) {
                const size_t before = History();
                world->Tick(1.0f / 60.0f);
                if (History() < before) undoneAt.push_back(world->UnscaledTime());
            }
            world->GetInput().SetKey(key, false);
            Run(1.0);
            EXPECT_EQ(presses[4], 30); // the undo, asked in each of the 30 frames
            EXPECT_EQ(History(), 3u);
            ASSERT_EQ(undoneAt.size(), 5u);
            for (size_t i = 1; i < undoneAt.size(); ++i) EXPECT_GE(undoneAt[i] - undoneAt[i - 1], 0.1 - 1e-6);
        }
    }
}

// The setting's toggle in the settings panel: stored at once under KeyRepeat, shown again
// after a restart, and turned off by a progress reset with the other settings.
TEST_F(Keys, TheRepeatToggleIsStoredRestoredAndResetWithTheProgress) {
    Play();
    UIManager& ui = Ui();
    EXPECT_FALSE(ui.pfb_Settings->keyRepeat->IsOn());
    Tap(ui.pfb_Gameplay->Control("btnSettings"));
    Run(0.5);
    Tap(ui.pfb_Settings->Control("keyRepeat"));
    EXPECT_TRUE(ui.pfb_Settings->keyRepeat->IsOn());
    EXPECT_EQ(prefs.GetInt(PrefKey::KeyRepeat, -1), 1);
    Press(Key::Escape);
    Run(0.5);
    presses = {};
    Hold(Key::Right, 0.5);
    EXPECT_EQ(Pressed(), "RRRR");

    // A restart shows it on and keeps it.
    Relaunch();
    Play();
    EXPECT_TRUE(Ui().pfb_Settings->keyRepeat->IsOn());
    Hold(Key::Right, 0.5);
    EXPECT_EQ(Pressed(), "RRRR");

    // Tapped off: stored, and a held key moves once again.
    Tap(Ui().pfb_Gameplay->Control("btnSettings"));
    Run(0.5);
    Tap(Ui().pfb_Settings->Control("keyRepeat"));
    EXPECT_FALSE(Ui().pfb_Settings->keyRepeat->IsOn());
    EXPECT_EQ(prefs.GetInt(PrefKey::KeyRepeat, -1), 0);
    Press(Key::Escape);
    Run(0.5);
    presses = {};
    Hold(Key::Right, 0.5);
    EXPECT_EQ(Pressed(), "R");

    // On again, then the progress reset from the level: off, stored and shown.
    Tap(Ui().pfb_Gameplay->Control("btnSettings"));
    Run(0.5);
    Tap(Ui().pfb_Settings->Control("keyRepeat"));
    ASSERT_EQ(prefs.GetInt(PrefKey::KeyRepeat, -1), 1);
    Tap(Ui().pfb_Settings->Control("resetProgress"));
    Run(0.5);
    Tap(Ui().pfb_Confirm->Control("btnYes"));
    Run(1.0);
    EXPECT_EQ(prefs.GetInt(PrefKey::KeyRepeat, -1), 0);
    EXPECT_EQ(Facade::Data()->KeyRepeat(), 0);
    EXPECT_FALSE(Ui().pfb_Settings->keyRepeat->IsOn());
}

TEST_F(Keys, NothingModalLetsKeysOrSwipesReachTheBoard) {
    Play();
    const struct {
        const char* what;
        std::function<void(UIManager&)> open;
    } cases[] = {
        {"settings", [](UIManager& ui) { ui.pfb_Settings->OnSettings(); }},
        {"shop", [](UIManager& ui) { ui.pfb_Shop->OnShop(); }},
        {"reward popup", [](UIManager& ui) { ui.pfb_Popup->ShowBoughtHintPopUp(3); }},
        {"rate dialog", [](UIManager& ui) { ui.pfb_RateGame->Show(); }},
        {"confirmation", [](UIManager& ui) { ui.pfb_Settings->OnResetProgress(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = History();
        // A swipe right across the middle of the board, begun just before the panel comes
        // (the rate dialog comes by itself): it never reaches the worm.
        const engine::Vec2 size = engine::UiSystem::Of(*world).ScreenSize();
        world->GetInput().SetPointer({size.x * 0.3f, size.y * 0.55f}, true);
        world->Tick(1.0f / 60.0f);
        c.open(Ui());
        for (float x : {0.4f, 0.6f, 0.8f}) {
            world->GetInput().SetPointer({size.x * x, size.y * 0.55f}, true);
            world->Tick(1.0f / 60.0f);
        }
        world->GetInput().SetPointer({size.x * 0.8f, size.y * 0.55f}, false);
        world->Tick(1.0f / 60.0f);
        Run(0.5);
        for (Key k : {Key::Right, Key::D, Key::Up, Key::Left, Key::Down, Key::Z, Key::Space, Key::R, Key::H}) Press(k);
        Run(0.5);
        EXPECT_EQ(Pressed(), "");
        EXPECT_EQ(History(), before);
        // Closed with Escape, the board has its keys back; a key held into the panel does not
        // run on under it.
        Press(Key::Escape);
        Run(0.5);
        EXPECT_FALSE(Ui().pfb_Settings->IsVisible() || Ui().pfb_Shop->IsVisible() || Ui().pfb_Popup->IsVisible() ||
                     Ui().pfb_RateGame->IsVisible() || Ui().pfb_Confirm->IsVisible());
        Press(Key::Right);
        EXPECT_EQ(Pressed(), "R");
        Run(1.0);
        EXPECT_EQ(History(), before + 1);
        presses = {};
    }
}

// What Escape does, screen by screen.
TEST_F(Keys, EscapeBacksOutOfWhateverIsOnTop) {
    prefs.SetInt(PrefKey::LevelPassed, 5);
    Play();
    UIManager& ui = Ui();
    // Panels close; the board under them stays.
    for (UIBehavior* screen : {static_cast<UIBehavior*>(ui.pfb_Settings), static_cast<UIBehavior*>(ui.pfb_Shop),
                               static_cast<UIBehavior*>(ui.pfb_Popup), static_cast<UIBehavior*>(ui.pfb_RateGame),
                               static_cast<UIBehavior*>(ui.pfb_Confirm)}) {
        SCOPED_TRACE(screen->GetNode().Name());
        if (screen == ui.pfb_Settings) ui.pfb_Settings->OnSettings();
        if (screen == ui.pfb_Shop) ui.pfb_Shop->OnShop();
        if (screen == ui.pfb_Popup) ui.pfb_Popup->ShowBoughtHintPopUp(3);
        if (screen == ui.pfb_RateGame) ui.pfb_RateGame->Show();
        if (screen == ui.pfb_Confirm) ui.pfb_Settings->OnResetProgress();
        Run(0.5);
        ASSERT_TRUE(screen->IsVisible());
        Press(Key::Escape);
        Run(0.5);
        EXPECT_FALSE(screen->IsVisible());
        EXPECT_TRUE(ui.pfb_Gameplay->IsVisible());
        EXPECT_FALSE(ui.isHome);
        EXPECT_FALSE(world->QuitRequested());
    }
    // The rate dialog's Escape is its Later.
    EXPECT_EQ(RateAnswer::Parse(Facade::Data()->RateGame()).kind, RateAnswer::Kind::Later);
    // The confirmation's Escape is its Cancel: nothing was reset.
    EXPECT_EQ(prefs.GetInt(PrefKey::LevelPassed, -1), 5);

    // Gameplay: home, as the home button. While the planks of the change are up, nothing.
    Press(Key::Escape);
    Run(0.3);
    EXPECT_TRUE(ui.isHome);
    ASSERT_TRUE(ui.pfb_Loading->IsVisible());
    Press(Key::Escape);
    Run(ui.pfb_Loading->Duration());
    EXPECT_FALSE(ui.pfb_Loading->IsVisible());
    EXPECT_FALSE(ui.pfb_Confirm->IsVisible());
    EXPECT_TRUE(ui.pfb_Home->IsVisible());
    // Home: the quit question; Escape is its Cancel, and Quit quits.
    Press(Key::Escape);
    Run(0.5);
    ASSERT_TRUE(ui.pfb_Confirm->IsVisible());
    EXPECT_EQ(ui.pfb_Confirm->title->text, "Quit Sawdust?");
    EXPECT_EQ(ui.pfb_Confirm->yesLabel->text, "Quit");
    EXPECT_EQ(ui.pfb_Confirm->noLabel->text, "Cancel");
    Press(Key::Escape);
    Run(0.5);
    EXPECT_FALSE(ui.pfb_Confirm->IsVisible());
    EXPECT_FALSE(world->QuitRequested());
    // The exit button asks the same.
    Tap(ui.pfb_Home->Control("btnExit"));
    Run(0.5);
    ASSERT_TRUE(ui.pfb_Confirm->IsVisible());
    EXPECT_EQ(ui.pfb_Confirm->title->text, "Quit Sawdust?");
    EXPECT_FALSE(world->QuitRequested());
    Tap(ui.pfb_Confirm->Control("btnYes"));
    EXPECT_TRUE(world->QuitRequested());
}

TEST_F(Keys, EscapeOverAFullScreenAdIsItsCloseButtonOnceItHasOne) {
    Play(AdConfig::Defaults());
    UIManager& ui = Ui();
    ASSERT_NE(app.adOverlays, nullptr);
    Run(3.0); // the ads load
    // An interstitial: nothing until its close button comes, then it closes; the board and
    // home stay where they were.
    app.scene.game->levelStarted = true;
    Facade::Data()->SetLevelPassed(10);
    Tap(ui.pfb_Gameplay->Control("btnReset"));
    ASSERT_TRUE(app.adOverlays->pfb_AdInter->IsVisible());
    Run(0.5);
    Press(Key::Escape);
    Run(0.5);
    EXPECT_TRUE(app.adOverlays->pfb_AdInter->IsVisible());
    EXPECT_FALSE(ui.isHome);
    EXPECT_FALSE(world->QuitRequested());
    Run(3.0);
    Press(Key::Escape);
    EXPECT_FALSE(app.adOverlays->pfb_AdInter->IsVisible());
    EXPECT_FALSE(ui.isHome);

    // A rewarded video closes as its close button would: early, for nothing, and the shop under it stays.
    Run(1.0);
    ui.pfb_Shop->OnShop();
    Run(0.5);
    Tap(ui.pfb_Shop->Control("hint_Ads"));
    ASSERT_TRUE(app.adOverlays->pfb_AdReward->IsVisible());
    const int32_t hints = Facade::Data()->HintCount();
    Run(2.0);
    Press(Key::Escape);
    Run(0.5);
    EXPECT_FALSE(app.adOverlays->pfb_AdReward->IsVisible());
    EXPECT_TRUE(ui.pfb_Shop->IsVisible());
    EXPECT_EQ(Facade::Data()->HintCount(), hints);
    EXPECT_FALSE(world->QuitRequested());
}

TEST_F(Keys, EnterOrSpacePressTheResultScreensNextOnceItShows) {
    for (Key key : {Key::Enter, Key::Space, Key::PadA}) {
        SCOPED_TRACE(static_cast<int>(key));
        Relaunch();
        prefs = engine::MemoryPreferenceStore();
        prefs.SetInt(PrefKey::FirstOpen, 1);
        Build(30, 6);
        StartLevel(app, false);
        Run(4.0);
        Press(Key::Right);
        Run(2.6);
        ASSERT_TRUE(Ui().pfb_Result->IsVisible());
        Press(key); // Next has not grown in yet
        EXPECT_TRUE(Ui().pfb_Result->IsVisible());
        Run(1.5);
        Press(key);
        EXPECT_FALSE(Ui().pfb_Result->IsVisible());
        EXPECT_EQ(Facade::Data()->CurrentLevel(), 1);
        EXPECT_TRUE(Ui().pfb_Gameplay->IsVisible());
    }
}

// A pad's direction is the on-screen pad held: it repeats with "Repeat held keys" off. B backs
// out as Escape does, Start opens the settings from a level and from home.
TEST_F(Keys, APadRepeatsItsDirectionBacksOutWithBAndOpensTheSettingsWithStart) {
    Play();
    ASSERT_EQ(Facade::Data()->KeyRepeat(), 0);
    Hold(Key::PadRight, 0.5);
    EXPECT_EQ(Pressed(), "RRRR");
    presses = {};
    Hold(Key::Right, 0.5); // the keyboard's arrow still moves once
    EXPECT_EQ(Pressed(), "R");

    UIManager& ui = Ui();
    Press(Key::PadStart);
    Run(0.5);
    EXPECT_TRUE(ui.pfb_Settings->IsVisible());
    Press(Key::PadStart); // already open: nothing more
    Press(Key::PadB);
    Run(0.5);
    EXPECT_FALSE(ui.pfb_Settings->IsVisible());
    EXPECT_FALSE(ui.isHome);
    Press(Key::PadB);
    Run(ui.pfb_Loading->Duration() + 0.5);
    EXPECT_TRUE(ui.isHome);
    Press(Key::PadStart);
    Run(0.5);
    EXPECT_TRUE(ui.pfb_Settings->IsVisible());
}

TEST_F(Keys, TheResetQuestionKeepsProgressOnCancelAndResetsOnReset) {
    for (const char* answer : {"btnNo", "btnYes"}) {
        SCOPED_TRACE(answer);
        Relaunch();
        prefs = engine::MemoryPreferenceStore();
        prefs.SetInt(PrefKey::FirstOpen, 1);
        prefs.SetInt(PrefKey::CurrentLevel, 7);
        prefs.SetString(PrefKey::Apple, "0,1,2,3,4,5,6");
        Build(30, 6);
        Run(1.5);
        UIManager& ui = Ui();
        Tap(ui.pfb_Home->Control("btnSettings"));
        Run(0.5);
        Tap(ui.pfb_Settings->Control("resetProgress"));
        Run(0.5);
        // Nothing is reset by the tap itself.
        ASSERT_TRUE(ui.pfb_Confirm->IsVisible());
        EXPECT_EQ(ui.pfb_Confirm->title->text, "Reset all progress?");
        EXPECT_EQ(ui.pfb_Confirm->yesLabel->text, "Reset");
        EXPECT_EQ(ui.pfb_Confirm->noLabel->text, "Cancel");
        EXPECT_EQ(prefs.GetInt(PrefKey::CurrentLevel, -1), 7);
        Tap(ui.pfb_Confirm->Control(answer));
        Run(0.5);
        EXPECT_FALSE(ui.pfb_Confirm->IsVisible());
        const bool reset = std::string(answer) == "btnYes";
        EXPECT_EQ(prefs.GetInt(PrefKey::CurrentLevel, -1), reset ? 0 : 7);
        EXPECT_EQ(prefs.GetString(PrefKey::Apple, "?"), reset ? "" : "0,1,2,3,4,5,6");
        // A second tap on a closing question is not a second answer.
        Tap(ui.pfb_Confirm->Control("btnYes"));
        EXPECT_EQ(prefs.GetInt(PrefKey::CurrentLevel, -1), reset ? 0 : 7);
    }
}

} // namespace

namespace {
// A browser tab has nothing to quit: no exit button, and Escape on home asks nothing.
TEST_F(Keys, WhereTheGameCannotQuitThereIsNoExitButtonAndEscapeAsksNothing) {
    prefs.SetInt(PrefKey::FirstOpen, 1);
    world->SetPrefs(&prefs);
    engine::UiSystem::Of(*world).SetScreenSize(1080, 1920);
    AppOptions options{std::string(SAWDUST_ASSET_DIR) + "/screens", std::nullopt, platform::RegularFileReader()};
    options.canQuit = false;
    app = BuildApp(*world, Planks(4), Levels(2, true), options);
    ASSERT_EQ(app.error, "");
    Run(1.5);
    EXPECT_FALSE(Ui().pfb_Home->btnExit->GetNode().ActiveInHierarchy());
    Press(Key::Escape);
    Run(0.5);
    EXPECT_FALSE(Ui().pfb_Confirm->IsVisible());
    EXPECT_FALSE(world->QuitRequested());
    EXPECT_TRUE(Ui().pfb_Home->IsVisible());
}
} // namespace
