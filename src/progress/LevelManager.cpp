/*
 * Holds the win and par marks of the normal and hard lists in memory, one number per level, and
 * exchanges them with PlayerData as strings of digits. Prepare sizes the lists and loads them
 * once; MarkWon and MarkPar change memory only, and SaveApple writes all four lists back. A second
 * copy of the win marks stays as it was until UpdateLastApple brings it level, so the two can
 * differ after a win.
 */
#include "progress/LevelManager.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/World.h"
#include "infra/EventHandler.h"
#include "infra/EventID.h"
#include "services/AnalyticsManager.h"

namespace {
// Overwrites only the entries the text has a digit for. A bad character or a text shorter than the
// list leaves the old value, and digits past the end of the list are ignored: "1x1" read into five
// marks sets the first and third and leaves the other three alone.
void ReadMarks(const std::string& stored, std::vector<int32_t>& marks, const std::string& key) {
    const size_t count = std::min(stored.size(), marks.size());
    for (size_t i = 0; i < count; ++i) {
        const char c = stored[i];
        if (c >= '0' && c <= '9') {
            marks[i] = c - '0';
        } else {
            engine::Log::Error(key + " string contains non-digit characters at index " + std::to_string(i));
        }
    }
}

// Counts marks of exactly 1; any other digit read from the store is not a win.
int32_t CountWon(const std::vector<int32_t>& marks) {
    return static_cast<int32_t>(std::count(marks.begin(), marks.end(), 1));
}
} // namespace

PlayerData* LevelManager::Data() {
    // The flag limits the error to one report, however often the marks are asked for without a
    // PlayerData.
    if (!m_Data && !m_ReportedNoData) {
        m_ReportedNoData = true;
        engine::Log::Error("LevelManager has no PlayerData: completion marks are neither read nor saved");
    }
    return m_Data.Get();
}

void LevelManager::Prepare() {
    // Later calls must do nothing, or reassigning the lists would lose marks made since the last
    // save.
    if (m_Prepared) return;
    m_Prepared = true;
    // A negative total is raised to 0 before the cast, which would otherwise turn it into a huge
    // size.
    m_AppleLevel.assign(static_cast<size_t>(std::max(0, PlayerData::ThisRun().totalLevel)), 0);
    m_LastAppleLevel = m_AppleLevel;
    m_AppleLevelHard.assign(static_cast<size_t>(std::max(0, PlayerData::ThisRun().totalHardLevel)), 0);
    m_LastAppleLevelHard = m_AppleLevelHard;
    // Still all zeros here, so this only gives the par lists the same lengths; the stored marks
    // are read afterwards.
    m_ParLevel = m_AppleLevel;
    m_ParLevelHard = m_AppleLevelHard;
    UpdateApple();
    UpdateLastApple();
}

void LevelManager::UpdateApple() {
    PlayerData* data = Data();
    if (!data) return;
    ReadMarks(data->Apple(), m_AppleLevel, PrefKey::Apple);
    ReadMarks(data->AppleHard(), m_AppleLevelHard, PrefKey::AppleHard);
    ReadMarks(data->ParMarks(), m_ParLevel, PrefKey::ParMarks);
    ReadMarks(data->ParMarksHard(), m_ParLevelHard, PrefKey::ParMarksHard);
}

void LevelManager::SaveApple() {
    // Without this, a save made before the first load would write empty lists over the stored
    // marks.
    Prepare();
    PlayerData* data = Data();
    if (!data) return;
    // The count and the marks are kept together: a count ahead of the marks would never let
    // the level it counts send its win_time_ event.
    const engine::PreferenceGroup group(data->Store());
    const int32_t completed = CountWon(m_AppleLevel) + CountWon(m_AppleLevelHard);
    // The count only goes up, so winning a level again sends no second event. With 4 stored, 3
    // normal and 2 hard wins make 5: the count is raised and the event name ends in 5.
    if (data->LevelPassed() < completed) {
        data->SetLevelPassed(completed);
        AnalyticsManager::LogEvent(AnalyticsManager::_Win_Time + std::to_string(completed));
        data->UpdateAppleCount();
    }
    data->SetApple(StoredForm(m_AppleLevel));
    data->SetAppleHard(StoredForm(m_AppleLevelHard));
    data->SetParMarks(StoredForm(m_ParLevel));
    data->SetParMarksHard(StoredForm(m_ParLevelHard));
}

