#include <gtest/gtest.h>

#include "platform/db/DateTime.h"
#include "platform/db/Error.h"

using db::DateTime;

TEST(DateTime, CountsDaysFromThePlatformEpoch) {
    EXPECT_EQ(DateTime::fromDate(1899, 12, 30).days(), 0);
    EXPECT_EQ(DateTime::fromDate(1900, 1, 1).days(), 2);
    EXPECT_EQ(DateTime::fromDate(2000, 1, 1).days(), 36526);
    EXPECT_EQ(DateTime::fromDate(1899, 12, 29).days(), -1);
    int y, m, d;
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
    EXPECT_NEAR(t.timeOfDay(), 86399.0 / 86400.0, 1e-9);
    for (const char* bad : {"", "31/02/2024", "1/1", "31/12/2024 24:00", "abc", "31/12/2024x"})
        EXPECT_FALSE(DateTime::tryParse(bad).has_value()) << bad;
    EXPECT_THROW(DateTime::parse("32/01/2024"), db::Error);
    EXPECT_THROW(DateTime::fromDate(2023, 2, 29), db::Error);
}

TEST(DateTime, DayArithmeticWorksOnTheDouble) {
    DateTime d = DateTime::fromDate(2024, 1, 1);
    EXPECT_EQ((d + 365).toDateString(), "31/12/2024");
    EXPECT_DOUBLE_EQ((d + 0.125) - d, 0.125);
    EXPECT_EQ((d + 0.125).toString(), "01/01/2024 03:00:00");
}
