/*
 * Checks numberedParameters, which rewrites :name placeholders into $n positions and lists the
 * names in order of first use. It is checked first on text alone, then by running the rewritten
 * text on a server.
 */
#include <string>
#include <vector>

#include "ServerTest.h"
#include "platform/db/postgres/Parameters.h"

namespace {

using db::postgres::numberedParameters;

TEST(PostgresParameters, NamesBecomeNumbers) {
    struct Case {
        std::string statement;
        std::string text;
        std::vector<std::string> names;
    };
    // Names are upper-cased and numbered once, so :Cod and :cod both become $1. Quotes,
    // dollar-quoted bodies, line comments, nested block comments, :: casts and := stay untouched,
    // and an unterminated quote hides the rest. A backslash closes nothing in an E'' quote but
    // ends a plain quote normally.
    const std::vector<Case> cases = {
        {"SELECT 1", "SELECT 1", {}},
        {"WHERE a = :Cod AND b = :NOME OR c = :cod", "WHERE a = $1 AND b = $2 OR c = $1", {"COD", "NOME"}},
        {"VALUES (:1, :v$x#, :_y)", "VALUES ($1, $2, $3)", {"1", "V$X#", "_Y"}},
        {"SELECT :a::numeric(10,2), x::text", "SELECT $1::numeric(10,2), x::text", {"A"}},
        {"SELECT ':a', 'it''s :b', \":c\" FROM t", "SELECT ':a', 'it''s :b', \":c\" FROM t", {}},
        {"SELECT E'\\' :a' || :b", "SELECT E'\\' :a' || $1", {"B"}},
        {"SELECT 'x\\' || :b", "SELECT 'x\\' || $1", {"B"}},
        {"SELECT $$ :a $$ || $f$ :b $$ :c $f$ || :d", "SELECT $$ :a $$ || $f$ :b $$ :c $f$ || $1", {"D"}},
        {"SELECT a$b, :c -- :d\n, :e", "SELECT a$b, $1 -- :d\n, $2", {"C", "E"}},
        {"SELECT /* :a /* :b */ :c */ :d", "SELECT /* :a /* :b */ :c */ $1", {"D"}},
        {"SELECT 'unterminated :a", "SELECT 'unterminated :a", {}},
        {"BEGIN x := :y; END", "BEGIN x := $1; END", {"Y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        const auto numbered = numberedParameters(c.statement);
        EXPECT_EQ(numbered.text, c.text);
        EXPECT_EQ(numbered.names, c.names);
    }
}

class PostgresNumbered : public testpg::ServerTest {};

TEST_F(PostgresNumbered, TheServerRunsTheNumberedForm) {
    // :nome and :NOME share $1, so "a" appears twice in the result. Only the two names outside
    // quotes and comments are bound.
    const auto numbered = numberedParameters(
        "SELECT :nome::text || ' :nao' || $q$ :nem $q$ || :NOME || E'\\':tampouco' /* :nada */ || :outro");
    ASSERT_EQ(numbered.names, (std::vector<std::string>{"NOME", "OUTRO"}));
    auto r = db::postgres::exec(conn(), numbered.text,
                                {db::postgres::Param::text("a"), db::postgres::Param::text("b")});
    EXPECT_EQ(r.value(0, 0), "a :nao :nem a':tampoucob");
}

}  // namespace
