/*
 * Tests db::parameterNames and db::tokenizeSql on texts, quoted names, comments and unterminated
 * pieces.
 */
#include <gtest/gtest.h>

#include "platform/db/SqlLexer.h"

TEST(SqlLexer, FindsParametersOnlyOutsideTextsAndComments) {
    auto names = db::parameterNames(
        "select ':NOT' x, \":nor\" from t -- :nope\n"
        "where a = :Empresa and b = :EMPRESA /* :skip */ and c = :1 and d := 2");
    // Names come back upper-cased and once each, so :Empresa and :EMPRESA give one entry; := is an
    // assignment, not a parameter.
    EXPECT_EQ(names, (std::vector<std::string>{"EMPRESA", "1"}));
}

TEST(SqlLexer, KeepsQuotedPiecesWholeAndUnterminatedOnesToTheEnd) {
    auto tokens = db::tokenizeSql("select 'it''s' \"A\"\"B\" /* open");
    std::vector<db::TokenKind> kinds;
    for (const auto& t : tokens)
        if (t.kind != db::TokenKind::Space) kinds.push_back(t.kind);
    EXPECT_EQ(kinds, (std::vector<db::TokenKind>{db::TokenKind::Word, db::TokenKind::String,
                                                 db::TokenKind::QuotedName, db::TokenKind::Comment}));
    // Spaces are tokens too, so index 2 is the string that follows "select" and one space.
    EXPECT_EQ(tokens[2].text, "'it''s'");
}
