/*
 * Converts between calendar parts and a double counting days from 1899-12-30, its fraction being
 * the time of day. serialOf turns a date into that count, and decode turns it back by splitting it
 * into 400-, 100-, 4- and 1-year cycles; times travel as whole milliseconds rounded from the
 * fraction. Each method that reads parts goes through checkHeld, so a value outside years 1 to
 * 9999 raises a conversion error. tryParse reads day-first text and fills a century into short
 * years from the current local date.
 */
#include "DateTime.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "ConversionError.h"

namespace db {
namespace {

// Days from 0001-01-01 (proleptic Gregorian, counted as day 1) to 1899-12-30.
constexpr long kEpochOffset = 693594;

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

// The Gregorian day count minus the offset, so 1899-12-30 gives 0 and 1900-01-01 gives 2 (693596 -
// 693594).
long serialOf(int y, int m, int d) {
    long days = d;
    for (int i = 1; i < m; ++i) days += daysInMonth(y, i);
    long py = y - 1;
    return py * 365 + py / 4 - py / 100 + py / 400 + days - kEpochOffset;
}

// Whole milliseconds of the day, rounded so that 23:59:59 stored as a double reads back exactly.
long long totalMs(double days) { return std::llround(days * 86400000.0); }

// A year typed with one or two digits, as desktop date fields read it: the one of the hundred
// years from 50 before the current year (in 2026: 76 is 1976, 75 is 2075, 26 is 2026).
int withCentury(int twoDigits) {
    // Calls today(), so the result follows the workstation clock.
    int today, month, day;
    DateTime::today().decode(today, month, day);
    const int first = today - 50;
    int year = first / 100 * 100 + twoDigits;
    if (year < first) year += 100;
    return year;
}

}  // namespace

bool isValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= daysInMonth(year, month);
}

DateTime DateTime::fromDate(int year, int month, int day) {
    if (!isValidDate(year, month, day)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", day, month, year);
        throw ConversionError(Wanted::Date, buf, {}, std::string(buf) + " is not a valid date");
    }
    return DateTime(static_cast<double>(serialOf(year, month, day)));
}

DateTime DateTime::fromParts(int year, int month, int day, int hour, int minute, int second, int ms) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || ms < 0 || ms > 999)
        throwConversion(Wanted::TimeOfDay, {});
    // Time as a fraction of a day: 18:00 is 0.75.
    double t = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + ms) / 86400000.0;
    double d = fromDate(year, month, day).days();
    // Before the epoch the time is subtracted, so 29/12/1899 06:00 (day -1) is stored as -1.25.
    return DateTime(d >= 0 ? d + t : d - t);
}

DateTime DateTime::now() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    localtime_r(&ts.tv_sec, &tm);
    return fromParts(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                     tm.tm_sec > 59 ? 59 : tm.tm_sec, static_cast<int>(ts.tv_nsec / 1000000));
}

DateTime DateTime::today() { return now().date(); }

bool DateTime::holds(double days) {
    // Days before the epoch carry the time of day negated: 01/01/0001 23:59 is below its midnight.
    static const double first = static_cast<double>(serialOf(1, 1, 1)) - 1;
    static const double last = static_cast<double>(serialOf(9999, 12, 31)) + 1;
    return std::isfinite(days) && days > first && days < last;
}

namespace {

void checkHeld(double days) {
    if (!DateTime::holds(days))
        throw ConversionError(Wanted::Date, {}, {},
                              "The date stored is outside 01/01/0001 to 31/12/9999 and cannot be read");
}

}  // namespace

DateTime DateTime::date() const {
    checkHeld(days_);
    long long ms = totalMs(days_);
    long long day = ms >= 0 ? ms / 86400000 : -((-ms + 86399999) / 86400000);
    return DateTime(static_cast<double>(day));
}

double DateTime::timeOfDay() const { return std::fabs(days_ - date().days()); }

