#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "infra/MonoSingleton.h"
#include "progress/PlayerData.h"

// The completion marks of both level lists: 1 for a won level, 0 otherwise, index = level
// index in its list. Persisted through PlayerData as one decimal digit per level ("Apple",
// "AppleHard"); also keeps a snapshot of the marks so the level list can animate the marks
// won since the player last came back to the home screen.
class LevelManager : public MonoSingleton<LevelManager> {
public:
    // Sent with the new number of completed levels appended, whenever that number grows.

    // The player data to read and write (the facade's, handed over when the scene is built).
    // Without one the marks are neither read nor saved, and that is logged once.
    void SetPlayerData(PlayerData* data) { m_Data = data; }

    // A level was won: the one call the win sequence makes. Sets the level's mark, records it
    // as the level won last (PlayerData::ThisRun().lastWinLevel) and then saves (SaveApple), in that
    // order, so the count, the "win_time_" report and both strings include this win. Winning a
    // level already marked saves again and reports nothing. False, with an error logged and
    // nothing changed or saved, when the list has no such level.
    bool RecordWin(bool hard, int32_t level);

    // Reads the stored strings (the completion marks' and the gold marks') into the marks. A non-digit character is logged and leaves
    // that level's mark as it was; characters past the list and levels past the string are
    // left alone.
    void UpdateApple();
    // Raises LevelPassed to the number of won levels when that grows (reporting it), then
    // writes the completion strings and the gold marks' strings, all in one group. RecordWin calls it after setting the mark.
    void SaveApple();
    // Brings the snapshot level with the marks.
    void UpdateLastApple();
    // Clears every mark (the gold ones too) and snapshot and tells the level list ("update_apple_All").
    void ResetApple();

    // The first half of RecordWin, without saving: sets the mark and lastWinLevel.
    bool MarkWon(bool hard, int32_t level);

    // A win kept par: it took no more moves than the level's best known length. A level with
    // no best (negative) never does.
    static bool KeptPar(int64_t moves, int64_t best) { return best >= 0 && moves <= best; }
    // Sets the level's gold mark without saving (SaveApple writes it with the win's marks).
    // Once earned it stays; false, logged, for an index outside the list.
    bool MarkPar(bool hard, int32_t level);
    // The gold mark of one level; 0 for an index outside the list.
    int32_t ParMark(bool hard, int32_t level) const;
    const std::vector<int32_t>& ParMarks(bool hard) const { return hard ? m_ParLevelHard : m_ParLevel; }

    // True when `level` is an index of both lists and their entries differ.
    static bool CompareList(const std::vector<int32_t>& a, const std::vector<int32_t>& b, int32_t level);

    const std::vector<int32_t>& apple_Level() const { return m_AppleLevel; }
    const std::vector<int32_t>& apple_LevelHard() const { return m_AppleLevelHard; }
    const std::vector<int32_t>& last_apple_Level() const { return m_LastAppleLevel; }
    const std::vector<int32_t>& last_apple_LevelHard() const { return m_LastAppleLevelHard; }
    const std::vector<int32_t>& Marks(bool hard) const { return hard ? m_AppleLevelHard : m_AppleLevel; }
    const std::vector<int32_t>& LastMarks(bool hard) const { return hard ? m_LastAppleLevelHard : m_LastAppleLevel; }
    // The mark of one level; 0 for an index outside the list.
    int32_t Mark(bool hard, int32_t level) const;

    // The stored form: every mark in decimal, concatenated.
    static std::string StoredForm(const std::vector<int32_t>& marks);

protected:
    void Start() override { Prepare(); }

private:
    // Sizes the lists from the level counts and reads the stored marks, once. Start does it;
    // a win or save that comes first does it too, so the empty lists are never saved over
    // the player's marks.
    void Prepare();
    PlayerData* Data();

    engine::Ref<PlayerData> m_Data;
    bool m_Prepared = false;
    bool m_ReportedNoData = false;

    std::vector<int32_t> m_AppleLevel;
    std::vector<int32_t> m_AppleLevelHard;
    std::vector<int32_t> m_LastAppleLevel;
    std::vector<int32_t> m_LastAppleLevelHard;
    std::vector<int32_t> m_ParLevel;
    std::vector<int32_t> m_ParLevelHard;
};
