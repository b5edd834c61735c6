// The player's own keys: what they press on the board, what is refused, and how they are kept.
#include <string>
#include <vector>

#include "flow/Facade.h"
#include "progress/PlayerData.h"
#include "ui/AppFixture.h"
#include "engine/ui/Text.h"
#include "ui/Access.h"
#include "ui/Confirm.h"
#include "ui/Controls.h"
#include "ui/Focus.h"
#include "ui/Gameplay.h"
#include "ui/GameplayButton.h"
#include "ui/KeyMap.h"
#include "ui/Panels.h"
#include "ui/UIManager.h"
#include "worm/UndoManager.h"

using namespace apptest;
using engine::Key;

namespace {

using Chord = KeyMap::Chord;

// Right on L, undo on U and Ctrl+Z, redo on I, reset on P; the rest as they come.
KeyMap Remapped() {
    // Set answers with a refusal or with nothing, so EXPECT_FALSE here means the key was taken.
    KeyMap m = KeyMap::Defaults();
    EXPECT_FALSE(m.Set(KeyMap::kRight, 0, {Key::L}));
    // An empty chord clears a slot. Right's second slot held D, so D is left with no action.
    EXPECT_FALSE(m.Set(KeyMap::kRight, 1, {}));
    EXPECT_FALSE(m.Set(KeyMap::kUndo, 0, {Key::U}));
    // Undo starts as Z, Backspace, Ctrl+Z, Space in slots 0 to 3. With U in slot 0 and slots 1 and
    // 3 cleared, only slot 2, Ctrl+Z, is left of the old keys.
    EXPECT_FALSE(m.Set(KeyMap::kUndo, 1, {}));
    EXPECT_FALSE(m.Set(KeyMap::kUndo, 3, {}));
    // Only slot 0, the plain Y, is replaced; Ctrl+Y and Ctrl+Shift+Z stay with redo.
    EXPECT_FALSE(m.Set(KeyMap::kRedo, 0, {Key::I}));
    EXPECT_FALSE(m.Set(KeyMap::kReset, 0, {Key::P}));
    return m;
}

// Tests that need stored keys put them in prefs before Play, which builds the app on those prefs.
// Step then presses a key, and the change in History tells what it did: +1 for a move or a redo,
// -1 for an undo, 0 for nothing.
class KeyMapGame : public AppTest {
protected:
    // A returning player on a plank of 24 cells whose last cell stays, the worm resting.
    void Play() {
        prefs.SetInt(PrefKey::FirstOpen, 1);
        world->SetPrefs(&prefs);
        engine::UiSystem::Of(*world).SetScreenSize(1080, 1920);
        std::vector<LevelConfig> levels = Levels(3, false);
        // The plank is long so that a few steps right do not win the level, which would end the
        // play the tests measure.
        for (LevelConfig& c : levels) {
            c.LevelData.Width = 24;
            c.LevelData.ListPosBluePrintBlock = {{24, 1}};
        }
        app = BuildApp(*world, levels, Levels(2, true),
                       {std::string(SAWDUST_ASSET_DIR) + "/screens", std::nullopt, platform::RegularFileReader()});
        ASSERT_EQ(app.error, "");
        StartLevel(app, false);
        Run(4.0);
    }
    size_t History() const { return UndoManager::Instance()->movementDatas.size(); }
    // The second after the press gives the move time to end before the history is read or the next
    // key comes.
    void Step(Key key) {
        Press(key);
        Run(1.0);
    }
};

} // namespace

