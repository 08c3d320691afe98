/*
 * Truncates and rounds dates held as DateTime day numbers to Oracle format units, finds a
 * following weekday, and counts the months between two dates. Each entry point first splits the
 * day number into calendar and clock parts through partsOf, which also enforces the years 1 to
 * 9999. It then computes the result from those parts and builds a day number again, keeping the
 * rule that before day 0 the time of day is subtracted.
 */
#include "DateFunctions.h"

#include <cmath>
#include <stdexcept>

#include "../../DateTime.h"
#include "../../Text.h"

namespace db::sqlite::dialect {
namespace {

struct Parts {
    int y = 0, m = 0, d = 0, hh = 0, mi = 0, ss = 0, ms = 0;
    double midnight = 0;  // the day's number
};

// A date Oracle can hold: 01/01/0001 to 31/12/9999.
Parts partsOf(double days) {
    static const double first = DateTime::fromDate(1, 1, 1).days();
    static const double last = DateTime::fromDate(9999, 12, 31).days() + 1;
    // The lower bound lies a day below the first midnight because before the epoch a time is
    // subtracted, so noon on 1 January 1 is first - 0.5.
    if (!std::isfinite(days) || days <= first - 1 || days >= last)
        throw std::invalid_argument("ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
    DateTime dt(days);
    Parts p;
    dt.decode(p.y, p.m, p.d);
    dt.decodeTime(p.hh, p.mi, p.ss, p.ms);
    p.midnight = dt.date().days();
    return p;
}

// The day `midnight` with the time of day `fraction` (days before the epoch carry it negated).
double at(double midnight, double fraction) {
    // Example: midnight -2 with fraction 0.25 gives -2.25, while midnight 2 gives 2.25.
    return midnight >= 0 ? midnight + fraction : midnight - fraction;
}

// Example: 06:00:00.000 is 21600000 ms, and 21600000 / 86400000 = 0.25.
double timeOf(const Parts& p) { return (((p.hh * 60.0 + p.mi) * 60.0 + p.ss) * 1000.0 + p.ms) / 86400000.0; }

// 0 Sunday ... 6 Saturday; 1899-12-30 was a Saturday.
int weekday(double midnight) {
    // The % of a negative long is negative, so adding 7 folds it back: day 0 gives 6 (Saturday),
    // day 1 gives 0 and day -1 gives 5.
    long n = static_cast<long>(midnight) % 7;
    return static_cast<int>((n + 6 + 7) % 7);
}

int daysIn(int y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
}

double firstOf(int y, int m) { return DateTime::fromDate(y, m, 1).days(); }

// The first day of the month `ahead` months after y/m.
double monthStart(int y, int m, int ahead) {
    // Counting months from year 0 turns year overflow into a division: 2023/12 with ahead 1 gives
    // total 24288, which is January 2024.
    const int total = y * 12 + (m - 1) + ahead;
    if (total / 12 > 9999) throw std::invalid_argument("ORA-01841: year out of range");
    return firstOf(total / 12, total % 12 + 1);
}

bool isWeekFormat(const std::string& f) {
    return f == "DAY" || f == "DY" || f == "D" || f == "IW" || f == "WW" || f == "W";
}

// The start of the unit of format `f` that holds the date.
double truncParts(const Parts& p, const std::string& f) {
    if (f == "DD" || f == "DDD" || f == "J") return p.midnight;
    if (f == "MM" || f == "MON" || f == "MONTH" || f == "RM") return firstOf(p.y, p.m);
    if (f == "YYYY" || f == "YEAR" || f == "SYYYY" || f == "YYY" || f == "YY" || f == "Y" || f == "SYEAR")
        return firstOf(p.y, 1);
    if (f == "Q") return firstOf(p.y, (p.m - 1) / 3 * 3 + 1);
    if (f == "HH" || f == "HH12" || f == "HH24") return DateTime::fromParts(p.y, p.m, p.d, p.hh, 0, 0).days();
    if (f == "MI") return DateTime::fromParts(p.y, p.m, p.d, p.hh, p.mi, 0).days();
    // Goes back to Sunday; IW below goes back to Monday, since (weekday + 6) % 7 counts the days
    // since Monday.
    if (f == "DAY" || f == "DY" || f == "D") return p.midnight - weekday(p.midnight);
    if (f == "IW") return p.midnight - (weekday(p.midnight) + 6) % 7;
    if (f == "WW") {
        const double jan1 = firstOf(p.y, 1);
        // Weeks counted from 1 January of the date's year.
        return jan1 + std::floor((p.midnight - jan1) / 7) * 7;
    }
    // Weeks counted from the 1st of the month: day 15 gives (14 / 7) * 7 = 14, so the 15th.
    if (f == "W") return firstOf(p.y, p.m) + (p.d - 1) / 7 * 7;
    throw std::invalid_argument("ORA-01898: too many precision specifiers");
}

std::string formatOf(const std::string& format) { return upperAscii(trimBlanks(format)); }

}  // namespace

double truncDate(double days, const std::string& format) {
    return truncParts(partsOf(days), formatOf(format));
}

double roundDate(double days, const std::string& format) {
    const Parts p = partsOf(days);
    const std::string f = formatOf(format);
    // Noon or later rounds up to the next midnight.
    if (f == "DD" || f == "DDD" || f == "J") return timeOf(p) >= 0.5 ? p.midnight + 1 : p.midnight;
    // From the 16th the date rounds to the next month; monthStart carries December into the next
    // year and raises past 9999.
    if (f == "MM" || f == "MON" || f == "MONTH" || f == "RM") return monthStart(p.y, p.m, p.d >= 16 ? 1 : 0);
    if (f == "YYYY" || f == "YEAR" || f == "SYYYY" || f == "YYY" || f == "YY" || f == "Y" || f == "SYEAR")
        return monthStart(p.y, 1, p.m >= 7 ? 12 : 0);
    if (f == "Q") {
        // The third month of a quarter always rounds up, the second from its 16th: 15 February
        // gives 1 January, 16 February gives 1 April.
        const bool up = (p.m - 1) % 3 == 2 || ((p.m - 1) % 3 == 1 && p.d >= 16);
        return monthStart(p.y, (p.m - 1) / 3 * 3 + 1, up ? 3 : 0);
    }
    // Adding half an hour (1/48 of a day), or below half a minute (1/2880), then truncating rounds
    // to the nearest unit; at() rebuilds the signed day number first.
    if (f == "HH" || f == "HH12" || f == "HH24") return truncDate(at(p.midnight, timeOf(p)) + 1.0 / 48, f);
    if (f == "MI") return truncDate(at(p.midnight, timeOf(p)) + 1.0 / 2880, f);
    // A week from its middle (three and a half days in) on rounds to the next one.
    if (isWeekFormat(f)) return truncDate(at(p.midnight, timeOf(p)) + 3.5, f);
    throw std::invalid_argument("ORA-01898: too many precision specifiers");
}

double nextDay(double days, const std::string& dayName) {
    static const char* const kNames[] = {"SUNDAY",   "MONDAY", "TUESDAY", "WEDNESDAY",
                                         "THURSDAY", "FRIDAY", "SATURDAY"};
    const std::string name = upperAscii(trimBlanks(dayName));
    int wanted = -1;
    // Needs at least three letters: MON, MOND and MONDAY all match, while MONX fails because it is
    // no prefix of MONDAY.
    for (int k = 0; k < 7 && name.size() >= 3; ++k) {
        const std::string full = kNames[k];
        // The abbreviation is enough; more letters must be those of the name.
        if (name.compare(0, 3, full, 0, 3) == 0 && (name.size() == 3 || full.find(name) == 0)) wanted = k;
    }
    if (wanted < 0) throw std::invalid_argument("ORA-01846: not a valid day of the week");
    const Parts p = partsOf(days);
    // Always 1 to 7 days ahead, so the same weekday gives a week later: from Wednesday (3) to
    // Friday (5) gives (5 - 3 + 6) % 7 + 1 = 2.
    const int ahead = (wanted - weekday(p.midnight) + 6) % 7 + 1;
    // Checks only that the target day is still in range; the parts are discarded.
    partsOf(p.midnight + ahead);
    // The result keeps the original time of day.
    return at(p.midnight + ahead, timeOf(p));
}

double monthsBetween(double a, double b) {
    const Parts x = partsOf(a), y = partsOf(b);
    const double months = (x.y - y.y) * 12.0 + (x.m - y.m);
    const bool bothLast = x.d == daysIn(x.y, x.m) && y.d == daysIn(y.y, y.m);
    // The same day of month, or both the last day of their months, gives whole months: 31 March
    // against 28 February of a common year is 1.
    if (x.d == y.d || bothLast) return months;
    // Otherwise the difference in days, times included, counts in months of 31 days: 15 March
    // against 1 February gives 1 + 14/31.
    return months + ((x.d + timeOf(x)) - (y.d + timeOf(y))) / 31;
}

}  // namespace db::sqlite::dialect
