#pragma once
#include <cstdint>
#include <string>

// A calendar day (solver's day number) as the current language writes a date: "2027-01-05"
// in English, "05.01.2027" in German, from the tables' "date.day".
std::string DayText(int64_t day);
