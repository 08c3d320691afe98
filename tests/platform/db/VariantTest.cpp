/*
 * Tests db::Variant conversions among null, whole, decimal, text, truth and date values, equality
 * across number kinds, and the wording of conversion errors.
 */
#include <gtest/gtest.h>

#include "platform/db/Error.h"
#include "platform/db/Variant.h"

using db::Variant;

TEST(Variant, ConvertsBetweenKinds) {
    EXPECT_EQ(Variant().asString(), "");
    EXPECT_EQ(Variant(42).asString(), "42");
    EXPECT_EQ(Variant(2.5).asString(), "2.5");
    // A decimal with no fraction prints as a whole number.
    EXPECT_EQ(Variant(3.0).asString(), "3");
    EXPECT_EQ(Variant(" 17 ").asInteger(), 17);
    // Both the comma and the point are accepted as the decimal mark.
    EXPECT_EQ(Variant("2,5").asFloat(), 2.5);
    EXPECT_EQ(Variant("2.5").asFloat(), 2.5);
    // Converting a decimal to a whole number rounds it: 2.5 gives 3, not 2.
    EXPECT_EQ(Variant(2.5).asInteger(), 3);
    EXPECT_TRUE(Variant("true").asBoolean());
    EXPECT_FALSE(Variant("0").asBoolean());
    EXPECT_TRUE(Variant(1).asBoolean());
    EXPECT_EQ(Variant("31/12/2024").asDateTime(), db::DateTime::fromDate(2024, 12, 31));
    EXPECT_EQ(Variant(db::DateTime::fromDate(2024, 1, 2)).asString(), "02/01/2024");
    // A whole number read as a date is taken as a day count.
    EXPECT_EQ(Variant(45000).asDateTime().days(), 45000);
    EXPECT_TRUE(Variant().isNull());
    EXPECT_EQ(Variant().asInteger(), 0);
}

TEST(Variant, NumbersCompareAcrossKinds) {
    EXPECT_EQ(Variant(1), Variant(1.0));
    // Text does not equal a number with the same digits.
    EXPECT_FALSE(Variant(1) == Variant("1"));
    EXPECT_EQ(Variant(), Variant(nullptr));
}

TEST(Variant, FailedConversionNamesValueAndType) {
    struct Case {
        Variant value;
        std::function<void(const Variant&)> convert;
        std::string wanted;
    };
    // The out-of-range "1e400" and the hexadecimal "0x10" must both fail as decimals.
    const Case cases[] = {
        {Variant("abc"), [](const Variant& v) { (void)v.asInteger(); }, "whole number"},
        {Variant("abc"), [](const Variant& v) { (void)v.asFloat(); }, "decimal number"},
        {Variant("abc"), [](const Variant& v) { (void)v.asDateTime(); }, "date"},
        {Variant("abc"), [](const Variant& v) { (void)v.asBoolean(); }, "truth value"},
        {Variant("1e400"), [](const Variant& v) { (void)v.asFloat(); }, "decimal number"},
        {Variant("0x10"), [](const Variant& v) { (void)v.asFloat(); }, "decimal number"},
    };
    for (const auto& c : cases) {
        try {
            c.convert(c.value);
            // ADD_FAILURE, unlike FAIL, lets the loop go on to the remaining cases.
            ADD_FAILURE() << "no error for " << c.value.asString();
        } catch (const db::Error& e) {
            EXPECT_EQ(e.kind(), db::ErrorKind::Conversion);
            // The message must quote the value, as in 'abc', and name the kind of value that was
            // asked for.
            EXPECT_NE(std::string(e.what()).find("'" + c.value.asString() + "'"), std::string::npos)
                << e.what();
            EXPECT_NE(std::string(e.what()).find(c.wanted), std::string::npos) << e.what();
        }
    }
}