void DateTime::decode(int& year, int& month, int& day) const {
    // Zero-based days since 0001-01-01: 1900-01-01 (serial 2) gives 693595, which splits into 4
    // cycles of 400 years, 2 centuries, 24 four-year spans and 3 years with remainder 0, giving
    // year 1900, month 1, day 1.
    long serial = static_cast<long>(date().days()) + kEpochOffset - 1;  // days since 0001-01-01
    long n400 = serial / 146097, r = serial % 146097;
    long n100 = r / 36524;
    // A count of 4 occurs only on the last day of a 400-year cycle, and that day belongs to the
    // fourth century.
    if (n100 == 4) n100 = 3;
    r -= n100 * 36524;
    long n4 = r / 1461;
    r %= 1461;
    long n1 = r / 365;
    // Likewise, 4 occurs only on 31 December of a leap year, and that day stays in the fourth
    // year.
    if (n1 == 4) n1 = 3;
    r -= n1 * 365;
    year = static_cast<int>(n400 * 400 + n100 * 100 + n4 * 4 + n1 + 1);
    month = 1;
    while (r >= daysInMonth(year, month)) r -= daysInMonth(year, month++);
    day = static_cast<int>(r + 1);
}

void DateTime::decodeTime(int& hour, int& minute, int& second, int& ms) const {
    checkHeld(days_);
    // Working in the same rounded milliseconds as date() keeps day and time consistent: a value a
    // fraction of a millisecond short of midnight reads as 00:00:00.000 of the next day.
    long long t = totalMs(days_) - static_cast<long long>(date().days()) * 86400000;
    if (t < 0) t = -t;
    ms = static_cast<int>(t % 1000);
    t /= 1000;
    second = static_cast<int>(t % 60);
    t /= 60;
    minute = static_cast<int>(t % 60);
    hour = static_cast<int>(t / 60);
}

std::string DateTime::toDateString() const {
    int y, m, d;
    decode(y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d, m, y);
    return buf;
}

std::string DateTime::toString() const {
    int h, mi, s, ms;
    decodeTime(h, mi, s, ms);
    // Milliseconds are neither printed nor counted, so 00:00:00.500 prints as the date alone.
    if (h == 0 && mi == 0 && s == 0) return toDateString();
    char buf[16];
    std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", h, mi, s);
    return toDateString() + buf;
}

// For "5-3-26 14:30" read in 2026 this gives 05/03/2026 14:30:00. A date separator may be any
// character except a digit or a blank; the time separator may only be ':'.
std::optional<DateTime> DateTime::tryParse(std::string_view text) {
    size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && text[i] == ' ') ++i;
    };
    auto number = [&](int maxDigits, int& out) {
        size_t start = i;
        out = 0;
        while (i < text.size() && i - start < static_cast<size_t>(maxDigits) && text[i] >= '0' &&
               text[i] <= '9')
            out = out * 10 + (text[i++] - '0');
        return i > start;
    };
    auto separator = [&](bool anyNonDigit, char wanted) {
        if (i >= text.size()) return false;
        char c = text[i];
        if (anyNonDigit ? (c >= '0' && c <= '9') || c == ' ' : c != wanted) return false;
        ++i;
        return true;
    };
    int d, m, y, h = 0, mi = 0, s = 0;
    skipBlanks();
    if (!number(2, d) || !separator(true, 0) || !number(2, m) || !separator(true, 0)) return std::nullopt;
    const size_t yearStart = i;
    if (!number(4, y)) return std::nullopt;
    // Three or four digits are taken as written, so "999" is the year 999.
    if (i - yearStart <= 2) y = withCentury(y);
    skipBlanks();
    if (i < text.size()) {
        if (!number(2, h) || !separator(false, ':') || !number(2, mi)) return std::nullopt;
        // The comma expression steps past the ':' before the seconds are read.
        if (i < text.size() && text[i] == ':' && (++i, !number(2, s))) return std::nullopt;
        skipBlanks();
        if (i < text.size()) return std::nullopt;
    }
    // The check is made here so that an impossible date gives nullopt instead of fromDate's
    // exception.
    if (!isValidDate(y, m, d) || h > 23 || mi > 59 || s > 59) return std::nullopt;
    return fromParts(y, m, d, h, mi, s);
}

DateTime DateTime::parse(std::string_view text) {
    if (auto dt = tryParse(text)) return *dt;
    throwConversion(Wanted::Date, std::string(text));
}

}  // namespace db
