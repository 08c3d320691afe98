#pragma once

#include <string>

namespace db::sqlite::dialect {

// Oracle's calendar functions on the stored day numbers (days since 1899-12-30). Each throws
// std::invalid_argument with Oracle's message for a format, a day name or a date it refuses.

// TRUNC(date, format) and ROUND(date, format): DD, MM, YYYY, Q, HH, MI, the week (DAY, DY, D
// from Sunday, IW from Monday, WW and W from the first day of the year or the month).
double truncDate(double days, const std::string& format);
double roundDate(double days, const std::string& format);
// NEXT_DAY(date, day name): the first such day after the date, its time kept.
double nextDay(double days, const std::string& dayName);
// MONTHS_BETWEEN(a, b).
double monthsBetween(double a, double b);

}  // namespace db::sqlite::dialect
