/*
 * Tests a query with cached updates over a two-row item table, paired with an update object whose
 * insert, modify and delete statements the query runs when the cache is applied. Edits, inserts
 * and removes are first posted into the cache. applyUpdates sends them through those statements,
 * commitUpdates then clears the pending state, and cancelUpdates drops them and restores the rows
 * as read. tableRows reads the table through a separate query, so each check sees what is stored
 * rather than the cached view. Further cases cover event order, value conversion, writing without
 * a cache, and observer notification while controls are disabled.
 */
#include <gtest/gtest.h>

#include "TestDatabase.h"
#include "platform/db/Error.h"
#include "platform/db/UpdateSQL.h"

using testdb::DatabaseTest;

// A cached-updates query over a small table, with its update object, as the list screens use it.
class DatasetTest : public DatabaseTest {
  protected:
    // The CHECK on QTD and the two-column key matter to later cases. A zero or negative quantity
    // makes a write fail, and an edited key must be found again through the OLD_ parameters.
    void SetUp() override {
        DatabaseTest::SetUp();
        exec(
            "CREATE TABLE NORVA_MAT.ITEM (ANO NUMBER(4) NOT NULL, NUMERO NUMBER(10) NOT NULL, NOME VARCHAR2(60), "
            "QTD NUMBER(15,4) CHECK (QTD > 0), FOTO BLOB, PRIMARY KEY (ANO, NUMERO))");
        exec(
            "INSERT INTO NORVA_MAT.ITEM VALUES (2024, 1, 'Parafuso', 10, NULL), (2024, 2, 'Porca', 5, NULL)");
        // Plain parameters take the record's current values and OLD_ ones take the values as read.
        // That is how the modify and delete statements find a row whose key was changed in the
        // cache.
        upd.insertSQL
            << "INSERT INTO NORVA_MAT.ITEM (ANO, NUMERO, NOME, QTD) VALUES (:ANO, :NUMERO, :NOME, :QTD)";
        upd.modifySQL << "UPDATE NORVA_MAT.ITEM SET ANO = :ANO, NUMERO = :NUMERO, NOME = :NOME, QTD = :QTD"
                      << "WHERE ANO = :OLD_ANO AND NUMERO = :OLD_NUMERO";
        upd.deleteSQL << "DELETE FROM NORVA_MAT.ITEM WHERE ANO = :OLD_ANO AND NUMERO = :OLD_NUMERO";
        q.sql() << "SELECT * FROM NORVA_MAT.ITEM ORDER BY NUMERO";
        // Both are set before open. The no-cache case closes the query before switching caching
        // off.
        q.cachedUpdates = true;
        q.updateObject = &upd;
        q.open();
    }

    // Each row becomes one text such as "2024/1 Parafuso 10", ordered by year and then number, so
    // a key edited to 20 sorts after 2024/2.
    std::vector<std::string> tableRows() {
        db::Query t;
        t.sql()
            << "SELECT ANO || '/' || NUMERO || ' ' || NOME || ' ' || QTD R FROM NORVA_MAT.ITEM ORDER BY ANO, NUMERO";
        t.open();
        std::vector<std::string> out;
        for (; !t.eof(); t.next()) out.push_back(t.field(0).asString());
        return out;
    }

    db::UpdateSQL upd;
    db::Query q;
};

TEST_F(DatasetTest, OldParametersSeeTheValueAsReadAfterAnEdit) {
    q.edit();
    q.fieldByName("NUMERO").setValue(20);  // the key itself changes
    q.fieldByName("NOME").setAsString("Parafuso sextavado");
    // oldValue keeps the value as read, 1, even while the field holds 20.
    EXPECT_EQ(q.fieldByName("NUMERO").oldValue(), db::Variant(1));
    q.post();
    EXPECT_EQ(q.fieldByName("NUMERO").oldValue(), db::Variant(1));  // still as read while cached
    EXPECT_TRUE(q.updatesPending());
    // The post only reached the cache, so the table is unchanged until applyUpdates.
    EXPECT_EQ(tableRows(), (std::vector<std::string>{"2024/1 Parafuso 10", "2024/2 Porca 5"}));
    q.applyUpdates();
    q.commitUpdates();
    EXPECT_FALSE(q.updatesPending());
    // The modify statement found the row by OLD_NUMERO = 1 and wrote NUMERO = 20.
    EXPECT_EQ(tableRows(), (std::vector<std::string>{"2024/2 Porca 5", "2024/20 Parafuso sextavado 10"}));
}

