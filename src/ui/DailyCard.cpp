/*
 * Makes a day's level in slices spread over frames and shows today's on the home screen's card.
 * DailyLevels runs one generator at a time and keeps the finished levels; DailyCard asks it for a
 * day, gives it one slice per Update and rewrites its texts when the day, the wins, the words or
 * the made level change. Play either enters a level already made or leaves its day in
 * m_PlayWhenMade, which Update enters once the work ends. EnterDaily then puts the loading popup
 * up and creates the level after a delay.
 */
#include "ui/DailyCard.h"

#include <algorithm>

#include "board/DailyLevel.h"
#include "engine/World.h"
#include "engine/ui/Text.h"
#include "flow/DayText.h"
#include "flow/Facade.h"
#include "infra/Strings.h"
#include "flow/GameManager.h"
#include "progress/DailyRecord.h"
#include "progress/PlayerData.h"
#include "services/Services.h"
#include "solver/Date.h"
#include "solver/Generator.h"
#include "ui/ButtonEffect.h"
#include "ui/DailyCalendar.h"
#include "ui/Decor.h"
#include "ui/Gameplay.h"
#include "ui/Home.h"
#include "ui/LevelList.h"
#include "ui/Loading.h"
#include "ui/Tutorial.h"
#include "ui/UIManager.h"

using namespace engine;
namespace solver = sawdust::solver;

// Both are defined here because the header only forward-declares DailyGenerator, and destroying a
// unique_ptr needs the complete type.
DailyLevels::DailyLevels() = default;
DailyLevels::~DailyLevels() = default;

// The pointer leads into m_Made, so it holds only until Work next adds or drops a level.
const LevelConfig* DailyLevels::Find(int64_t day) const {
    for (const auto& [made, level] : m_Made)
        if (made == day) return &level;
    return nullptr;
}

bool DailyLevels::Failed(int64_t day) const {
    return std::find(m_Failed.begin(), m_Failed.end(), day) != m_Failed.end();
}

void DailyLevels::Request(int64_t day) {
    // Asking again for the day in work keeps its progress; asking for another day replaces the
    // generator and drops the unfinished one.
    if (Find(day) || m_Making == day || Failed(day)) return;
    m_Generator = std::make_unique<solver::DailyGenerator>(day);
    m_Making = day;
}

bool DailyLevels::Work(size_t budget) {
    if (!m_Generator || !m_Generator->Run(budget)) return false;
    if (m_Generator->Failed()) {
        Log::Error("daily: no level for " + solver::FormatDay(m_Making));
        m_Failed.push_back(m_Making);
    } else {
        // At four kept levels the oldest made goes, whichever day it belongs to.
        if (m_Made.size() >= kKept) m_Made.erase(m_Made.begin());
        m_Made.emplace_back(m_Making, LevelConfigOf(m_Generator->Result()));
    }
    m_Generator.reset();
    m_Making = -1;
    return true;
}

void DailyCard::Bind(DailyCard& c, TemplateFields& f) {
    f.ComponentRef<ButtonEffect>("btnDaily", c.btnDaily);
    f.ComponentRef<ButtonEffect>("btnCalendar", c.btnCalendar);
    f.ComponentRef<LevelThumbnail>("thumbnail", c.thumbnail);
    f.ComponentRef<Text>("title", c.title);
    f.ComponentRef<Text>("status", c.status);
    f.ComponentRef<Text>("streak", c.streak);
}

int64_t DailyCard::Today() {
    const int64_t seconds = Services::Clock().NowSeconds();
    // Integer division rounds towards zero, so negative times are negated, rounded up and negated
    // back to get the floor: -1 second gives day -1, and -86401 gives -(172800 / 86400) = -2.
    const int64_t day = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    const solver::Date date = solver::DateOfDay(day);
    return date.year >= solver::kFirstYear && date.year <= solver::kLastYear ? day : -1;
}

void DailyCard::Start() {
    if (btnDaily) btnDaily->Callback.AddListener([this] { OnDaily(); });
    if (btnCalendar) btnCalendar->Callback.AddListener([this] { OnCalendar(); });
    Refresh();
}

