// The daily card and calendar on the home screen, on a clock the test sets: the day's level
// made over frames, played, its win kept under its own key and the streak counted.
#include <string>

#include "board/DailyLevel.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "progress/DailyRecord.h"
#include "progress/PlayerData.h"
#include "solver/Date.h"
#include "solver/Generator.h"
#include "ui/AppFixture.h"
#include "ui/Confirm.h"
#include "ui/DailyCalendar.h"
#include "ui/DailyCard.h"
#include "ui/Decor.h"
#include "ui/Gameplay.h"
#include "ui/Home.h"
#include "ui/LevelList.h"
#include "ui/Result.h"

using namespace apptest;
namespace solver = sawdust::solver;

namespace {

class DailyCardTest : public AppTest {
protected:
    const int64_t today = solver::DayNumber({2027, 1, 5});

    void Start(const std::string& wins = "") {
        clock.Set(today * 86400 + 12 * 3600);
        Services::Install(&clock);
        prefs.SetInt(PrefKey::FirstOpen, 1);
        if (!wins.empty()) prefs.SetString(PrefKey::DailyWins, wins);
        Build();
        ASSERT_EQ(app.error, "");
        card = DailyCard::Instance();
        ASSERT_NE(card, nullptr);
    }
    // Frames until the card has today's level; false if that takes more than `seconds`.
    bool WaitForToday(double seconds = 10.0) {
        for (double t = 0; t < seconds; t += 1.0 / 60.0) {
            if (card->Levels().Find(today)) return true;
            Run(1.0 / 60.0);
        }
        return false;
    }
    // Plays commands on the gameplay screen, each once the board rests.
    void Moves(const std::string& moves) {
        pfb_Gameplay& g = *app.ui->pfb_Gameplay;
        for (char c : moves) {
            c == 'U' ? g.OnUp() : c == 'D' ? g.OnDown() : c == 'L' ? g.OnLeft() : g.OnRight();
            Run(1.0);
        }
    }
    DailyRecord Wins() const { return DailyRecord::Parse(prefs.GetString(PrefKey::DailyWins, "")); }

