// Deep, hostile and odd statements: refused with an error that says where, never a crash.
#include <string>

#include "DialectFixture.h"
#include "platform/db/Error.h"
#include "platform/db/dialect/SqlTree.h"
#include "platform/db/sqlite/OracleDialect.h"

namespace dialect_test {
namespace {

using db::dialect::kMaxNesting;

std::string repeat(const std::string& s, size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

std::string nestedNvl(size_t depth) {
    return "SELECT " + repeat("NVL(", depth) + "1" + repeat(", 2)", depth) + " X FROM DUAL";
}

std::string translationError(const std::string& oracle, const db::sqlite::ConnectionContext& context) {
    try {
        db::sqlite::translateOracle(oracle, context);
    } catch (const db::Error& e) {
        EXPECT_EQ(e.kind(), db::ErrorKind::Unsupported);
        return e.what();
    }
    return "(translated)";
}

TEST_F(DialectFixture, NestingUpToTheLimitTranslatesAndDeeperIsRefusedSayingWhere) {
    EXPECT_NO_THROW(db::sqlite::translateOracle(nestedNvl(kMaxNesting), context()));
    std::string error = translationError(nestedNvl(kMaxNesting + 1), context());
    EXPECT_NE(error.find("nested more than 100 deep (at line 1, column 411)"), std::string::npos)
        << error.substr(0, 300);
    // Far deeper, with or without the closing parentheses: the same refusal, no stack overflow.
    for (const std::string& text : {nestedNvl(100000), "SELECT " + repeat("(", 100000) + "1 FROM DUAL"}) {
        error = translationError(text, context());
        EXPECT_NE(error.find("nested more than 100 deep"), std::string::npos) << error.substr(0, 300);
    }
}

TEST_F(DialectFixture, NestedDecodesTranslateToATextOfTheirOwnSize) {
    // Each DECODE compares its first argument twice; repeating it would double the text per level.
    std::string oracle =
        "SELECT " + repeat("DECODE(", 60) + "A" + repeat(", 1, 'a', 2, 'b')", 60) + " X FROM T";
    auto t = db::sqlite::translateOracle(oracle, context());
    ASSERT_EQ(t.statements.size(), 1u);
    EXPECT_LT(t.statements[0].size(), 40 * oracle.size());
    EXPECT_EQ(
        value(
            "SELECT DECODE(DECODE(DECODE(2, 1, 'a', 2, 'b'), 'a', 1, 'b', 2), 1, 'um', 2, 'dois') FROM DUAL"),
        "dois");
}

TEST_F(DialectFixture, WhatTheEngineCannotParseIsNamedAsTooDeep) {
    EXPECT_EQ(value(nestedNvl(8)), "1");
    try {
        value(nestedNvl(40));
        FAIL() << "ran";
    } catch (const db::Error& e) {
        EXPECT_NE(std::string(e.what()).find("nests too deeply for the embedded database"), std::string::npos)
            << e.what();
    }
}

TEST_F(DialectFixture, ANulAPrefixedLiteralOrAnUnclosedPartIsRefusedSayingWhere) {
    struct Case {
        std::string oracle;
        const char* message;
    };
    const Case cases[] = {
        {std::string("SELECT 'a\0b' X\nFROM DUAL", 24),
         "a NUL character in the statement (at line 1, column 10)"},
        {"SELECT 1 X,\n  q'[it's]' Y FROM DUAL", "the text literal Q'...' (at line 2, column 3)"},
        {"SELECT N'abc' FROM DUAL", "the text literal N'...' (at line 1, column 8)"},
        {"SELECT (1 FROM DUAL", "a '(' without its ')' at line 1, column 8"},
        {"SELECT 1 X FROM DUAL\n/* fim", "a comment opened with /* and never closed (at line 2, column 1)"},
        {"SELECT 'abc X FROM DUAL", "a text opened with ' and never closed (at line 1, column 8)"},
    };
    for (const Case& c : cases) {
        std::string error = translationError(c.oracle, context());
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace dialect_test
