/*
 * Checks the statements that preencheUPD_MainTable puts in a db::UpdateSQL by driving a
 * cached-updates query over the requisition view, on each backend. SetUp fills the statements and
 * then gives the query its text, cached updates and that update object. Each test opens the query,
 * inserts, edits or removes a row and posts it. save then applies the cached change in a
 * transaction, commits, and only afterwards marks the cache as committed. stored reads one column
 * straight from the table to show what was written.
 */
#include <gtest/gtest.h>

#include "hostdb/build/DemoFacts.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "requisitions/RequisitionUpdates.h"
#include "tests/requisitions/Backends.h"

namespace facts = hostdb::facts;

// The list's record set over the demo database, writing through the requisition statements.
class RequisitionUpdatesTest : public ::testing::TestWithParam<reqtest::Backend> {
  protected:
    void SetUp() override {
        // Filled before the query is given the object, so the statements are in place when the
        // first save applies them.
        preencheUPD_MainTable(upd_);
        main_.sql().add(
            "SELECT S.* FROM NORVA_MAT.V_SOLICITACAO_COMPRA_USUARIO S WHERE S.NUMERO_SOLICITACAO = :N");
        // With cached updates, post keeps each change in the query until applyUpdates sends it
        // through upd_'s statements.
        main_.cachedUpdates = true;
        main_.updateObject = &upd_;
    }
    void TearDown() override { main_.close(); }

    // Returns the text "<no row>" when nothing matches, so a deleted row can be checked by
    // comparing strings.
    db::Variant stored(const char* column, long long numero) {
        db::Query q;
        q.sql().add(std::string("SELECT ") + column +
                    " FROM NORVA_MAT.SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = :N");
        q.paramByName("N") = numero;
        q.open();
        return q.eof() ? db::Variant("<no row>") : q.field(0).value();
    }

    void save() {
        // If applyUpdates or the commit throws, the exception skips commitUpdates, and the cached
        // change stays pending rather than being marked as written.
        db::TransactionGuard tx(*session_.database);
        main_.applyUpdates();
        tx.commit();
        main_.commitUpdates();
    }

    // Declaration order matters: the session needs the database, and the query runs on the
    // session's connection.
    reqtest::DemoDatabase folder_{GetParam(), "norva-req"};
    reqtest::DemoSession session_{folder_};
    db::UpdateSQL upd_;
    db::Query main_;
};

TEST_P(RequisitionUpdatesTest, InsertChangeAndDeleteARequisitionByItsKeyAsRead) {
    // Opened on this number, the view is expected to return no row, so the insert starts from an
    // empty set.
    const long long numero = 900001;
    main_.paramByName("N") = numero;
    main_.open();
    main_.insert();
    auto set = [&](const char* f, const db::Variant& v) { main_.fieldByName(f).setValue(v); };
    set("ANO_SOLICITACAO", 2024);
    set("NUMERO_SOLICITACAO", numero);
    set("CODIGO_EMPRESA", facts::kCompanyHead);
    set("TIPO", 1);
    set("FORMA", 1);
    set("DATA", db::DateTime::fromParts(2024, 12, 31, 23, 59, 59));
    set("CODIGO_MATERIAL", facts::kMaterialPlain);
    set("QUANTIDADE", 2.5);
    set("PREVISAO_ENTREGA", db::DateTime::fromDate(2025, 1, 10));
    set("CODIGO_ALMOXARIFADO", facts::kWarehouseCentral);
    set("CODIGO_OBJETO_CUSTO_ORCAMENTO", facts::kCostObjectDemoUser);
    set("CODIGO_EMPENHO", facts::kAccountLeafNoCostCentre);
    set("APROVADO", "P");  // awaiting approval: the change statement leaves an approved one alone
    set("DATA_APROVACAO", db::DateTime::fromDate(2024, 12, 31));
    set("PRIORIDADE", 0);
    // Only caches the new row; save writes it.
    main_.post();
    save();
    EXPECT_EQ(stored("QUANTIDADE", numero).asFloat(), 2.5);
    // The value was set on the view's ..._ORCAMENTO column, so the insert statement must map it
    // onto the table's CODIGO_OBJETO_CUSTO.
    EXPECT_EQ(stored("CODIGO_OBJETO_CUSTO", numero).asInteger(),
              facts::kCostObjectDemoUser);  // from ..._ORCAMENTO
    // The time part is stored to the second, not cut to the date.
    EXPECT_EQ(stored("DATA", numero).asDateTime().toString(), "31/12/2024 23:59:59");

    // Reopening rereads the inserted row, so the edit starts from the values as stored.
    main_.close();
    main_.open();  // as the list reads it back
    main_.edit();
    set("QUANTIDADE", 4);
    set("DATA_APROVACAO", db::DateTime::fromDate(2025, 2, 1));  // not written by a change
    set("NUMERO_SOLICITACAO", numero + 1);                      // the key as read selects the row
    main_.post();
    save();
    // The change moved the row to numero + 1, which shows that the update found it by the number
    // as read. DATA_APROVACAO keeps its inserted date, and nothing is left under the old number.
    EXPECT_EQ(stored("QUANTIDADE", numero + 1).asFloat(), 4);
    EXPECT_EQ(stored("DATA_APROVACAO", numero + 1).asDateTime(), db::DateTime::fromDate(2024, 12, 31));
    EXPECT_EQ(stored("QUANTIDADE", numero).asString(), "<no row>");

    // Deletes the current row, now under numero + 1, through the delete statement's OLD_
    // parameters.
    main_.remove();
    save();
    EXPECT_EQ(stored("QUANTIDADE", numero + 1).asString(), "<no row>");
}

// The first lines of all three statements open with the same program comment. The delete keys on
// the old year, and the change statement does not name DATA_APROVACAO anywhere.
TEST_P(RequisitionUpdatesTest, TheStatementsBeginAndSelectAsTheListExpects) {
    EXPECT_EQ(upd_.insertSQL[0], "insert into /*PRG# 2076*/ NORVA_MAT.SOLICITACAO_COMPRA(");
    EXPECT_EQ(upd_.modifySQL[0], "update /*PRG# 2076*/ NORVA_MAT.SOLICITACAO_COMPRA");
    EXPECT_EQ(upd_.deleteSQL[0], "delete from /*PRG# 2076*/ NORVA_MAT.SOLICITACAO_COMPRA");
    EXPECT_NE(upd_.deleteSQL.text().find("ANO_SOLICITACAO = :OLD_ANO_SOLICITACAO and"), std::string::npos);
    EXPECT_EQ(upd_.modifySQL.text().find("DATA_APROVACAO"), std::string::npos);
}

// One instance per backend, named by backendTestName.
INSTANTIATE_TEST_SUITE_P(Backends, RequisitionUpdatesTest, reqtest::bothBackends(), reqtest::backendTestName);