TEST_F(DatasetTest, FailedApplyInsideATransactionRollsBackAndKeepsTheCache) {
    q.edit();
    q.fieldByName("NOME").setAsString("Mudado");
    q.post();
    q.append();
    q.fieldByName("ANO").setValue(2024);
    q.fieldByName("NUMERO").setValue(3);
    q.fieldByName("NOME").setAsString("Novo");
    q.fieldByName("QTD").setValue(-1);  // refused by the table's check
    q.post();
    // The failing apply runs inside an explicit transaction, so the rollback undoes any cached
    // change already sent. The cache still holds both changes for a retry.
    database_->startTransaction();
    EXPECT_THROW(q.applyUpdates(), db::Error);
    database_->rollback();
    EXPECT_EQ(tableRows(), (std::vector<std::string>{"2024/1 Parafuso 10", "2024/2 Porca 5"}));
    EXPECT_TRUE(q.updatesPending());

    // Mend the record and retry: the same cache applies whole.
    q.edit();
    q.fieldByName("QTD").setValue(7);
    q.post();
    // The database accepts the changes at tx.commit(), and only after that does commitUpdates
    // clear the cache.
    db::TransactionGuard tx(*database_);
    q.applyUpdates();
    tx.commit();
    q.commitUpdates();
    EXPECT_EQ(tableRows(), (std::vector<std::string>{"2024/1 Mudado 10", "2024/2 Porca 5", "2024/3 Novo 7"}));
}

TEST_F(DatasetTest, ARecordBeingInsertedIsPendingOnlyOnceItIsPosted) {
    q.insert();
    q.fieldByName("NUMERO").setValue(9);
    // A record still in Insert state is not pending. Only post puts it in the cache, and a further
    // insert does not drop what was posted.
    EXPECT_FALSE(q.updatesPending());
    q.post();
    EXPECT_TRUE(q.updatesPending());
    q.insert();  // the posted one is still waiting
    EXPECT_TRUE(q.updatesPending());
    // cancelUpdates empties the cache. The next unposted insert therefore leaves nothing pending,
    // and cancel discards it.
    q.cancelUpdates();
    q.insert();
    EXPECT_FALSE(q.updatesPending());
    q.cancel();
    EXPECT_FALSE(q.updatesPending());
}

TEST_F(DatasetTest, CancelRestoresTheRow) {
    q.edit();
    q.fieldByName("NOME").setAsString("Outro");
    q.cancel();
    EXPECT_EQ(q.state(), db::DatasetState::Browse);
    EXPECT_EQ(q.fieldByName("NOME").asString(), "Parafuso");

    q.edit();
    q.fieldByName("NOME").setAsString("Outro");
    q.post();
    q.next();
    // The removal of row 2 and the insert of number 9 are both cached. One row fewer and one more
    // leave the count at 2.
    q.remove();
    q.insert();
    q.fieldByName("NUMERO").setValue(9);
    q.post();
    EXPECT_EQ(q.recordCount(), 2);
    // This undoes all three cached changes and restores both rows with their names as read, in
    // their first order.
    q.cancelUpdates();
    EXPECT_FALSE(q.updatesPending());
    EXPECT_EQ(q.recordCount(), 2);
    q.first();
    EXPECT_EQ(q.fieldByName("NOME").asString(), "Parafuso");
    q.next();
    EXPECT_EQ(q.fieldByName("NOME").asString(), "Porca");
}

TEST_F(DatasetTest, CachedDeleteAppliesWithTheValuesAsRead) {
    q.edit();
    q.fieldByName("NUMERO").setValue(50);
    q.post();
    // The removal is applied with the values as read, so the delete matches OLD_NUMERO = 1
    // although the field held 50. The cursor then moves to the next row.
    q.remove();
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("NOME").asString(), "Porca");
    q.applyUpdates();
    q.commitUpdates();
    EXPECT_EQ(tableRows(), (std::vector<std::string>{"2024/2 Porca 5"}));
}

TEST_F(DatasetTest, ApplyingARecordChangedMeanwhileFails) {
    q.edit();
    q.fieldByName("NOME").setAsString("Meu");
    q.post();
    // With the row deleted behind the cache, the modify statement matches no row. The apply
    // reports this as an error with the native text "Update failed", and the change stays pending.
    exec("DELETE FROM NORVA_MAT.ITEM WHERE NUMERO = 1");  // another user removed it
    try {
        q.applyUpdates();
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_EQ(e.nativeText(), "Update failed");
    }
    EXPECT_TRUE(q.updatesPending());
}

