#pragma once
// Calendar days (UTC) as plain numbers, for the daily level: day 0 is 1970-01-01. Pure
// arithmetic, no clock: today's date comes from whoever calls.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sawdust::solver {

struct Date {
    int year = 1970;
    int month = 1; // 1..12
    int day = 1;   // 1..31
    auto operator<=>(const Date&) const = default;
};

// The dates a daily level is made for; outside them a date is refused rather than guessed.
inline constexpr int kFirstYear = 2000;
inline constexpr int kLastYear = 2999;

int64_t DayNumber(const Date& date);
Date DateOfDay(int64_t day);
// "2027-01-05".
std::string FormatDate(const Date& date);
inline std::string FormatDay(int64_t day) { return FormatDate(DateOfDay(day)); }

// Exactly YYYY-MM-DD naming a real day of kFirstYear..kLastYear; otherwise empty, with the
// reason in *why when given.
std::optional<Date> ParseDate(std::string_view text, std::string* why = nullptr);

} // namespace sawdust::solver