TEST(KeyMapText, TheStoredFormRoundTripsAndAnythingElseIsTheDefaults) {
    const KeyMap defaults = KeyMap::Defaults();
    // The exact text is pinned because it is what the preferences keep: actions in this order,
    // slots split by commas, Ctrl written before Shift, and no mark for unused slots at the end.
    EXPECT_EQ(defaults.Serialize(),
              "Up=Up,W;Down=Down,S;Left=Left,A;Right=Right,D;Undo=Z,Backspace,Ctrl+Z,Space;"
              "Redo=Y,Ctrl+Y,Ctrl+Shift+Z;Reset=R;Hint=H");
    EXPECT_EQ(KeyMap::Parse(defaults.Serialize()), defaults);
    const KeyMap mine = Remapped();
    // Were the two maps equal, the round trip below would also pass with a Parse that only ever
    // gave the defaults.
    ASSERT_NE(mine, defaults);
    // Undo has an emptied slot between U and Ctrl+Z here, so this also covers a map with a gap.
    EXPECT_EQ(KeyMap::Parse(mine.Serialize()), mine);
    EXPECT_EQ(KeyMap::Parse(mine.Serialize()).Serialize(), mine.Serialize());

    // One bad entry spoils the whole text. The longer texts give Up without W or with other keys,
    // so a parser that kept their good entries would not end up equal to the defaults. The four
    // without a note have a modifier twice, a stray byte after a key, empty entries at the end,
    // and a modifier with no key.
    const char* junk[] = {
        "",                                                        // nothing stored yet
        "garbage",                                                 // no entries at all
        "Up=Up;Down=Down;Left=Left;Right=Right;Undo=Z;Redo=Y;Reset=R", // an action missing
        "Up=Up;Down=Down;Left=Left;Right=Right;Undo=Z;Redo=Y;Reset=R;Hint=H;Jump=J", // unknown one
        "Up=Up;Up=W;Down=Down;Left=Left;Right=Right;Undo=Z;Redo=Y;Reset=R;Hint=H",  // twice
        "Up=Up;Down=Up;Left=Left;Right=Right;Undo=Z;Redo=Y;Reset=R;Hint=H",         // a clash
        "Up=Escape;Down=Down;Left=Left;Right=Right;Undo=Z;Redo=Y;Reset=R;Hint=H",   // not bindable
        "Up=Q,W,E,T,G;Down=Down;Left=Left;Right=Right;Undo=Z;Redo=Y;Reset=R;Hint=H", // five slots
        "Up=Ctrl+Ctrl+W;Down=Down;Left=Left;Right=Right;Undo=Z;Redo=Y;Reset=R;Hint=H",
        "Up=Up;Down=Down;Left=Left;Right=Right;Undo=Z;Redo=Y;Reset=R;Hint=H\xff",
        "Up=Up;Down=Down;Left=Left;Right=Right;Undo=Z;Redo=Y;Reset=R;Hint=H;;",
        "Up=Up;Down=Down;Left=Left;Right=Right;Undo=Z;Redo=Y;Reset=R;Hint=Shift+",
    };
    for (const char* text : junk) {
        SCOPED_TRACE(text);
        EXPECT_EQ(KeyMap::Parse(text), defaults);
    }
    // An action may be left with no keys on purpose: that is kept.
    KeyMap none = KeyMap::Defaults();
    for (int slot = 0; slot < KeyMap::kSlots; ++slot) ASSERT_FALSE(none.Set(KeyMap::kHint, slot, {}));
    // The stored text must still name Hint, since a text with an action missing is junk and would
    // bring H back.
    EXPECT_EQ(KeyMap::Parse(none.Serialize()), none);
}

TEST(KeyMapText, AKeyAnotherActionHasIsRefusedNamingItAndChangesNothing) {
    KeyMap m = KeyMap::Defaults();
    const struct {
        KeyMap::Action action;
        Chord chord;
        KeyMap::Action owner;
        const char* message;
    } cases[] = {{KeyMap::kUp, {Key::Down}, KeyMap::kDown, "Down is already Down"},
                 {KeyMap::kHint, {Key::Z}, KeyMap::kUndo, "Z is already Undo"},
                 {KeyMap::kUndo, {Key::Z, true, true}, KeyMap::kRedo, "Ctrl+Shift+Z is already Redo"},
                 {KeyMap::kLeft, {Key::R}, KeyMap::kReset, "R is already Reset"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Slot 0 already holds a key of the action's own, so a refusal has to leave that key in
        // place. The map is shared by the cases: each one starts from the defaults only because
        // the one before changed nothing.
        const std::optional<KeyMap::Refusal> refused = m.Set(c.action, 0, c.chord);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->clash, c.owner);
        EXPECT_EQ(refused->message, c.message);
        EXPECT_EQ(m, KeyMap::Defaults());
    }
    // No action has Escape, yet it is refused: on the controls page it is the key that cancels the
    // wait.
    ASSERT_TRUE(m.Set(KeyMap::kUp, 0, {Key::Escape}));
    EXPECT_FALSE(m.Set(KeyMap::kUp, 1, {Key::Up})); // its own key again, in another slot
    // A clash needs the same modifiers too. Undo has Z and Ctrl+Z and redo has Ctrl+Shift+Z, and
    // Shift+Z is still none of them.
    EXPECT_FALSE(m.Set(KeyMap::kUp, 0, {Key::Z, false, true})); // Shift+Z is free
}