    FixedClock clock;
    DailyCard* card = nullptr;
};

TEST_F(DailyCardTest, TodaysLevelIsMadeOverFramesPlayedAndKeptAsWon) {
    Start(std::to_string(today - 1) + "," + std::to_string(today - 2));
    const solver::Level level = solver::GenerateDaily(today);
    // Made a slice a frame: not there on the first frame, there well within a second.
    Run(1.0 / 60.0);
    EXPECT_FALSE(card->Levels().Find(today));
    ASSERT_TRUE(WaitForToday(1.0));
    Run(0.1);
    EXPECT_EQ(card->title->text, "Daily 2027-01-05");
    EXPECT_EQ(card->status->text, "Today's level is ready");
    EXPECT_EQ(card->streak->text, "Streak 2");
    EXPECT_TRUE(card->thumbnail->GetNode().ActiveInHierarchy());
    EXPECT_EQ(card->thumbnail->Level().ListPosBluePrintBlock, LevelConfigOf(level).LevelData.ListPosBluePrintBlock);

    Run(2.0); // the list grows in first
    Tap(app.ui->pfb_Home->Control("btnDaily"));
    Run(4.0);
    GameManager* game = GameManager::Instance();
    ASSERT_EQ(game->dailyDay, today);
    ASSERT_EQ(game->CurrentLevelConfig, &game->dailyLevel);
    EXPECT_EQ(game->dailyLevel.Solution, level.solution);
    EXPECT_TRUE(app.ui->pfb_Gameplay->IsVisible());
    // A reset builds the day's level again, not a level of the lists.
    app.ui->pfb_Gameplay->OnReset();
    Run(4.0);
    EXPECT_EQ(game->CurrentLevelConfig, &game->dailyLevel);

    Moves(level.solution);
    Run(4.0);
    ASSERT_TRUE(game->win);
    EXPECT_TRUE(app.ui->pfb_Result->IsVisible());
    EXPECT_EQ(app.ui->pfb_Result->levelText->text, "Daily 2027-01-05");
    EXPECT_TRUE(app.ui->pfb_Result->parMark->ActiveInHierarchy());
    EXPECT_TRUE(Wins().Won(today));
    // The lists' progress is not the day's.
    EXPECT_EQ(prefs.GetString(PrefKey::Apple, ""), "");
    EXPECT_EQ(prefs.GetInt(PrefKey::LevelPassed, 0), 0);
    EXPECT_EQ(prefs.GetInt(PrefKey::CurrentLevel, 0), 0);

    // Next has no next day: it goes home, where the card says so.
    app.ui->pfb_Result->OnNext();
    Run(3.0);
    EXPECT_TRUE(app.ui->pfb_Home->IsVisible());
    EXPECT_EQ(card->status->text, "Done: well carved!");
    EXPECT_EQ(card->streak->text, "Streak 3");

    // A level of the list picked after the day's is the list's again.
    EnterLevel(false, 0, true);
    Run(4.0);
    EXPECT_EQ(game->dailyDay, -1);
    EXPECT_EQ(game->CurrentLevelConfig, &game->ListLevel[0]);
}

TEST_F(DailyCardTest, CalendarShowsTheLastThirtyDaysAndPlaysAMissedOne) {
    Start(std::to_string(today - 3));
    ASSERT_TRUE(WaitForToday());
    Run(2.0);
    Tap(app.ui->pfb_Home->Control("btnDays"));
    Run(1.0);
    pfb_Daily& calendar = *app.ui->pfb_Daily;
    ASSERT_TRUE(calendar.IsOpen());
    ASSERT_EQ(calendar.days.size(), static_cast<size_t>(DailyCard::kCalendarDays));
    EXPECT_EQ(calendar.days.front()->day, today - 29);
    EXPECT_EQ(calendar.days.back()->day, today);
    EXPECT_EQ(calendar.days.back()->label->text, "5");
    EXPECT_EQ(calendar.days[26]->back->color, pfb_Daily::kWonColour);
    EXPECT_EQ(calendar.days.back()->back->color, pfb_Daily::kTodayColour);
    EXPECT_EQ(calendar.days[25]->back->color, pfb_Daily::kOpenColour);

    // Escape closes the calendar; it does not ask to quit.
    Press(engine::Key::Escape);
    Run(0.5);
    EXPECT_FALSE(calendar.IsOpen());
    EXPECT_FALSE(app.ui->pfb_Confirm->IsAsking());

    // Only the calendar's days are played.
    EXPECT_FALSE(card->Play(today + 1));
    EXPECT_FALSE(card->Play(today - DailyCard::kCalendarDays));

    calendar.Open();
    Run(0.5);
    Tap(&calendar.days[20]->GetNode());
    EXPECT_EQ(card->Waiting(), today - 9) << "its level is made first";
    for (int frame = 0; frame < 600 && card->Waiting() >= 0; ++frame) Run(1.0 / 60.0);
    Run(1.0);
    GameManager* game = GameManager::Instance();
    EXPECT_EQ(game->dailyDay, today - 9);
    EXPECT_FALSE(calendar.IsOpen());
    const solver::Level level = solver::GenerateDaily(today - 9);
    EXPECT_EQ(game->dailyLevel.Solution, level.solution);
    Run(3.0);
    Moves(level.solution);
    Run(4.0);
    EXPECT_TRUE(Wins().Won(today - 9));
    EXPECT_EQ(Wins().Count(), 2u);
}

// A damaged entry of the stored wins is passed over, said once, and the rest still count.
TEST_F(DailyCardTest, ADamagedStoredWinLosesOnlyItself) {
    Start("x!," + std::to_string(today - 1) + ",," + std::to_string(today - 2));
    ASSERT_TRUE(WaitForToday());
    Run(0.5);
    EXPECT_EQ(card->streak->text, "Streak 2");
    int warnings = 0;
    for (const engine::LogEntry& e : engine::Log::Entries())
        warnings += e.message.find("2 damaged entries of the stored DailyWins") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(prefs.GetString(PrefKey::DailyWins, "").substr(0, 3), "x!,") << "nothing is written until a win";
}

TEST_F(DailyCardTest, AClockBeforeTheDatesOfTheLevelsOffersNone) {
    clock.Set(0);
    Services::Install(&clock);
    prefs.SetInt(PrefKey::FirstOpen, 1);
    Build();
    ASSERT_EQ(app.error, "");
    DailyCard* shown = DailyCard::Instance();
    Run(1.0);
    EXPECT_EQ(DailyCard::Today(), -1);
    EXPECT_EQ(shown->status->text, "Set the date to play");
    EXPECT_FALSE(shown->Play(0));
    EXPECT_FALSE(shown->Levels().Busy());
}

} // namespace
