/*
 * Checks how client values cross to the server and back. paramOf turns a Variant into a query
 * parameter, the server casts it to a named type and returns text, and the text readers turn
 * server date and bytea text back into values. The fixture's roundTrip does the cast with SELECT
 * $1::type on the test's own connection.
 */
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "ServerTest.h"
#include "platform/db/Error.h"
#include "platform/db/postgres/Values.h"

namespace {

using db::DateTime;
using db::Variant;
using db::postgres::exec;
using db::postgres::paramOf;
using db::postgres::RawResult;

class PostgresValues : public testpg::ServerTest {
  protected:
    // The value as the server reads it into `type`, and as it writes it back.
    RawResult roundTrip(const Variant& value, const std::string& type) {
        return exec(conn(), "SELECT $1::" + type, {paramOf(value)});
    }
};

TEST_F(PostgresValues, DatesComeBackAsSent) {
    // Edge dates run from year 1 to 9999 and include a leap day and milliseconds. timestamp(3)
    // keeps three fractional digits, so each date must come back equal.
    const std::vector<DateTime> dates = {
        DateTime::fromParts(2026, 12, 15, 10, 30, 0),
        DateTime::fromParts(1899, 12, 30, 0, 0, 0),
        DateTime::fromParts(1, 1, 1, 0, 0, 0),
        DateTime::fromParts(9999, 12, 31, 23, 59, 59),
        DateTime::fromParts(2024, 2, 29, 23, 59, 59, 999),
        DateTime::fromParts(1950, 6, 1, 12, 0, 0, 5),
    };
    for (const DateTime& date : dates) {
        SCOPED_TRACE(date.toString());
        RawResult r = roundTrip(date, "timestamp(3)");
        EXPECT_EQ(db::postgres::dateTimeOfServerText(r.value(0, 0)), date) << r.value(0, 0);
    }
}

TEST_F(PostgresValues, ServerDateTextsAreRead) {
    // The session zone only changes how timestamptz values are printed, which the last two cases
    // rely on.
    exec(conn(), "SET TimeZone = 'America/Sao_Paulo'");
    struct Case {
        std::string sql;
        DateTime expected;
    };
    // Fractions are rounded to milliseconds: .1234 gives 123, and .9996 rounds up into the next
    // second. Both timestamptz texts are the same instant printed in the session zone, three hours
    // behind UTC on that date: the -03 text stays 08:09:10, and 11:09:10+00 becomes 08:09:10.
    const std::vector<Case> cases = {
        {"SELECT DATE '2026-03-01'", DateTime::fromParts(2026, 3, 1, 0, 0, 0)},
        {"SELECT TIMESTAMP '2026-03-01 08:09:10'", DateTime::fromParts(2026, 3, 1, 8, 9, 10)},
        {"SELECT TIMESTAMP '2026-03-01 08:09:10.1234'", DateTime::fromParts(2026, 3, 1, 8, 9, 10, 123)},
        {"SELECT TIMESTAMP '2026-03-01 08:09:10.9996'", DateTime::fromParts(2026, 3, 1, 8, 9, 11)},
        {"SELECT TIMESTAMPTZ '2026-03-01 08:09:10-03'", DateTime::fromParts(2026, 3, 1, 8, 9, 10)},
        {"SELECT TIMESTAMPTZ '2026-03-01 11:09:10+00'", DateTime::fromParts(2026, 3, 1, 8, 9, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const std::string text(exec(conn(), c.sql).value(0, 0));
        EXPECT_EQ(db::postgres::dateTimeOfServerText(text), c.expected) << text;
    }
    // A BC date, infinity and text that is no date cannot become a DateTime and must throw.
    for (const char* sql : {"SELECT DATE '0044-03-15 BC'", "SELECT 'infinity'::timestamp", "SELECT 'x'"}) {
        SCOPED_TRACE(sql);
        const std::string text(exec(conn(), sql).value(0, 0));
        EXPECT_THROW(db::postgres::dateTimeOfServerText(text), db::Error);
    }
}

TEST_F(PostgresValues, NumbersTextsAndBytesTravelAsOracleKeepsThem) {
    struct Case {
        Variant value;
        std::string type;
        const char* expected;  // nullptr: NULL
    };
    // Expected server text per case: the int64 minimum keeps every digit, and doubles print
    // without an exponent (1e20 as 21 digits, -2.5e-7 as -0.00000025). Booleans become 1 and 0,
    // and an empty string travels as NULL, like a missing value.
    const std::vector<Case> cases = {
        {Variant(std::numeric_limits<std::int64_t>::min()), "int8", "-9223372036854775808"},
        {Variant(1234567), "numeric(10)", "1234567"},
        {Variant(0.1), "numeric", "0.1"},
        {Variant(1.0 / 3), "float8", "0.3333333333333333"},
        {Variant(1e20), "numeric", "100000000000000000000"},
        {Variant(-2.5e-7), "numeric", "-0.00000025"},
        {Variant(true), "numeric", "1"},
        {Variant(false), "numeric", "0"},
        {Variant(""), "text", nullptr},
        {Variant("Olá, 'mundo'"), "varchar(20)", "Olá, 'mundo'"},
        {Variant(), "numeric", nullptr},
        {Variant(db::Bytes{}), "bytea", "\\x"},
        {Variant(db::Bytes{0, 1, 0xfe, 0xff}), "bytea", "\\x0001feff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.isNull() ? std::string("NULL") : c.value.asString());
        RawResult r = roundTrip(c.value, c.type);
        ASSERT_EQ(r.isNull(0, 0), c.expected == nullptr);
        if (c.expected) {
            EXPECT_EQ(r.value(0, 0), c.expected);
        }
    }
    // A non-finite double has no server value, so paramOf refuses it before any query is sent.
    EXPECT_THROW(paramOf(Variant(std::numeric_limits<double>::infinity())), db::Error);
}

TEST(PostgresBytea, HexTextBecomesBytes) {
    // Bytea text is \x followed by two hex digits per byte, in either case. Odd digit counts,
    // non-hex digits, a missing prefix, an escaped backslash and empty text all throw.
    EXPECT_EQ(db::postgres::bytesOfServerText("\\x"), db::Bytes{});
    EXPECT_EQ(db::postgres::bytesOfServerText("\\x00aBff"), (db::Bytes{0, 0xab, 0xff}));
    for (const char* bad : {"", "\\x0", "\\xzz", "0011", "\\\\x00"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(db::postgres::bytesOfServerText(bad), db::Error);
    }
}

}  // namespace
