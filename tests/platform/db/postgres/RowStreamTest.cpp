/*
 * Checks a server-side row stream over one connection. Each next() yields a result of one row.
 * After the last row comes a closing result with no rows but the column names, and then the stream
 * reports finished. Every test ends by running a plain query on the same connection. That shows
 * the stream leaves the connection ready whether it was read to the end, dropped early inside or
 * outside a transaction, broken by an error midway, or refused before its first row.
 */
#include <string>
#include <vector>

#include "ServerTest.h"

namespace {

using db::postgres::exec;
using db::postgres::Param;
using db::postgres::RawResult;
using db::postgres::RowStream;
using db::postgres::ServerError;

class PostgresStream : public testpg::ServerTest {};

TEST_F(PostgresStream, RowsArriveOneAtATimeThenTheClosingResult) {
    // $1 is bound as text and cast by the query itself, so three rows come, one per call to
    // next().
    RowStream stream(conn(), "SELECT g AS n FROM generate_series(1, $1::int) g", {Param::text("3")});
    for (const char* expected : {"1", "2", "3"}) {
        RawResult row = stream.next();
        ASSERT_EQ(row.rows(), 1);
        EXPECT_EQ(row.value(0, 0), expected);
        EXPECT_FALSE(stream.finished());
    }
    // The fourth call gets no row but still carries the column metadata, here the alias n.
    RawResult end = stream.next();
    EXPECT_EQ(end.rows(), 0);
    ASSERT_EQ(end.columns(), 1);
    EXPECT_EQ(end.columnName(0), "n");
    EXPECT_TRUE(stream.finished());
    // Once finished, next() gives an empty result that tests false rather than throwing.
    EXPECT_FALSE(stream.next());
    EXPECT_EQ(scalar("SELECT 'next'"), "next");
}

TEST_F(PostgresStream, StoppingEarlyLeavesTheConnectionUsable) {
    for (bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "inside a transaction" : "outside a transaction");
        if (inTransaction)
            exec(conn(), "BEGIN; CREATE TEMP TABLE kept (id int); INSERT INTO kept VALUES (1)");
        {
            // Only three of 100000 rows are read; leaving the block destroys the stream with the
            // rest unread, and the next query must still work.
            RowStream stream(conn(), "SELECT g FROM generate_series(1, $1::int) g", {Param::text("100000")});
            for (const char* expected : {"1", "2", "3"}) ASSERT_EQ(stream.next().value(0, 0), expected);
        }
        EXPECT_EQ(scalar("SELECT 40 + 2"), "42");
        if (inTransaction) {
            // The transaction survived the early stop: its work is still there to commit.
            exec(conn(), "COMMIT");
            EXPECT_EQ(scalar("SELECT count(*) FROM kept"), "1");
        }
    }
}

TEST_F(PostgresStream, FailureMidwayIsReportedAndTheConnectionStaysUsable) {
    // The last argument is the text shown after "Statement:" in errors, in place of the SQL
    // actually run. Rows: g=1 gives 10/2=5, g=2 gives 10/1=10, and g=3 divides by zero.
    RowStream stream(conn(), "SELECT 10 / (3 - g) FROM generate_series(1, 5) g", {}, "SELECT ... FROM DUAL");
    std::vector<std::string> values;
    try {
        // The loop would end on a result without exactly one row; here the throw on the third row
        // ends it first.
        for (RawResult row = stream.next(); row.rows() == 1; row = stream.next())
            values.emplace_back(row.value(0, 0));
        ADD_FAILURE() << "no error";
    } catch (const ServerError& e) {
        EXPECT_EQ(e.sqlState(), "22012");
        EXPECT_EQ(std::string(e.what()), "division by zero\nStatement:\nSELECT ... FROM DUAL");
    }
    EXPECT_EQ(values, (std::vector<std::string>{"5", "10"}));
    EXPECT_TRUE(stream.finished());
    EXPECT_EQ(scalar("SELECT 'after'"), "after");
}

TEST_F(PostgresStream, RefusedQueryFailsAtTheFirstRow) {
    RowStream stream(conn(), "SELECT * FROM no_such_table", {});
    try {
        stream.next();
        ADD_FAILURE() << "no error";
    } catch (const ServerError& e) {
        EXPECT_EQ(e.sqlState(), "42P01");
    }
    EXPECT_EQ(scalar("SELECT 'after'"), "after");
}

}  // namespace