TEST_F(KeyMapGame, RemappedKeysMoveUndoRedoAndResetAndTheOldOnesNoLonger) {
    prefs.SetString(PrefKey::KeyMap, Remapped().Serialize());
    Play();
    const size_t start = History();
    // The order matters, as a dead key proves something only when its old action could have shown.
    // Z, Backspace and Space come while there is a move to undo, and Y comes after Ctrl+Z has left
    // one to redo. From start the count goes +2, +1, +2, +1 and ends at start + 1.
    const struct {
        Key key;
        bool ctrl;
        int change; // in the move history
    } steps[] = {
        {Key::L, false, +1},     {Key::L, false, +1},     // right, twice
        {Key::Right, false, 0},  {Key::D, false, 0},      // no longer right
        {Key::U, false, -1},                               // undo
        {Key::Z, false, 0},      {Key::Backspace, false, 0}, {Key::Space, false, 0},
        {Key::I, false, +1},                               // redo
        {Key::Z, true, -1},                                // Ctrl+Z is still an undo
        {Key::Y, false, 0},                                // no longer a redo
        {Key::R, false, 0},                                // no longer a reset
    };
    size_t expected = start;
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << "key " << static_cast<int>(s.key) << " ctrl " << s.ctrl);
        world->GetInput().SetKey(Key::Ctrl, s.ctrl);
        Step(s.key);
        // Ctrl is let go after each step, so the next key is not read as a chord.
        world->GetInput().SetKey(Key::Ctrl, false);
        // The sum is made in a signed type because change can be -1 and the count is unsigned.
        expected = static_cast<size_t>(static_cast<long>(expected) + s.change);
        EXPECT_EQ(History(), expected);
    }
    // At least one move is in the history here, so the zero below is the reset's doing.
    Step(Key::P); // the reset
    EXPECT_EQ(History(), 0u);
}

TEST_F(KeyMapGame, JunkStoredPlaysTheDefaultsAndIsNotRewritten) {
    prefs.SetString(PrefKey::KeyMap, "Right=\x01\x02;;;=");
    Play();
    const size_t start = History();
    Step(Key::Right);
    EXPECT_EQ(History(), start + 1);
    Step(Key::Z);
    EXPECT_EQ(History(), start);
    // The defaults are used in place of the junk but not saved over it.
    EXPECT_EQ(prefs.GetString(PrefKey::KeyMap, ""), "Right=\x01\x02;;;=");
}

TEST_F(KeyMapGame, TheMapSurvivesARestartAndTheProgressResetClearsIt) {
    Play();
    Facade::Data()->SetKeyMap(Remapped().Serialize());
    // The preferences outlive the relaunch, so the map has to come back from its stored text.
    Relaunch();
    Play();
    const size_t start = History();
    // Both keys are tried: a map fallen back to the defaults would move on Right and not on L.
    Step(Key::Right);
    EXPECT_EQ(History(), start);
    Step(Key::L);
    EXPECT_EQ(History(), start + 1);

    Tap(app.ui->pfb_Gameplay->Control("btnSettings"));
    Run(0.5);
    Tap(app.ui->pfb_Settings->Control("resetProgress"));
    Run(0.5);
    Tap(app.ui->pfb_Confirm->Control("btnYes"));
    Run(1.0);
    // The fallback "x" tells an emptied entry from a removed one: the reset stores an empty text,
    // which Parse reads as the defaults.
    EXPECT_EQ(prefs.GetString(PrefKey::KeyMap, "x"), "");
    EXPECT_EQ(Facade::Data()->KeyMap(), "");
    Relaunch();
    Play();
    const size_t again = History();
    Step(Key::Right);
    EXPECT_EQ(History(), again + 1);
}