void LevelManager::UpdateLastApple() {
    m_LastAppleLevel = m_AppleLevel;
    m_LastAppleLevelHard = m_AppleLevelHard;
}

void LevelManager::ResetApple() {
    // Every entry, whatever the level counts say now: the lists were sized when they were
    // built, and a reset must never index past them.
    std::fill(m_AppleLevel.begin(), m_AppleLevel.end(), 0);
    std::fill(m_AppleLevelHard.begin(), m_AppleLevelHard.end(), 0);
    std::fill(m_ParLevel.begin(), m_ParLevel.end(), 0);
    std::fill(m_ParLevelHard.begin(), m_ParLevelHard.end(), 0);
    // Reads the store again after the clearing, so marks still stored come back and only those
    // gone from it stay 0. The zeros are needed because ReadMarks leaves alone every entry the
    // text does not cover.
    UpdateApple();
    UpdateLastApple();
    // Sent last, so that listeners redrawing from Mark see the reloaded values.
    EventHandler::ExecuteEvent(EventID::m_update_apple_all);
}

// True means the level was in range and marked; it does not tell whether a PlayerData was there to
// save to.
bool LevelManager::RecordWin(bool hard, int32_t level) {
    if (!MarkWon(hard, level)) return false;
    SaveApple();
    return true;
}

bool LevelManager::MarkWon(bool hard, int32_t level) {
    Prepare();
    std::vector<int32_t>& marks = hard ? m_AppleLevelHard : m_AppleLevel;
    // The sign is tested before the cast, since a negative level would become a large unsigned
    // index. Levels count from 0, so a list of 30 takes 0 to 29.
    if (level < 0 || static_cast<size_t>(level) >= marks.size()) {
        engine::Log::Error("Cannot mark level " + std::to_string(level) + " of the " + (hard ? "hard" : "normal") +
                           " list: it has " + std::to_string(marks.size()) + " levels");
        return false;
    }
    marks[static_cast<size_t>(level)] = 1;
    PlayerData::ThisRun().lastWinLevel = level;
    return true;
}

// Changes memory only: the gold mark reaches the store with the next SaveApple. The win mark of
// the level is not touched.
bool LevelManager::MarkPar(bool hard, int32_t level) {
    Prepare();
    std::vector<int32_t>& marks = hard ? m_ParLevelHard : m_ParLevel;
    if (level < 0 || static_cast<size_t>(level) >= marks.size()) {
        engine::Log::Error("Cannot give level " + std::to_string(level) + " of the " + (hard ? "hard" : "normal") +
                           " list a gold mark: it has " + std::to_string(marks.size()) + " levels");
        return false;
    }
    marks[static_cast<size_t>(level)] = 1;
    return true;
}

int32_t LevelManager::ParMark(bool hard, int32_t level) const {
    const std::vector<int32_t>& marks = ParMarks(hard);
    if (level < 0 || static_cast<size_t>(level) >= marks.size()) return 0;
    return marks[static_cast<size_t>(level)];
}

// Tells whether one level differs between two lists; a level outside either list counts as
// unchanged.
bool LevelManager::CompareList(const std::vector<int32_t>& a, const std::vector<int32_t>& b, int32_t level) {
    if (level < 0) return false;
    const auto i = static_cast<size_t>(level);
    return i < a.size() && i < b.size() && a[i] != b[i];
}

// Out of range reads as 0, the same as not won, so callers need no check of their own.
int32_t LevelManager::Mark(bool hard, int32_t level) const {
    const std::vector<int32_t>& marks = Marks(hard);
    if (level < 0 || static_cast<size_t>(level) >= marks.size()) return 0;
    return marks[static_cast<size_t>(level)];
}

// A character's position is its level, so {1, 0, 1} becomes "101". This holds only while each mark
// is a single digit, which ReadMarks and the marking methods keep to.
std::string LevelManager::StoredForm(const std::vector<int32_t>& marks) {
    std::string stored;
    stored.reserve(marks.size());
    for (int32_t mark : marks) stored += std::to_string(mark);
    return stored;
}
