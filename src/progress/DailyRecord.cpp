/*
 * Turns the stored list of won days into a sorted vector and back, and answers questions about it.
 * Parse and MarkWon both keep the days newest first, without repeats and at most kKeptDays long;
 * Won and MarkWon search by halves and rely on that order.
 */
#include "progress/DailyRecord.h"

#include <algorithm>
#include <functional>

DailyRecord DailyRecord::Parse(std::string_view text, int* skipped) {
    DailyRecord record;
    int bad = 0;
    while (!text.empty()) {
        // The last item has no comma: npos makes substr take all that is left, and the text then
        // becomes empty, ending the loop.
        const size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        int64_t day = 0;
        // Day numbers of the years 2000 to 2999 fit in 7 digits; a longer run would overflow.
        bool ok = !item.empty() && item.size() <= 7;
        for (size_t i = 0; ok && i < item.size(); ++i) {
            if (item[i] < '0' || item[i] > '9') ok = false;
            else day = day * 10 + (item[i] - '0');
        }
        if (ok) record.m_Days.push_back(day);
        else ++bad;
    }
    std::sort(record.m_Days.begin(), record.m_Days.end(), std::greater<>());
    // unique drops only equal neighbours, so the sort has to come first; the resize below then
    // cuts the oldest days.
    record.m_Days.erase(std::unique(record.m_Days.begin(), record.m_Days.end()), record.m_Days.end());
    if (record.m_Days.size() > kKeptDays) record.m_Days.resize(kKeptDays);
    if (skipped) *skipped = bad;
    return record;
}

std::string DailyRecord::Format() const {
    std::string text;
    for (int64_t day : m_Days) {
        if (!text.empty()) text += ',';
        text += std::to_string(day);
    }
    return text;
}

bool DailyRecord::Won(int64_t day) const {
    return std::binary_search(m_Days.begin(), m_Days.end(), day, std::greater<>());
}

bool DailyRecord::MarkWon(int64_t day) {
    if (day < 0) return false;
    // Under descending order this finds the first day not newer than the given one, which is
    // either the day itself or its place.
    const auto at = std::lower_bound(m_Days.begin(), m_Days.end(), day, std::greater<>());
    if (at != m_Days.end() && *at == day) return false;
    m_Days.insert(at, day);
    if (m_Days.size() > kKeptDays) m_Days.pop_back();
    return true;
}

int DailyRecord::Streak(int64_t today) const {
    // With 10, 9 and 7 won, the streak is 2 both on day 10 and on day 11, and 0 on day 12.
    int64_t day = Won(today) ? today : today - 1;
    int streak = 0;
    while (Won(day)) {
        ++streak;
        --day;
    }
    return streak;
}
