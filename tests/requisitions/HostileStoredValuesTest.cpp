// Values another program stored that no Oracle column holds (dates beyond 01/01/0001 to
// 31/12/9999, ±infinity, NaN, texts in number and date columns): the list opens with every row,
// the row shows no date or number made up from them, and its detail window, the list report and
// the pending window open on it, on both backends.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>

#include "lookup/C_PesquisaGlobal5.h"
#include "platform/db/Error.h"
#include "platform/forms/HeadlessApplication.h"
#include "platform/forms/UserInput.h"
#include "requisitions/U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "requisitions/U_Solicitacao_Compra_Usuario.h"
#include "requisitions/U_SolicitacoesPendentes.h"
#include "tests/requisitions/Backends.h"

using Detail = TF_Detalhe_Solicitacao_Compra_Usuario;

namespace {

struct Stored {
    const char* name;
    const char* column;
    const char* embedded;  // in SQLite's SQL: what another program wrote
    const char* server;    // in PostgreSQL's; nullptr where its column cannot hold such a value
};

void PrintTo(const Stored& s, std::ostream* out) { *out << s.name; }

class HostileStoredValuesTest : public ::testing::TestWithParam<std::tuple<reqtest::Backend, Stored>> {
  protected:
    void SetUp() override {
        demo_ = std::make_unique<reqtest::DemoDatabase>(std::get<0>(GetParam()), "norva-stored");
        session_ = std::make_unique<reqtest::DemoSession>(*demo_);
        scope_ = std::make_unique<forms::ApplicationScope>(app_);
        search_ = forms::createForm<TF_PesquisaGlobal5>();
        F_PesquisaGlobal5 = search_.get();
    }
    void TearDown() override {
        F_PesquisaGlobal5 = nullptr;
        search_.reset();
        scope_.reset();
        session_.reset();
        demo_.reset();
    }

    // The newest requisition of the list's period gets the hostile value; its id.
    long long spoil(const Stored& s) {
        db::Query q("Data_Base");
        q.sql().add(
            "SELECT MAX(ID_SOLICITACAO_COMPRA) FROM NORVA_MAT.SOLICITACAO_COMPRA WHERE DATA > SYSDATE - 300");
        q.open();
        const long long id = q.field(0).asInteger();
        const bool server = std::get<0>(GetParam()) == reqtest::Backend::Server;
        // The embedded triggers refuse a text in a number column: another program without them.
        if (!server) session_->exec("DROP TRIGGER IF EXISTS NORVA_MAT.TRG_SOLICITACAO_COMPRA_ORA_U");
        session_->exec(std::string("UPDATE norva_mat.solicitacao_compra SET ") + s.column + " = " +
                       (server ? s.server : s.embedded) +
                       " WHERE id_solicitacao_compra = " + std::to_string(id));
        return id;
    }

    // Every cell of every row, as the grid draws it.
    int drawAll(forms::DataGrid& grid) {
        grid.readRows(100000);
        for (int r = 0; r < grid.rowCount(); ++r)
            for (forms::GridColumn* c : grid.visibleColumns()) (void)grid.cellText(r, *c);
        return grid.rowCount();
    }

