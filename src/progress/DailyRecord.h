#pragma once
// The daily levels won, as the preference store keeps them under PrefKey::DailyWins: day
// numbers (days since 1970-01-01, UTC) in decimal, newest first, separated by commas.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class DailyRecord {
public:
    // More than the calendar shows and a year's streak; older wins are let go.
    static constexpr size_t kKeptDays = 400;

    // Reads the stored text. What is not a day number is skipped and counted in *skipped, so a
    // damaged entry loses only itself.
    static DailyRecord Parse(std::string_view text, int* skipped = nullptr);
    std::string Format() const;

    bool Won(int64_t day) const;
    // True when the day was not won before.
    bool MarkWon(int64_t day);
    // Days won in a row up to today; while today is not won yet, up to yesterday, so a streak
    // is not lost before the day is over.
    int Streak(int64_t today) const;
    size_t Count() const { return m_Days.size(); }

private:
    std::vector<int64_t> m_Days; // newest first, no repeats
};
