// My levels: the codes kept under their own keys, and the home screen's third tab that lists,
// plays, marks and deletes them.
#include <gtest/gtest.h>

#include <string>

#include "AppFixture.h"
#include "board/LevelCode.h"
#include "engine/ui/Text.h"
#include "progress/MyLevels.h"
#include "ui/ButtonEffect.h"
#include "ui/Confirm.h"
#include "ui/EditorPlay.h"
#include "ui/Gameplay.h"
#include "ui/Home.h"
#include "ui/LevelList.h"
#include "ui/MyLevelsList.h"
#include "ui/Result.h"

namespace {

// Checks the store of kept level codes first on its own, over an in-memory preference store, and
// then through the app's home tab. The levels are one row high and are won by a single step right,
// which keeps each play short. Codes sit in one comma-separated string and win marks in a parallel
// string of 0 and 1, so positions in the two must stay in step. Tests build a new MyLevels on the
// same preferences to see what was really written, not what an older object remembers.
std::string Code(int width, std::vector<GridPos> cells, const char* name) {
    LevelData d;
    d.Width = width;
    d.Height = 1;
    d.ListPosBluePrintBlock = std::move(cells);
    return sawdust::EncodeLevel(d, name).code;
}

TEST(MyLevelsStore, KeepsCodesAndMarksUnderItsOwnKeysAcrossRestarts) {
    engine::MemoryPreferenceStore store;
    store.SetString(PrefKey::Apple, "0101");
    const std::string a = Code(2, {{2, 1}}, "A"), b = Code(3, {{3, 1}}, "B");
    {
        MyLevels kept(store);
        EXPECT_TRUE(kept.Add(a));
        EXPECT_TRUE(kept.Add(b));
        // A repeat counts as success but adds no second entry; the list read back below is still
        // just a and b.
        EXPECT_TRUE(kept.Add(a)) << "kept already";
        // A comma separates the stored codes, so an entry containing one would come back as two.
        EXPECT_FALSE(kept.Add("x,y"));
        kept.MarkWon(1);
    }
    MyLevels again(store);
    EXPECT_EQ(again.Codes(), (std::vector<std::string>{a, b}));
    EXPECT_FALSE(again.Won(0));
    EXPECT_TRUE(again.Won(1));
    // B sits at index 1 with its mark. Removing index 0 moves it to 0, and the mark has to shift
    // with it or it would be lost or fall on another level.
    again.Remove(0);
    EXPECT_EQ(MyLevels(store).Codes(), (std::vector<std::string>{b}));
    EXPECT_TRUE(MyLevels(store).Won(0)) << "the mark moves with its level";
    EXPECT_EQ(store.GetString(PrefKey::Apple), "0101");
    for (const auto& [key, value] : store.Values())
        EXPECT_TRUE(key == PrefKey::Apple || key == MyLevelsKey::Codes || key == MyLevelsKey::Won) << key;

    // A damaged value loses no good entry and makes none up.
    store.SetString(MyLevelsKey::Codes, ",," + a + ",,");
    store.SetString(MyLevelsKey::Won, "x");
    EXPECT_EQ(MyLevels(store).Codes(), (std::vector<std::string>{a}));
    EXPECT_FALSE(MyLevels(store).Won(0));
}

class MyLevelsTab : public apptest::AppTest {
protected:
    pfb_MyLevels& Mine() { return *app.ui->pfb_MyLevels; }
    // Codes a test wants listed go into prefs before this call, which builds the app, lets the
    // home screen come up and taps the tab.
    void Open() {
        prefs.SetInt(PrefKey::FirstOpen, 1);
        Build();
        ASSERT_EQ(app.error, "");
        Run(2.0);
        Tap(&app.ui->pfb_Home->btnMine->GetNode());
        Run(0.5);
        ASSERT_TRUE(Mine().IsVisible());
    }
};

TEST_F(MyLevelsTab, ListsTheKeptLevelsPlaysOneMarksItsWinAndDeletesAfterAsking) {
    const std::string good = Code(2, {{2, 1}}, "Step");
    // The damaged entry comes first on purpose: the good level is cell 0 on the tab but entry 1 in
    // the store, so any mix-up of the two indexes shows in the mark and in the deletion.
    prefs.SetString(MyLevelsKey::Codes, "damaged," + good);
    Open();
    ASSERT_EQ(Mine().Levels().size(), 1u) << "a code that no longer reads is left out";
    EXPECT_EQ(Mine().cells[0].name->text, "Step");
    EXPECT_TRUE(Mine().cells[0].root->ActiveSelf());
    EXPECT_FALSE(Mine().cells[1].root->ActiveSelf());
    EXPECT_FALSE(Mine().cells[0].apple->ActiveSelf());
    EXPECT_FALSE(app.ui->pfb_Home->MenuZone->GetNode().ActiveSelf()) << "in the list's place";

    Tap(&Mine().cells[0].play->GetNode());
    Run(1.0);
    ASSERT_TRUE(app.ui->pfb_Gameplay->IsVisible());
    EXPECT_FALSE(Mine().IsVisible());
    // The level needs time to be set up before it takes a key.
    Run(3.0);
    Press(engine::Key::Right);
    Run(6.0);
    ASSERT_TRUE(app.ui->pfb_Result->IsVisible());
    Tap(&app.ui->pfb_Result->btnNext->GetNode());
    Run(1.5);
    EXPECT_TRUE(app.ui->pfb_Home->IsVisible());
    EXPECT_TRUE(Mine().IsVisible()) << "back on the tab it was played from";
    EXPECT_TRUE(Mine().cells[0].apple->ActiveSelf());
    // One mark per stored code, the unreadable one included: 0 for the damaged entry, 1 for the
    // level just won.
    EXPECT_EQ(prefs.GetString(MyLevelsKey::Won), "01");

    // Cancel keeps it; Delete removes it from the store too.
    Tap(&Mine().cells[0].remove->GetNode());
    Run(0.5);
    ASSERT_TRUE(app.ui->pfb_Confirm->IsAsking());
    EXPECT_EQ(app.ui->pfb_Confirm->title->text, "Delete \"Step\"?");
    Tap(&app.ui->pfb_Confirm->btnNo->GetNode());
    Run(0.5);
    EXPECT_EQ(Mine().Levels().size(), 1u);
    Tap(&Mine().cells[0].remove->GetNode());
    Run(0.5);
    Tap(&app.ui->pfb_Confirm->btnYes->GetNode());
    Run(0.5);
    EXPECT_TRUE(Mine().Levels().empty());
    EXPECT_FALSE(Mine().cells[0].root->ActiveSelf());
    // The entry that cannot be read is hidden from the list but stays in the store; deleting cell
    // 0 must not take entry 0.
    EXPECT_EQ(MyLevels(prefs).Codes(), (std::vector<std::string>{"damaged"})) << "only the deleted one goes";

    // The other tabs bring the list back.
    Tap(&app.ui->pfb_Home->btnHard->GetNode());
    Run(0.5);
    EXPECT_FALSE(Mine().IsVisible());
    EXPECT_TRUE(app.ui->pfb_Home->MenuZone->GetNode().ActiveSelf());
    EXPECT_TRUE(app.ui->pfb_Home->hard);
}

TEST_F(MyLevelsTab, ALevelOpenedFromACodePlaysAtOnceAndLeavingItOffersToKeepIt) {
    prefs.SetInt(PrefKey::FirstOpen, 1);
    Build();
    ASSERT_EQ(app.error, "");
    const std::string code = Code(2, {{2, 1}}, "Gift");
    const LevelLoad level = sawdust::DecodeLevelCode(code);
    ASSERT_TRUE(level) << level.error;
    // Refusing comes first because it leaves the store empty, so the second round is asked again.
    // The other way round the level would already be kept and no question would come.
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        OpenCodeLevel(*level.level);
        Run(4.0);
        EXPECT_TRUE(app.ui->pfb_Gameplay->IsVisible()) << "straight into play";
        EXPECT_FALSE(app.ui->pfb_Home->IsVisible());
        // This mark on the game sets the level apart from the shipped lists; the question on
        // leaving is for such a level.
        ASSERT_TRUE(app.scene.game->ownLevel);
        EXPECT_EQ(app.scene.game->CurrentLevelConfig->Name, "Gift");
        Press(engine::Key::Right);
        Run(6.0);
        ASSERT_TRUE(app.ui->pfb_Result->IsVisible());
        Tap(&app.ui->pfb_Result->btnNext->GetNode());
        Run(2.5);
        ASSERT_TRUE(app.ui->pfb_Confirm->IsAsking());
        EXPECT_EQ(app.ui->pfb_Confirm->title->text, "Keep \"Gift\" in My levels?");
        Tap(&(keep ? app.ui->pfb_Confirm->btnYes : app.ui->pfb_Confirm->btnNo)->GetNode());
        Run(0.5);
        // Read afresh from the preferences, so a yes must have been written and a no must have
        // left nothing behind.
        EXPECT_EQ(MyLevels(prefs).Codes(), keep ? std::vector<std::string>{code} : std::vector<std::string>{});
        EXPECT_EQ(Mine().IsVisible(), keep) << "kept, it shows on its tab";
    }
    // Kept already: no question, and its win marks it.
    OpenCodeLevel(*level.level);
    Run(4.0);
    Press(engine::Key::Right);
    Run(6.0);
    Tap(&app.ui->pfb_Result->btnNext->GetNode());
    // As long a wait as in the rounds above, where the question was up by then, so its absence
    // here means something.
    Run(2.5);
    EXPECT_FALSE(app.ui->pfb_Confirm->IsAsking());
    EXPECT_TRUE(MyLevels(prefs).Won(0));
}

TEST_F(MyLevelsTab, PagesHoldFourLevelsEach) {
    std::string codes;
    // The five levels are alike except for their names, A to E, which makes their codes differ;
    // equal codes would not stand for five kept levels.
    for (int i = 0; i < 5; ++i) codes += (i ? "," : "") + Code(2, {{2, 1}}, std::string(1, static_cast<char>('A' + i)).c_str());
    prefs.SetString(MyLevelsKey::Codes, codes);
    Open();
    ASSERT_EQ(Mine().Levels().size(), 5u);
    EXPECT_EQ(Mine().pageText->text, "1/2");
    EXPECT_FALSE(Mine().btnPrev->GetNode().ActiveSelf());
    Tap(&Mine().btnNext->GetNode());
    EXPECT_EQ(Mine().pageText->text, "2/2");
    // Five levels make a page of four and a page of one. E has index 4, so it takes the first cell
    // of page two and the second cell is hidden.
    EXPECT_EQ(Mine().cells[0].name->text, "E");
    EXPECT_FALSE(Mine().cells[1].root->ActiveSelf());
    // The arrows show only where there is a page to go to: no previous on the first page, no next
    // on the last.
    EXPECT_FALSE(Mine().btnNext->GetNode().ActiveSelf());
}

} // namespace