TEST_F(KeyMapGame, ThePageSetsAKeyRefusesAClashCancelsOnEscapeAndResetsToDefaults) {
    Play();
    UIManager& ui = *app.ui;
    Tap(ui.pfb_Gameplay->Control("btnSettings"));
    Run(0.5);
    Tap(ui.pfb_Settings->Control("btnAccess"));
    Run(0.5);
    Tap(ui.pfb_Access->Control("btnControls"));
    Run(0.5);
    pfb_Controls& page = *ui.pfb_Controls;
    ASSERT_TRUE(page.IsVisible());
    // Reads the label afresh on each call. The digit ending a field's name is the slot, "-" stands
    // for an empty slot and "..." for one waiting for its key.
    const auto shown = [&](const char* field) {
        return page.Control(field)->Find("Key")->GetComponent<engine::Text>()->text;
    };
    EXPECT_EQ(shown("slotRight0"), "Right");
    EXPECT_EQ(shown("slotRedo2"), "Ctrl+Shift+Z");
    EXPECT_EQ(shown("slotHint1"), "-");

    // Right's first slot takes L: shown and stored.
    Tap(page.Control("slotRight0"));
    EXPECT_EQ(shown("slotRight0"), "...");
    Press(Key::L);
    EXPECT_EQ(shown("slotRight0"), "L");
    // Had the page stored a text that Parse rejects, this would read the default Right and not L.
    EXPECT_EQ(KeyMap::Parse(prefs.GetString(PrefKey::KeyMap, "")).At(KeyMap::kRight, 0), (KeyMap::Chord{Key::L}));
    // The refusal and the cancel below must both leave exactly this text stored.
    const std::string withL = prefs.GetString(PrefKey::KeyMap, "");

    // A key undo has is refused, naming undo; nothing changes.
    Tap(page.Control("slotHint0"));
    Press(Key::Z);
    EXPECT_EQ(page.message->text, "Z is already Undo");
    EXPECT_EQ(shown("slotHint0"), "H");
    EXPECT_EQ(prefs.GetString(PrefKey::KeyMap, ""), withL);

    // Escape while waiting cancels and leaves the page up; a second closes it.
    Tap(page.Control("slotHint0"));
    Press(Key::Escape);
    // The page is given the same half second in which it closes further down, so a page on its way
    // out would be caught here.
    Run(0.5);
    EXPECT_TRUE(page.IsVisible());
    EXPECT_FALSE(page.Waiting());
    EXPECT_EQ(shown("slotHint0"), "H");
    EXPECT_EQ(prefs.GetString(PrefKey::KeyMap, ""), withL);
    Press(Key::Escape);
    Run(0.5);
    EXPECT_FALSE(page.IsVisible());
    EXPECT_TRUE(ui.pfb_Access->IsVisible());
    // Access and then Settings still lie over the board and take one Escape each; the board gets
    // its keys only when both are gone.
    Press(Key::Escape);
    Run(0.5);
    Press(Key::Escape);
    Run(0.5);
    ASSERT_FALSE(ui.pfb_Settings->IsVisible());

    // On the board L moves right, the arrow no longer.
    const size_t start = History();
    Step(Key::Right);
    EXPECT_EQ(History(), start);
    Step(Key::L);
    EXPECT_EQ(History(), start + 1);

    // Reset to defaults: the arrow again.
    Tap(ui.pfb_Gameplay->Control("btnSettings"));
    Run(0.5);
    Tap(ui.pfb_Settings->Control("btnAccess"));
    Run(0.5);
    Tap(ui.pfb_Access->Control("btnControls"));
    Run(0.5);
    EXPECT_EQ(shown("slotRight0"), "L");
    Tap(page.Control("btnDefaults"));
    EXPECT_EQ(shown("slotRight0"), "Right");
    // Compares what would be loaded, which holds for the defaults written out as well as for an
    // empty entry.
    EXPECT_EQ(KeyMap::Parse(prefs.GetString(PrefKey::KeyMap, "")), KeyMap::Defaults());
    // One Escape for each open panel: controls, access, settings.
    for (int i = 0; i < 3; ++i) {
        Press(Key::Escape);
        Run(0.5);
    }
    ASSERT_FALSE(ui.pfb_Settings->IsVisible());
    Step(Key::Right);
    // One move from L before the defaults came back and one from the arrow now.
    EXPECT_EQ(History(), start + 2);
}

// Without a pointer: Tab walks to a slot and Enter presses it. That Enter starts the wait and
// is not taken as the slot's new key; the next key is.
TEST_F(KeyMapGame, TheEnterThatPressesAFocusedSlotIsNotItsNewKey) {
    Play();
    UIManager& ui = *app.ui;
    Tap(ui.pfb_Gameplay->Control("btnSettings"));
    Run(0.5);
    Tap(ui.pfb_Settings->Control("btnAccess"));
    Run(0.5);
    Tap(ui.pfb_Access->Control("btnControls"));
    Run(0.5);
    pfb_Controls& page = *ui.pfb_Controls;
    const FocusControl* focus = FocusControl::Of(*world);
    ASSERT_NE(focus, nullptr);
    // This slot is empty by default, so whatever key turns up in it was put there by this test.
    engine::Node* slot = page.Control("slotHint1");
    // The focus is checked before each Tab, so the walk stops on the slot; the limit of 60 ends it
    // if the slot is never reached, and the check after it then fails.
    for (int i = 0; i < 60 && focus->Focused() != slot; ++i) Press(Key::Tab);
    ASSERT_EQ(focus->Focused(), slot);
    Press(Key::Enter);
    // Had the Enter been taken as the new key, the wait would already be over here.
    EXPECT_TRUE(page.Waiting());
    EXPECT_EQ(slot->Find("Key")->GetComponent<engine::Text>()->text, "...");
    Press(Key::J);
    EXPECT_FALSE(page.Waiting());
    EXPECT_EQ(KeyMap::Parse(prefs.GetString(PrefKey::KeyMap, "")).At(KeyMap::kHint, 1), (KeyMap::Chord{Key::J}));
}