TEST_F(DatasetTest, EventsRunInOrderAndAbortKeepsTheEditState) {
    std::vector<std::string> log;
    // afterInsert runs once insert has opened the new record, so values set there act as defaults
    // that can be overwritten.
    q.afterInsert = [&](db::Dataset& d) {
        log.push_back("afterInsert");
        d.fieldByName("ANO").setValue(2025);  // defaults are set here
    };
    q.beforePost = [&](db::Dataset& d) {
        log.push_back("beforePost");
        // Throwing Abort stops the post and leaves the record in Insert state with its values. A
        // second post after filling QTD goes through, which is why beforePost is logged twice.
        if (d.fieldByName("QTD").isNull()) throw db::Abort();
    };
    q.afterPost = [&](db::Dataset&) { log.push_back("afterPost"); };
    q.beforeDelete = [&](db::Dataset&) { log.push_back("beforeDelete"); };
    q.afterDelete = [&](db::Dataset&) { log.push_back("afterDelete"); };
    q.insert();
    EXPECT_EQ(q.fieldByName("ANO").asInteger(), 2025);
    EXPECT_THROW(q.post(), db::Abort);
    EXPECT_EQ(q.state(), db::DatasetState::Insert);
    // The text is taken as a value, so QTD is no longer null and the second post passes
    // beforePost.
    q.fieldByName("QTD").setAsString("2,5");
    q.post();
    q.remove();
    EXPECT_EQ(log, (std::vector<std::string>{"afterInsert", "beforePost", "beforePost", "afterPost",
                                             "beforeDelete", "afterDelete"}));
}

TEST_F(DatasetTest, ValuesAreConvertedToTheFieldKind) {
    q.edit();
    // Text that does not convert to the field's kind is refused. "abc" fails for the float QTD,
    // "1.5" fails for the integer NUMERO, and "7" becomes an Integer value, not text.
    EXPECT_THROW(q.fieldByName("QTD").setAsString("abc"), db::Error);
    EXPECT_THROW(q.fieldByName("NUMERO").setAsString("1.5"), db::Error);
    q.fieldByName("NUMERO").setAsString("7");
    EXPECT_EQ(q.fieldByName("NUMERO").value().type(), db::VariantType::Integer);
    // An empty text sets the field to null.
    q.fieldByName("NOME").setAsString("");
    EXPECT_TRUE(q.fieldByName("NOME").isNull());
    // modified marks a field changed in the current edit, and cancel clears the mark.
    EXPECT_FALSE(q.fieldByName("FOTO").modified());
    q.fieldByName("FOTO").setValue(db::Bytes{1, 2, 3});
    EXPECT_TRUE(q.fieldByName("FOTO").modified());
    q.cancel();
    EXPECT_FALSE(q.fieldByName("FOTO").modified());
    q.close();
    // edit on a closed dataset throws.
    EXPECT_THROW(q.edit(), db::Error);
}

TEST_F(DatasetTest, WithoutCacheAPostIsWrittenAtOnce) {
    q.close();
    // With the cache off, which needs a close and reopen, post and remove send their statements at
    // once and nothing is ever pending.
    q.cachedUpdates = false;
    q.open();
    q.edit();
    q.fieldByName("NOME").setAsString("Direto");
    q.post();
    EXPECT_FALSE(q.updatesPending());
    EXPECT_EQ(tableRows()[0], "2024/1 Direto 10");
    q.edit();
    // QTD = 0 breaks CHECK (QTD > 0). The failed post throws and leaves the record in Edit, so it
    // can be corrected or cancelled.
    q.fieldByName("QTD").setValue(0);
    EXPECT_THROW(q.post(), db::Error);
    EXPECT_EQ(q.state(), db::DatasetState::Edit);
    q.cancel();
    q.remove();
    EXPECT_EQ(tableRows(), (std::vector<std::string>{"2024/2 Porca 5"}));
}

TEST_F(DatasetTest, DisabledControlsHearNothingUntilEnabled) {
    // Counts every notification the dataset sends to this observer.
    struct Counter : db::DatasetObserver {
        int events = 0;
        void datasetEvent(db::Dataset&, db::DatasetEvent, int) override { ++events; }
    } observer;
    q.addObserver(&observer);
    // disableControls nests: two disables need two enables before observers hear anything. The
    // navigation in between produces no event.
    q.disableControls();
    q.disableControls();
    for (q.first(); !q.eof(); q.next()) {
    }
    q.enableControls();
    EXPECT_EQ(observer.events, 0);  // still disabled once
    q.enableControls();
    EXPECT_GT(observer.events, 0);  // told once that everything may have changed
    // The observer is a local that dies before the fixture's q, so it is removed before the test
    // ends.
    q.removeObserver(&observer);
}
