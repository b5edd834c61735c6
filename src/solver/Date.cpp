/*
 * Converts calendar dates to day counts and back, and writes and reads them as text. DayNumber and
 * DateOfDay undo each other, so their March-based year and shared constants must change together.
 * ParseDate checks the layout, then year, month and day, and reports the first failure.
 */
#include "solver/Date.h"

#include <cstdio>

namespace sawdust::solver {
namespace {

bool Leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && Leap(y) ? 29 : kDays[m - 1];
}

} // namespace

// Counting from March, so that the leap day ends a year: eras of 400 years repeat exactly.
int64_t DayNumber(const Date& d) {
    // January and February count with the year before: 2027-01-05 has y 2026, era 5, yoe 26, doy
    // 310 and doe 9806, which makes day 20823.
    const int64_t y = d.year - (d.month <= 2 ? 1 : 0);
    // Integer division rounds toward zero, so a negative year is first lowered by 399: -1 falls in
    // era -1, as year 399 of it.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t mp = (d.month + 9) % 12;
    const int64_t doy = (153 * mp + 2) / 5 + d.day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

Date DateOfDay(int64_t day) {
    const int64_t z = day + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365; without this the last day of an era, 146096,
    // would give year 400 instead of 399.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0)), m, d};
}

std::string FormatDate(const Date& d) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
    return text;
}

std::optional<Date> ParseDate(std::string_view text, std::string* why) {
    auto fail = [why](std::string reason) -> std::optional<Date> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    auto digits = [&](size_t at, size_t n, int& out) {
        out = 0;
        for (size_t i = at; i < at + n; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            out = out * 10 + (text[i] - '0');
        }
        return true;
    };
    Date d;
    // The length is tested first, so the fixed positions read after it exist.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !digits(0, 4, d.year) || !digits(5, 2, d.month) ||
        !digits(8, 2, d.day))
        return fail("a date is written YYYY-MM-DD, like 2027-01-05");
    if (d.year < kFirstYear || d.year > kLastYear)
        return fail("the year must be from " + std::to_string(kFirstYear) + " to " + std::to_string(kLastYear));
    if (d.month < 1 || d.month > 12) return fail("there is no month " + std::to_string(d.month));
    // Needs the month checked already, since DaysInMonth indexes its table with it.
    if (d.day < 1 || d.day > DaysInMonth(d.year, d.month))
        return fail(FormatDate({d.year, d.month, 1}).substr(0, 7) + " has no day " + std::to_string(d.day));
    return d;
}

} // namespace sawdust::solver
