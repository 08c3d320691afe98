/*
 * Checks the statement-text helpers: quoting a name or a text by doubling only its own quote
 * character, finding the last line that holds a marker, and cutting a statement from an index on.
 * The cases cover empty input, the other quote character left single, an index below zero or past
 * the end, and lines held either in a plain vector or in db::StatementLines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/StatementText.h"

namespace {

using framework::cutFrom;
using framework::lastLineHolding;
using framework::quotedIdentifier;
using framework::quotedText;

TEST(StatementText, NamesAndTextsAreQuotedWithTheirOwnQuoteDoubled) {
    const struct {
        const char* raw;
        const char* identifier;
        const char* text;
    } cases[] = {
        {"NOME", "\"NOME\"", "'NOME'"},
        {"", "\"\"", "''"},
        {"Razão Social", "\"Razão Social\"", "'Razão Social'"},
        {"a\"b", "\"a\"\"b\"", "'a\"b'"},
        {"D'AVILA", "\"D'AVILA\"", "'D''AVILA'"},
        {"' OR 1=1 --", "\"' OR 1=1 --\"", "''' OR 1=1 --'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.identifier, quotedIdentifier(c.raw)) << c.raw;
        EXPECT_EQ(c.text, quotedText(c.raw)) << c.raw;
    }
}

TEST(StatementText, TheLastLineHoldingAMarkerCountsAndNoneIsMinusOne) {
    const std::vector<std::string> lines{"/* Clausula WHERE */ first", "select 1", "/* Clausula WHERE */",
                                         "/* Clausula ORDER BY */", "ORDER BY 1"};
    EXPECT_EQ(2, lastLineHolding(lines, framework::kWhereMarker));
    EXPECT_EQ(3, lastLineHolding(lines, framework::kOrderMarker));
    EXPECT_EQ(-1, lastLineHolding(lines, "/* outro */"));
    EXPECT_EQ(-1, lastLineHolding(std::vector<std::string>{}, framework::kWhereMarker));

    db::StatementLines sql;
    for (const std::string& line : lines) sql.add(line);
    EXPECT_EQ(0, lastLineHolding(sql, "first"));
    EXPECT_EQ(3, lastLineHolding(sql, framework::kOrderMarker));
}

TEST(StatementText, CuttingKeepsTheLinesBeforeTheIndex) {
    const struct {
        int index;
        int kept;
    } cases[] = {{2, 2}, {0, 0}, {-3, 0}, {4, 4}, {9, 4}};
    for (const auto& c : cases) {
        int changes = 0;
        db::StatementLines sql([&] { ++changes; });
        for (const char* line : {"a", "b", "c", "d"}) sql.add(line);
        // Reset after filling, so only the removals made by cutFrom are counted.
        changes = 0;
        cutFrom(sql, c.index);
        EXPECT_EQ(c.kept, sql.count()) << c.index;
        EXPECT_EQ(4 - c.kept, changes) << "the owner hears of every removed line, " << c.index;
        if (c.kept > 0) {
            EXPECT_EQ("a", sql[0]);
        }
    }
}

}  // namespace
