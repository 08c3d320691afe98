// Rows read again by key folded into an open record set: the current record stays the same
// record, and nothing the user is editing or has cached is touched.

#include <gtest/gtest.h>

#include "TestDatabase.h"
#include "platform/db/UpdateSQL.h"

using testdb::DatabaseTest;

class DatasetRefreshTest : public DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        exec("CREATE TABLE NORVA_MAT.ITEM (ID NUMBER(10) PRIMARY KEY, NOME VARCHAR2(60), QTD NUMBER(15,4))");
        exec("INSERT INTO NORVA_MAT.ITEM VALUES (10, 'Parafuso', 1), (20, 'Porca', 2), (30, 'Arruela', 3)");
        upd.modifySQL << "UPDATE NORVA_MAT.ITEM SET NOME = :NOME WHERE ID = :OLD_ID";
        q.sql() << "SELECT * FROM NORVA_MAT.ITEM ORDER BY ID";
        q.cachedUpdates = true;
        q.updateObject = &upd;
        q.open();
    }
    std::vector<db::Variant> row(long long id, const char* nome, double qtd) {
        return {db::Variant(id), db::Variant(nome), db::Variant(qtd)};
    }
    std::string nomes() {
        std::string out;
        std::vector<db::Variant> v;
        for (int i = 0; i < q.fetchedCount(); ++i) {
            q.rowValues(i, v);
            out += (out.empty() ? "" : ",") + v[1].asString();
        }
        return out;
    }

    db::UpdateSQL upd;
    db::Query q;
};

TEST_F(DatasetRefreshTest, RowsAreFoundReplacedAddedAndDroppedAroundTheCurrentRecord) {
    q.fetchUpTo(10);
    q.moveTo(1);  // Porca
    EXPECT_EQ(2, q.findRow(0, db::Variant(30LL)));
    EXPECT_EQ(-1, q.findRow(0, db::Variant(99LL)));
    EXPECT_EQ(1, q.findRow(1, db::Variant("Porca")));  // past the values before it
    EXPECT_EQ(2, q.findRow(2, db::Variant(3LL)));

    EXPECT_TRUE(q.replaceRow(2, row(30, "Arruela lisa", 4)));
    EXPECT_TRUE(q.replaceRow(1, row(20, "Porca sextavada", 2)));  // the current record's values too
    EXPECT_EQ("Porca sextavada", q.fieldByName("NOME").asString());
    q.addRow(row(40, "Prego", 9));
    EXPECT_EQ("Parafuso,Porca sextavada,Arruela lisa,Prego", nomes());

    EXPECT_TRUE(q.dropRow(0));  // before the current record: it stays current
    EXPECT_EQ(0, q.recNo());
    EXPECT_EQ(20, q.fieldByName("ID").asInteger());
    EXPECT_TRUE(q.dropRow(0));  // the current record itself: the next one is current
    EXPECT_EQ(30, q.fieldByName("ID").asInteger());
    EXPECT_EQ("Arruela lisa,Prego", nomes());
    EXPECT_FALSE(q.updatesPending());  // nothing of it is a change to write
}

TEST_F(DatasetRefreshTest, ARecordBeingEditedOrHoldingACachedChangeIsLeftAsTheUserHasIt) {
    q.fetchUpTo(10);
    q.moveTo(0);
    q.edit();
    q.fieldByName("NOME").setAsString("Digitado");
    EXPECT_FALSE(q.replaceRow(0, row(10, "Do outro", 1)));
    EXPECT_FALSE(q.dropRow(0));
    EXPECT_TRUE(q.replaceRow(1, row(20, "Porca nova", 2)));  // another row still follows
    EXPECT_EQ("Digitado", q.fieldByName("NOME").asString());
    q.post();
    EXPECT_FALSE(q.replaceRow(0, row(10, "Do outro", 1)));  // cached, not yet written
    EXPECT_EQ("Digitado,Porca nova,Arruela", nomes());
}
