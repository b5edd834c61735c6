#pragma once
// The day's level on the home screen: a card with its thumbnail, whether it is done and the
// streak; a tap plays it, and the calendar beside it plays the days missed.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board/LevelData.h"
#include "infra/MonoSingleton.h"

class ButtonEffect;
class LevelThumbnail;
namespace engine {
class Text;
class TemplateFields;
}
namespace sawdust::solver {
class DailyGenerator;
}

// Days' levels made a slice a frame and kept once made (a few: today's and the last asked).
class DailyLevels {
public:
    // About 4 ms of work in a frame: resting states searched, or shapes drawn.
    static constexpr size_t kSliceStates = 12'000;
    static constexpr size_t kKept = 4;

    DailyLevels();
    ~DailyLevels();

    // The day's level once made, else null.
    const LevelConfig* Find(int64_t day) const;
    // Starts making the day's level unless it is made, being made or found to have none; one
    // at a time, the newest asked first.
    void Request(int64_t day);
    // The day's making ended without a level (no supported day does): it is not tried again.
    bool Failed(int64_t day) const;
    // One slice of the work; true when a level was finished by it.
    bool Work(size_t budget = kSliceStates);
    bool Busy() const { return m_Generator != nullptr; }
    int64_t Making() const { return m_Making; }

private:
    std::unique_ptr<sawdust::solver::DailyGenerator> m_Generator;
    int64_t m_Making = -1;
    std::vector<std::pair<int64_t, LevelConfig>> m_Made; // oldest first
    std::vector<int64_t> m_Failed;
};

class DailyCard : public MonoSingleton<DailyCard> {
public:
    // The calendar reaches back this many days, today included.
    static constexpr int kCalendarDays = 30;

    ButtonEffect* btnDaily = nullptr;
    ButtonEffect* btnCalendar = nullptr;
    LevelThumbnail* thumbnail = nullptr;
    engine::Text* title = nullptr;
    engine::Text* status = nullptr;
    engine::Text* streak = nullptr;

    static void Bind(DailyCard& card, engine::TemplateFields& fields);

    // Today from the device's clock (UTC), or -1 when the clock shows no date a level is
    // made for.
    static int64_t Today();
    // Plays a day of the calendar (today or one of the kCalendarDays - 1 before it) as soon as
    // its level is made; false for any other day.
    bool Play(int64_t day);
    void OnDaily();
    void OnCalendar();
    DailyLevels& Levels() { return m_Levels; }
    // The day waiting for its level to be played, or -1.
    int64_t Waiting() const { return m_PlayWhenMade; }

protected:
    void Start() override;
    void Update() override;

private:
    void Refresh();

    DailyLevels m_Levels;
    int64_t m_Today = -2;
    int64_t m_PlayWhenMade = -1;
    std::string m_ShownWins;
    unsigned m_ShownWords = 0; // the tables its texts were written from
    std::string m_DamageLogged; // the stored wins whose damage was last logged
    bool m_ShownMade = false;
};

// The loading transition into a day's level, as a tap on a level of the list does.
void EnterDaily(int64_t day, const LevelConfig& level);
