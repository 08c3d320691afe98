// The requisition list as Qt shows it while another workstation approves a requisition: the real
// file-system watch wakes the list through Qt's event loop, the row takes its new colour, and the
// current row and the scroll position stay where the user left them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTableView>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Query.h"
#include "platform/qt/FormView.h"
#include "platform/qt/QtApplication.h"
#include "requisitions/U_Solicitacao_Compra_Usuario.h"
#include "tests/requisitions/DemoSession.h"

namespace {

// The fixture opens the list on an embedded demo database with two sessions on it; `other_` plays
// the other workstation, whose SQL changes rows behind the list's back.
class LiveListRender : public ::testing::Test {
  protected:
    void SetUp() override {
        demo_ = std::make_unique<reqtest::DemoDatabase>(reqtest::Backend::Embedded, "norva-live-qt");
        session_ = std::make_unique<reqtest::DemoSession>(*demo_);
        other_ = std::make_unique<reqtest::DemoSession>(*demo_, hostdb::kDemoUser,
                                                        reqtest::DemoSession::Attach::None);
        scope_ = std::make_unique<forms::ApplicationScope>(app_);
        list_ = forms::createForm<TF_Solicitacao_Compra_Usuario>();
        list_->show();
        // Company 0 must be found before Localiza runs, or the test stops here.
        ASSERT_TRUE(list_->Q_Empresa.locate("CODIGO_EMPRESA", db::Variant(0LL)));
        // All five situations are ticked, so requisitions in every state are listed.
        for (forms::CheckBox* box : {&list_->ckbAguardandoAprovacao, &list_->ckbAprovadas,
                                     &list_->ckbNaoAprovado, &list_->ckbEmCompra, &list_->ckbCompradas})
            box->setChecked(true);
        // The search is run once in SetUp, so each test starts with a filled list.
        list_->B_LocalizaClick(list_->B_Localiza);
    }
    // Releases run in the reverse of SetUp's order: the form before its scope, and the sessions
    // before the database they use.
    void TearDown() override {
        list_.reset();
        scope_.reset();
        other_.reset();
        session_.reset();
        demo_.reset();
    }
    // Fetches the whole row's values and picks the one at the named field's index; `at` throws if
    // that index is out of range.
    db::Variant valor(int row, const char* nome) {
        std::vector<db::Variant> v;
        list_->MainTable.rowValues(row, v);
        return v.at(list_->MainTable.fieldByName(nome).index());
    }

    std::unique_ptr<reqtest::DemoDatabase> demo_;
    std::unique_ptr<reqtest::DemoSession> session_, other_;
    // Declared before `scope_` and `list_`, so the application is built before them and destroyed
    // after them.
    qtview::QtApplication app_;
    std::unique_ptr<forms::ApplicationScope> scope_;
    forms::FormPtr<TF_Solicitacao_Compra_Usuario> list_;
};

}  // namespace

TEST_F(LiveListRender, AnApprovalByAnotherWorkstationShowsInPlaceWithTheCurrentRowAndScrollKept) {
    // The list must be following changes live, or nothing would wake it when `other_` writes.
    ASSERT_TRUE(list_->Acompanhamento().ativo());
    qtview::FormView& view = app_.viewOf(*list_);
    // A short window shows only part of the rows, so the current row near the end is likely to
    // need scrolling.
    view.window()->resize(1046, 320);
    auto* table = view.widgetOf(list_->cxGridPrincipalDBTV)->findChild<QTableView*>();
    ASSERT_NE(nullptr, table);
    // Asks for up to 2^20 rows, so that `rowCount` is the whole list and not the first fetched
    // block.
    list_->cxGridPrincipalDBTV.readRows(1 << 20);
    const int n = list_->cxGridPrincipalDBTV.rowCount();
    // At least 4 rows keep `atual = n - 2` and `alvo = n - 3` valid and distinct; with n = 4 they
    // are rows 2 and 1.
    ASSERT_GE(n, 4);
    // Down the list, with a row just above the current one awaiting approval.
    const int atual = n - 2, alvo = n - 3;
    list_->MainTable.moveTo(atual);
    // Lets the view follow the move before the scroll position and the view's current row are
    // read.
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    const long long chave = valor(alvo, "ID_SOLICITACAO_COMPRA").asInteger();
    const long long chaveAtual = list_->MainTable.fieldByName("ID_SOLICITACAO_COMPRA").asInteger();
    const int rolagem = table->verticalScrollBar()->value();
    const int linhaDaTabela = table->currentIndex().row();
    // Puts the row back to awaiting approval with its purchase fields cleared, so the approval
    // that follows is a real change whatever state the row started in.
    other_->exec(
        "UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET APROVADO = 'P', ANO_PROCESSO = NULL, "
        "NUMERO_PROCESSO = NULL, DATA_BAIXA = NULL, ID_ITEM_COMPRA = NULL WHERE ID_SOLICITACAO_COMPRA = " +
        std::to_string(chave));
    // Waits at most 5 ms per round for up to 4000 rounds until the row shows the expected code,
    // then returns what it last read, so a timeout shows the stale value.
    auto espera = [&](const char* aprovado) {
        for (int i = 0; i < 4000 && valor(alvo, "APROVADO").asString() != aprovado; ++i)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        return valor(alvo, "APROVADO").asString();
    };
    ASSERT_EQ("P", espera("P"));
    other_->exec(
        "UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET APROVADO = 'S', AUTORIZANTE = 'COMPRAS' "
        "WHERE ID_SOLICITACAO_COMPRA = " +
        std::to_string(chave));
    ASSERT_EQ("S", espera("S"));
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    EXPECT_EQ(n, list_->cxGridPrincipalDBTV.rowCount());
    EXPECT_EQ(chaveAtual, list_->MainTable.fieldByName("ID_SOLICITACAO_COMPRA").asInteger());
    EXPECT_EQ(linhaDaTabela, table->currentIndex().row());
    EXPECT_EQ(rolagem, table->verticalScrollBar()->value());
    // Green text in the date cell marks the requisition as approved.
    EXPECT_EQ(forms::Color::rgb(0, 128, 0),
              list_->cxGridPrincipalDBTV.cellStyle(alvo, list_->cxGridPrincipalDBTVDATA).text);
    EXPECT_TRUE(view.window()->grab().toImage().save(NORVA_ARTIFACT_DIR "/lista_apos_alteracao.png"));
}
