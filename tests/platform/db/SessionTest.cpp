/*
 * Tests how a db::Database component shares a SQLite connection that the default Session opened.
 * Closing or destroying the component only detaches it, and foreign or null handles are refused.
 * The afterConnect hook runs only on a connection the component opens itself, and parameters are
 * locked while a handle is attached. The last tests cover TransactionGuard joining an open
 * transaction, and sequence numbers that stay used after a rollback even when a second connection
 * to the same folder draws one.
 */
#include <gtest/gtest.h>

#include "TestDatabase.h"
#include "platform/db/Error.h"
#include "platform/db/sqlite/Connection.h"
#include "platform/db/sqlite/SequenceStore.h"

using testdb::DatabaseTest;

class SessionTest : public DatabaseTest {};

TEST_F(SessionTest, AttachedHostHandleSurvivesTheLibrarysDisconnect) {
    exec("CREATE TABLE NORVA.T (X NUMBER(10))");
    db::Query q;
    q.sql() << "SELECT X FROM NORVA.T";
    q.open();
    database_->close();  // closes the queries, detaches the handle
    EXPECT_FALSE(q.active());
    EXPECT_FALSE(database_->connected());
    // exec bypasses the component, so the insert on the next line shows that the host connection
    // itself stayed open.
    EXPECT_TRUE(db::Session::defaultSession().ownsHandle(host_));
    exec("INSERT INTO NORVA.T VALUES (1)");  // the host's connection still works

    // Reattached so that the reset below exercises the destructor's detach; TearDown then resets
    // an empty pointer and closes host_.
    database_->attachHandle(host_);
    database_.reset();  // destroying the component detaches too
    exec("INSERT INTO NORVA.T VALUES (2)");
}

TEST_F(SessionTest, ForeignHandleIsRefusedAndLeavesTheComponentDetached) {
    database_->detachHandle();
    int notAHandle = 0;
    try {
        // An address the session did not hand out is refused, and the failure must not leave the
        // component partly attached.
        database_->attachHandle(&notAHandle);
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_EQ(e.kind(), db::ErrorKind::Connection);
        EXPECT_NE(std::string(e.what()).find("does not belong"), std::string::npos);
    }
    EXPECT_FALSE(database_->handleAttached());
    EXPECT_THROW(database_->attachHandle(nullptr), db::Error);
}

TEST_F(SessionTest, SelfOpenedConnectionRunsTheAfterConnectHookAndAttachingDoesNot) {
    int hookRuns = 0;
    database_->afterConnect = [&](db::Database&) { ++hookRuns; };
    database_->close();
    // Attaching an existing connection skips the hook, so the count stays 0.
    database_->attachHandle(host_);
    EXPECT_EQ(hookRuns, 0);

    database_->detachHandle();
    database_->setParams(selfOpenParams());
    // The key was set as "SERVER NAME" and is read as "server name", so the lookup ignores case.
    EXPECT_EQ(database_->params().value("server name"), dir_.string());
    database_->open();
    EXPECT_EQ(hookRuns, 1);
    // The user name was given in lower case and comes back upper-cased.
    EXPECT_EQ(database_->connection().user(), "ANA");
    EXPECT_NE(database_->handle(), static_cast<const void*>(host_));

    database_->close();
    database_->afterConnect = [&](db::Database&) {
        throw db::Error(db::ErrorKind::Database, "role refused");
    };
    EXPECT_THROW(database_->open(), db::Error);
    EXPECT_FALSE(database_->connected());  // a failed hook leaves no half-open connection
}

TEST_F(SessionTest, ParametersCannotChangeWhileAHandleIsAttached) {
    // SetUp left host_ attached, so this throws. Aliases compare without case: "DATA_BASE2" is
    // new, but "data_base" clashes with the fixture's "Data_Base".
    EXPECT_THROW(database_->setParams(selfOpenParams()), db::Error);
    db::Database other("DATA_BASE2");
    EXPECT_THROW(db::Database("data_base"), db::Error);  // alias taken, whatever the case
}

TEST_F(SessionTest, TransactionsCommitAndRollBack) {
    exec("CREATE TABLE NORVA.T (X NUMBER(10))");
    auto count = [&] {
        db::Query q;
        q.sql() << "SELECT COUNT(*) FROM NORVA.T";
        q.open();
        return q.field(0).asInteger();
    };
    db::Query ins;
    ins.sql() << "INSERT INTO NORVA.T VALUES (1)";
    {
        db::TransactionGuard tx(*database_);
        EXPECT_TRUE(database_->inTransaction());
        ins.execSQL();
    }  // not committed: rolled back
    // The guard that started the transaction rolls it back when it leaves scope without a commit,
    // hence the count of 0.
    EXPECT_FALSE(database_->inTransaction());
    EXPECT_EQ(count(), 0);
    database_->startTransaction();
    ins.execSQL();
    EXPECT_THROW(database_->startTransaction(), db::Error);
    {
        db::TransactionGuard inner(*database_);  // joins the open transaction
        EXPECT_FALSE(inner.startedHere());
    }
    // The joining guard's end leaves the outer transaction open for the commit below.
    EXPECT_TRUE(database_->inTransaction());
    database_->commit();
    EXPECT_EQ(count(), 1);
}

TEST_F(SessionTest, SequenceNumbersSurviveRollbackAndAreNeverRepeated) {
    host_->context().sequences->create("NORVA_MAT.SQ_TESTE", 10);
    db::Query q;
    q.sql() << "SELECT norva_mat.sq_teste.NEXTVAL N FROM DUAL";
    database_->startTransaction();
    q.open();
    // The sequence was created to start at 10, and the name matches even though it is written in
    // lower case.
    EXPECT_EQ(q.field(0).asInteger(), 10);
    q.close();
    database_->rollback();

    // A second connection, as another process would have.
    db::sqlite::ConnectionOptions options;
    options.directory = dir_.string();
    db::sqlite::Connection* other = db::Session::defaultSession().openConnection(options);
    // 10 was drawn inside the rolled-back transaction and is not handed out again, so the other
    // connection gets 11 and this one then gets 12.
    EXPECT_EQ(other->context().sequences->next("NORVA_MAT.SQ_TESTE"), 11);
    db::Session::defaultSession().closeConnection(other);

    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 12);
    q.close();
    q.sql().clear();
    q.sql() << "SELECT NORVA_MAT.NAO_EXISTE.NEXTVAL FROM DUAL";
    try {
        q.open();
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_NE(std::string(e.what()).find("ORA-02289"), std::string::npos);
    }
}
