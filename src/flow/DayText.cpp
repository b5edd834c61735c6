/*
 * Splits a day number into date parts and lets the language's "date.day" text arrange them.
 */
#include "flow/DayText.h"

#include "infra/Strings.h"
#include "solver/Date.h"

namespace {
// 5 gives "05", 12 stays "12".
std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }
} // namespace

std::string DayText(int64_t day) {
    const sawdust::solver::Date d = sawdust::solver::DateOfDay(day);
    return TrFormat("date.day", {std::to_string(d.year), TwoDigits(d.month), TwoDigits(d.day)});
}
