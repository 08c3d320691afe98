#include <gtest/gtest.h>

#include "platform/db/ConversionError.h"
#include "platform/db/Query.h"
#include "platform/forms/Translation.h"
#include "platform/forms/TypedValue.h"
#include "tests/platform/forms/TestSupport.h"

using namespace forms;

namespace {

// The conversion error as a Portuguese screen words it, or "" when the text converts.
template <class Read>
std::string refusal(Read read, std::string_view text) {
    try {
        read(text);
    } catch (const db::ConversionError& e) {
        EXPECT_EQ(db::ErrorKind::Conversion, e.kind());
        return LangDispatcher().conversionMessage(e);
    }
    return {};
}

}  // namespace

TEST(TypedValue, WholeNumbers) {
    const struct {
        const char* typed;
        db::Variant value;
    } accepted[] = {{"42", 42}, {" -7 ", -7}, {"+3", 3}, {"0", 0}, {"", {}}, {"   ", {}}};
    for (const auto& c : accepted) {
        db::Variant v = typedWholeNumber(c.typed);
        EXPECT_EQ(c.value, v) << c.typed;
        EXPECT_EQ(c.value.type(), v.type()) << c.typed;
    }
    const struct {
        const char* typed;
        const char* message;
    } refused[] = {
        {"abc", "'abc' não é um número inteiro válido"},
        {"1,5", "'1,5' não é um número inteiro válido"},
        {"1.0", "'1.0' não é um número inteiro válido"},
        {" 12a ", "'12a' não é um número inteiro válido"},
        {"99999999999999999999", "'99999999999999999999' não é um número inteiro válido"},
    };
    for (const auto& c : refused) EXPECT_EQ(c.message, refusal(typedWholeNumber, c.typed));
}

TEST(TypedValue, Decimals) {
    const struct {
        const char* typed;
        db::Variant value;
    } accepted[] = {{"1,5", 1.5}, {"1.5", 1.5}, {"-2", -2.0}, {" 10 ", 10.0}, {"", {}}};
    for (const auto& c : accepted) {
        db::Variant v = typedDecimal(c.typed);
        EXPECT_EQ(c.value, v) << c.typed;
        EXPECT_EQ(c.value.type(), v.type()) << c.typed;
    }
    for (const char* typed : {"abc", "1.234,5", "1,2,3", "0x10", "inf", "nan", "1e"})
        EXPECT_EQ("'" + std::string(typed) + "' não é um número válido", refusal(typedDecimal, typed));
}

TEST(TypedValue, Dates) {
    EXPECT_EQ(db::DateTime::fromDate(2024, 2, 29), typedDate("29/02/2024"));
    EXPECT_EQ(db::DateTime::fromDate(2026, 12, 31), typedDate(" 31/12/2026 "));
    EXPECT_FALSE(typedDate("").has_value());
    EXPECT_FALSE(typedDate("  ").has_value());
    // A two-digit year is the one within 50 years of today, as the desktop's date fields read it.
    EXPECT_EQ(db::DateTime::fromDate(2024, 4, 1), typedDate("01/04/24"));
    for (const char* typed : {"31/02/2026", "00/00/0000", "29/02/2023", "1/4/2024", "01/04/2", "01/04/024",
                              "01-04-2024", "01/04/2024 10:00", "aa/bb/cccc"})
        EXPECT_EQ("'" + std::string(typed) + "' não é uma data válida", refusal(typedDate, typed));
}

// Why a typed number is converted before it is bound: the database compares a text with a
// number as texts, so "0" typed into a statement's DECODE(:x, 0, ...) would not match.
TEST(TypedValue, ANumberBoundFromTypedTextComparesAsANumber) {
    formstest::Fixture fx;
    db::Query q;
    q.sql().setText("select decode(:x, 0, 'zero', 'outro') R from dual");
    q.paramByName("x") = typedWholeNumber("0");
    q.open();
    EXPECT_EQ("zero", q.fieldByName("R").asString());
    q.close();
    q.paramByName("x") = typedDecimal("0,0");
    q.open();
    EXPECT_EQ("zero", q.fieldByName("R").asString());
    q.close();
    q.paramByName("x") = std::string("0");  // the text as typed: another value to the database
    q.open();
    EXPECT_EQ("outro", q.fieldByName("R").asString());
}