void DailyCard::Update() {
    const int64_t today = Today();
    const ::PlayerData* data = Facade::Data();
    // This also differs from m_ShownMade when today's level was pushed out of the kept ones;
    // Refresh then asks for it again.
    const bool madeNow = today >= 0 && m_Levels.Find(today);
    if (today != m_Today || madeNow != m_ShownMade || (data && data->DailyWins() != m_ShownWins) ||
        Strings::Current().Generation() != m_ShownWords)
        Refresh();
    // An idle window sleeps: it wakes for the next day's card, and frame after frame while a
    // level is being made.
    if (today >= 0) GetWorld().WakeWithin(static_cast<double>((today + 1) * 86400 - Services::Clock().NowSeconds()));
    // Tested after Refresh, which may just have started today's level: its first slice then runs
    // in this same frame.
    if (!m_Levels.Busy()) return;
    GetWorld().WakeWithin(0.0);
    if (!m_Levels.Work()) return;
    if (m_PlayWhenMade >= 0) {
        // A making that failed leaves nothing to find, so the wait simply ends.
        if (const LevelConfig* level = m_Levels.Find(m_PlayWhenMade)) EnterDaily(m_PlayWhenMade, *level);
        m_PlayWhenMade = -1;
    }
    // Comes after the wait is cleared, since the status depends on it. With the generator free
    // again, it also takes up today's level if a request for another day had displaced it.
    Refresh();
}

void DailyCard::Refresh() {
    m_Today = Today();
    const ::PlayerData* data = Facade::Data();
    m_ShownWins = data ? data->DailyWins() : std::string();
    m_ShownWords = Strings::Current().Generation();
    int damaged = 0;
    const DailyRecord record = DailyRecord::Parse(m_ShownWins, &damaged);
    if (damaged > 0 && m_DamageLogged != m_ShownWins) {
        Log::Warning("daily: " + std::to_string(damaged) + " damaged entries of the stored " + PrefKey::DailyWins +
                     " are passed over");
        m_DamageLogged = m_ShownWins;
    }
    if (m_Today < 0) {
        if (title) title->text = Tr("daily.title");
        if (status) status->text = Tr("daily.setDate");
        if (streak) streak->text = "";
        m_ShownMade = false;
        return;
    }
    // Today's level is made as the card first shows, so its thumbnail is ready when looked at.
    if (!m_Levels.Find(m_Today) && !m_Levels.Busy()) m_Levels.Request(m_Today);
    const bool none = m_Levels.Failed(m_Today);
    const LevelConfig* level = m_Levels.Find(m_Today);
    m_ShownMade = level != nullptr;
    if (thumbnail) {
        thumbnail->GetNode().SetActive(level != nullptr);
        if (level) thumbnail->SetLevel(level->LevelData);
    }
    if (title) title->text = TrFormat("daily.caption", {DayText(m_Today)});
    if (status) {
        // The awaited day outranks the rest, even when today is won. A win comes next, so a won
        // day reads as done while its level is still being made again.
        status->text = Tr(m_PlayWhenMade >= 0    ? "daily.makingLevel"
                          : record.Won(m_Today) ? "daily.done"
                          : level               ? "daily.ready"
                          : none                ? "daily.none"
                                                : "daily.makingToday");
    }
    const int days = record.Streak(m_Today);
    if (streak) streak->text = days > 0 ? TrFormat("daily.streak", {std::to_string(days)}) : std::string();
}

bool DailyCard::Play(int64_t day) {
    const int64_t today = Today();
    // With today 100, days 71 to 100 pass and 70 is refused.
    if (today < 0 || day > today || day <= today - kCalendarDays) return false;
    if (const LevelConfig* level = m_Levels.Find(day)) {
        // An earlier day still waiting is given up, or its level would start on top of this one.
        m_PlayWhenMade = -1;
        EnterDaily(day, *level);
        return true;
    }
    // Request ignores a failed day, so a wait set for it would have no making of its own to end
    // it.
    if (m_Levels.Failed(day)) return false;
    m_Levels.Request(day);
    m_PlayWhenMade = day;
    Refresh();
    return true;
}

void DailyCard::OnDaily() {
    Services::Haptics().PlayVibrationByType(VIBRATION_TYPE::MEDIUM);
    Play(Today());
}

void DailyCard::OnCalendar() {
    if (UIManager* ui = UIManager::Instance(); ui && ui->pfb_Daily) ui->pfb_Daily->Open();
}

void EnterDaily(int64_t day, const LevelConfig& level) {
    UIManager* ui = UIManager::Instance();
    if (!ui || !ui->pfb_Home) return;
    if (ui->pfb_TutorialPanel) ui->pfb_TutorialPanel->OnLevelChosen();
    if (ui->pfb_Daily) ui->pfb_Daily->Close();
    ui->pfb_Home->SetInteractable(false);
    if (ui->pfb_Loading) {
        ui->pfb_Loading->ActiveNormalPopup(true);
        ui->pfb_Loading->Load();
    }
    // The level is captured by value: the caller's reference points into m_Made, where it may be
    // dropped before the delay is over.
    ui->GetWorld()
        .DelayedCall(Menu_Item::kEnterDelay,
                     [day, level] {
                         UIManager* manager = ShowGameplayForLevel();
                         if (!manager) return;
                         if (GameManager* game = GameManager::Instance()) game->CreateDailyLevel(level, day);
                     })
        .SetLink(&ui->GetNode());
}