    forms::HeadlessApplication app_;
    std::unique_ptr<reqtest::DemoDatabase> demo_;
    std::unique_ptr<reqtest::DemoSession> session_;
    std::unique_ptr<forms::ApplicationScope> scope_;
    forms::FormPtr<TF_PesquisaGlobal5> search_;
};

TEST_P(HostileStoredValuesTest, ListDetailReportAndPendingOpenWithoutAMadeUpValue) {
    const Stored& s = std::get<1>(GetParam());
    if (std::get<0>(GetParam()) == reqtest::Backend::Server && !s.server)
        GTEST_SKIP() << "numeric holds no text";
    int listedBefore = 0;
    {
        auto list = forms::createForm<TF_Solicitacao_Compra_Usuario>();
        list->show();
        listedBefore = drawAll(list->cxGridPrincipalDBTV);
    }
    const long long id = spoil(s);

    auto list = forms::createForm<TF_Solicitacao_Compra_Usuario>();
    list->show();
    EXPECT_EQ(drawAll(list->cxGridPrincipalDBTV), listedBefore);
    ASSERT_TRUE(list->MainTable.locate("ID_SOLICITACAO_COMPRA", db::Variant(id)));
    EXPECT_TRUE(list->MainTable.fieldByName(s.column).isNull())
        << list->MainTable.fieldByName(s.column).asString();

    bool shown = false;
    app_.answerModal("F_Detalhe_Solicitacao_Compra_Usuario", [&](forms::Form& f) {
        shown = true;
        auto& d = static_cast<Detail&>(f);
        // No date or number made up from the value: the field is empty.
        if (std::string_view(s.column) == "PREVISAO_ENTREGA") {
            EXPECT_EQ(d.DBDateEditPrevisao.text(), "");
        }
        if (std::string_view(s.column) == "QUANTIDADE") {
            EXPECT_EQ(d.DBEdit3.text(), "");
        }
        f.close();
    });
    forms::user::click(list->B_Altera);
    EXPECT_TRUE(shown);

    // The list report over the same rows.
    app_.takeTranscript();
    forms::user::focus(list->cxGridPrincipalDBTV);
    forms::user::press(*list, {'P', forms::Ctrl});
    const auto printed = app_.takeTranscript();
    EXPECT_NE(std::find(printed.begin(), printed.end(), "preview Listagem Solicitação de Compra Usuário"),
              printed.end());

    const double material = list->MainTable.fieldByName("CODIGO_MATERIAL").asFloat();
    auto pending = forms::createForm<TF_SolicitacoesPendentes>();
    // A sum over an infinity is Oracle's numeric overflow: a message of the database, not a crash.
    try {
        pending->atualiza_Grid(material, 0, 0, db::DateTime(list->MainTable.fieldByName("DATA").asFloat()), 0,
                               0);
        drawAll(pending->cxGrid1DBTableView1);
    } catch (const db::Error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("ORA-01426", 0), 0u) << e.what();
    }

    for (const auto& m : app_.takeMessages()) {
        EXPECT_EQ(m.text.find("std::"), std::string::npos) << m.text;
        EXPECT_EQ(m.text.find("cannot read"), std::string::npos) << m.text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, HostileStoredValuesTest,
    ::testing::Combine(
        reqtest::bothBackends(),
        ::testing::Values(Stored{"DeliveryBeyondTheLastDay", "PREVISAO_ENTREGA", "1e300", "'infinity'"},
                          Stored{"DeliveryIn1e15Days", "PREVISAO_ENTREGA", "1e15",
                                 "TIMESTAMP '20000-01-01 00:00:00'"},
                          Stored{"DeliveryBeforeTheFirstDay", "PREVISAO_ENTREGA", "-1e300", "'-infinity'"},
                          Stored{"DeliveryBeforeChrist", "PREVISAO_ENTREGA", "-700000",
                                 "TIMESTAMP '0044-03-15 00:00:00 BC'"},
                          Stored{"ApprovalBeyondTheLastDay", "DATA_APROVACAO", "1e300", "'infinity'"},
                          Stored{"QuantityNotANumber", "QUANTIDADE", "9e999", "'NaN'"},
                          Stored{"TextInTheQuantity", "QUANTIDADE", "'abc'", nullptr},
                          Stored{"TextInTheProcess", "NUMERO_PROCESSO", "'7x'", nullptr},
                          Stored{"TextInTheDelivery", "PREVISAO_ENTREGA", "'amanhã'", nullptr})),
    [](const ::testing::TestParamInfo<HostileStoredValuesTest::ParamType>& info) {
        return std::string(std::get<1>(info.param).name) + "_" +
               reqtest::backendName(std::get<0>(info.param));
    });

}  // namespace
