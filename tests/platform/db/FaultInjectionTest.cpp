// The tests' switch that makes a chosen statement or the next commit fail.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/db/Error.h"
#include "tests/platform/db/TestDatabase.h"

namespace {

class FaultInjectionTest : public testdb::DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        exec("CREATE TABLE NORVA_MAT.T (N INTEGER)");
    }
    // Each insert goes through a Query on the Data_Base alias, so it counts as a statement sent
    // and can be the one chosen to fail.
    void insert(int n) {
        db::Query q("Data_Base");
        q.sql().add("INSERT INTO NORVA_MAT.T (N) VALUES (" + std::to_string(n) + ")");
        q.execSQL();
    }
    // Reads through a raw statement on the host connection. statementsSent is checked after this
    // runs and still shows 3, so this read is not counted.
    long long rows() {
        db::sqlite::RawStatement st(host_->raw(), "SELECT COUNT(*) FROM NORVA_MAT.T");
        st.step();
        return sqlite3_column_int64(st.get(), 0);
    }
    db::FaultInjection& faults() { return host_->faults; }
};

TEST_F(FaultInjectionTest, TheChosenStatementFailsOnceWithADatabaseErrorAndRunsNothing) {
    const auto before = faults().statementsSent();
    // Counting starts from this call, so the first insert passes and the second fails.
    faults().failStatement(2);
    insert(1);
    try {
        insert(2);
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_EQ(e.kind(), db::ErrorKind::Database);
        EXPECT_EQ(e.nativeCode(), db::FaultInjection::kCode);
        EXPECT_EQ(std::string(e.what()), std::string(db::FaultInjection::kText) +
                                             "\nStatement:\nINSERT INTO NORVA_MAT.T (N) VALUES (2)\r\n");
    }
    insert(3);  // once only
    EXPECT_EQ(rows(), 2);
    // The failed statement counts as sent even though it ran nothing, as rows() = 2 shows.
    EXPECT_EQ(faults().statementsSent() - before, 3u);
    // Taken back before it fires, nothing fails.
    faults().failStatement(1);
    // 0 takes back the choice made just before, so no statement is set to fail.
    faults().failStatement(0);
    insert(4);
    EXPECT_EQ(rows(), 3);
}

TEST_F(FaultInjectionTest, AFailingCommitLeavesTheTransactionOpenForTheRollback) {
    database_->startTransaction();
    insert(1);
    faults().failNextCommit();
    EXPECT_THROW(database_->commit(), db::Error);
    // The failed commit leaves the transaction open, so the caller must roll back itself.
    EXPECT_TRUE(database_->inTransaction());
    database_->rollback();
    EXPECT_EQ(rows(), 0);
    database_->startTransaction();
    insert(2);
    database_->commit();  // once only
    EXPECT_EQ(rows(), 1);
}

}  // namespace
