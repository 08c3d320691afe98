/*
 * Tests the date-time value, which is a count of days held as a double whose fraction is the time
 * of day. It covers conversion to and from calendar parts, formatting as dd/mm/yyyy hh:nn:ss, and
 * strict parsing that also accepts "-" as the separator. It also covers day arithmetic and the
 * window that gives a year typed with one or two digits its century. Invalid dates throw db::Error
 * from fromDate and parse, while tryParse returns an empty optional.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/db/DateTime.h"
#include "platform/db/Error.h"
#include "platform/db/Variant.h"

using db::DateTime;

TEST(DateTime, CountsDaysFromThePlatformEpoch) {
    EXPECT_EQ(DateTime::fromDate(1899, 12, 30).days(), 0);
    EXPECT_EQ(DateTime::fromDate(1900, 1, 1).days(), 2);
    EXPECT_EQ(DateTime::fromDate(2000, 1, 1).days(), 36526);
    EXPECT_EQ(DateTime::fromDate(1899, 12, 29).days(), -1);
    int y, m, d;
    // Further down, subtracting 1 moves back one whole day, so the day before 1 March in a leap
    // year decodes as 29 February.
    DateTime::fromDate(2024, 2, 29).decode(y, m, d);
    EXPECT_EQ((std::array{y, m, d}), (std::array{2024, 2, 29}));
    (DateTime::fromDate(2024, 3, 1) - 1).decode(y, m, d);
    EXPECT_EQ((std::array{y, m, d}), (std::array{2024, 2, 29}));
}

TEST(DateTime, FormatsAndParsesTheShortDateFormat) {
    DateTime t = DateTime::fromParts(2024, 12, 31, 23, 59, 59);
    EXPECT_EQ(t.toString(), "31/12/2024 23:59:59");
    EXPECT_EQ(t.toDateString(), "31/12/2024");
    EXPECT_EQ(t.toString().substr(6, 4), "2024");  // the year stands in characters 7 to 10
    EXPECT_EQ(DateTime::parse("31/12/2024 23:59:59"), t);
    EXPECT_EQ(DateTime::parse("05-01-2024"), DateTime::fromDate(2024, 1, 5));
    EXPECT_EQ(t.date(), DateTime::fromDate(2024, 12, 31));
    // 23:59:59 is 86399 of the day's 86400 seconds, so the fraction is just under 1.
    EXPECT_NEAR(t.timeOfDay(), 86399.0 / 86400.0, 1e-9);
    // Each must fail: empty text, a day the month lacks, a missing year, hour 24, non-numeric text
    // and trailing characters.
    for (const char* bad : {"", "31/02/2024", "1/1", "31/12/2024 24:00", "abc", "31/12/2024x"})
        EXPECT_FALSE(DateTime::tryParse(bad).has_value()) << bad;
    EXPECT_THROW(DateTime::parse("32/01/2024"), db::Error);
    EXPECT_THROW(DateTime::fromDate(2023, 2, 29), db::Error);
}

TEST(DateTime, DayArithmeticWorksOnTheDouble) {
    DateTime d = DateTime::fromDate(2024, 1, 1);
    EXPECT_EQ((d + 365).toDateString(), "31/12/2024");
    // 0.125 of a day is 3 hours (0.125 × 24), which is why the time reads 03:00:00.
    EXPECT_DOUBLE_EQ((d + 0.125) - d, 0.125);
    EXPECT_EQ((d + 0.125).toString(), "01/01/2024 03:00:00");
}

// A year typed with one or two digits falls in the hundred years from 50 before the current one,
// as desktop date fields read it; three or four digits are the year as written.
TEST(DateTime, TwoDigitYearsFallWithinFiftyYearsOfToday) {
    // Only the year is used here. It takes the name today so the window arithmetic reads as
    // relative to the current year.
    int today, month, day;
    DateTime::today().decode(today, month, day);
    auto yearOf = [](const std::string& text) {
        int y, m, d;
        DateTime::parse(text).decode(y, m, d);
        return y;
    };
    // Scans the hundred years from today-50 to today+49 for the one ending in these digits. Digits
    // (today+50)%100 give today-50 and digits (today+49)%100 give today+49, the two ends of the
    // window.
    auto windowYear = [&](int digits) {
        for (int y = today - 50; y < today + 50; ++y)
            if (y % 100 == digits) return y;
        return -1;
    };
    // Covers fixed digits and both ends of the window relative to the current year.
    for (int digits : {0, 5, 9, 10, 49, 50, 51, 75, 76, 99, today % 100, (today + 1) % 100,
                       (today + 49) % 100, (today + 50) % 100}) {
        char two[8];
        std::snprintf(two, sizeof two, "%02d", digits);
        EXPECT_EQ(yearOf(std::string("01/01/") + two), windowYear(digits)) << two;
        // Both separators, a one-digit day field and a trailing time all take the same window.
        EXPECT_EQ(yearOf(std::string("15-6-") + two + " 10:30"), windowYear(digits)) << two;
    }
    EXPECT_EQ(yearOf("01/01/7"), windowYear(7));
    // Three or four digits are the year as written, so 026 and 0026 both mean year 26, not a
    // windowed year.
    EXPECT_EQ(yearOf("01/01/026"), 26);
    EXPECT_EQ(yearOf("01/01/0026"), 26);
    EXPECT_EQ(yearOf("01/01/1926"), 1926);
    // Values read from text take the same window.
    EXPECT_EQ(db::Variant("29/02/24").asDateTime(), DateTime::fromDate(windowYear(24), 2, 29));
}
