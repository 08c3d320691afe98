// The requisition detail window as Qt shows it when another workstation changed the requisition
// after the window was opened: "Grava" clicked on the real button shows the refusal in a message
// box, and the window stays open with what the user typed.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "hostdb/build/DemoFacts.h"
#include "platform/db/Query.h"
#include "platform/forms/UserInput.h"
#include "platform/qt/FormView.h"
#include "platform/qt/QtApplication.h"
#include "requisitions/U_Solicitacao_Compra_Usuario.h"
#include "tests/requisitions/DemoSession.h"

namespace {

namespace facts = hostdb::facts;

// The refusal expected in the message box; the test turns its \r into \n before comparing it with
// the box's text.
constexpr const char* kAlterada =
    "Outro usuário alterou esta solicitação depois que ela foi aberta. Nada foi gravado.\rFeche a tela sem "
    "gravar e abra a solicitação de novo para ver os valores gravados.";

// One embedded demo database with two sessions: the first one serves the forms; the second, made
// with Attach::None, only changes the row as another workstation would.
class ConflictMessage : public ::testing::Test {
  protected:
    void SetUp() override {
        demo_ = std::make_unique<reqtest::DemoDatabase>(reqtest::Backend::Embedded, "norva-conflict-qt");
        session_ = std::make_unique<reqtest::DemoSession>(*demo_);
        other_ = std::make_unique<reqtest::DemoSession>(*demo_, hostdb::kDemoUser,
                                                        reqtest::DemoSession::Attach::None);
        scope_ = std::make_unique<forms::ApplicationScope>(app_);
        // Settings that the save checks read, written before the list form is opened.
        session_->exec(
            "UPDATE NORVA.CONFIG_NORVA SET PLANO_CONTAS_UNIFICADO = 0, UTILIZA_BAIXA_SOLICIT_COMPRA = 1, "
            "UTILIZA_GRUPO_CONTAS = 0");
        {
            // Takes the newest requisition number; the update below turns that row into one
            // awaiting approval.
            db::Query q("Data_Base");
            q.sql().add("SELECT MAX(NUMERO_SOLICITACAO) FROM NORVA_MAT.SOLICITACAO_COMPRA");
            q.open();
            numero_ = q.field(0).value().asInteger();
        }
        // A requisition awaiting approval that every save check accepts.
        session_->exec(
            "UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET APROVADO = 'P', AUTORIZANTE = NULL, ANO_PROCESSO = NULL, "
            "NUMERO_PROCESSO = NULL, DATA_BAIXA = NULL, CODIGO_MATERIAL = " +
            std::to_string(facts::kMaterialPlain) +
            ", CODIGO_ALMOXARIFADO = " + std::to_string(facts::kWarehouseCentral) +
            ", TIPO = 1, QUANTIDADE = 2, PREVISAO_ENTREGA = DATA + 10 WHERE NUMERO_SOLICITACAO = " +
            std::to_string(numero_));
        // The list form is created only after the row is prepared, so it shows the prepared
        // values.
        list_ = forms::createForm<TF_Solicitacao_Compra_Usuario>();
        list_->show();
    }
    // Tears down in the reverse order of SetUp: the list form and the scope go before the
    // sessions, and the sessions before the database.
    void TearDown() override {
        list_.reset();
        scope_.reset();
        other_.reset();
        session_.reset();
        demo_.reset();
    }

    long long numero_ = 0;
    std::unique_ptr<reqtest::DemoDatabase> demo_;
    std::unique_ptr<reqtest::DemoSession> session_, other_;
    // Declared before scope_ and list_, so the application outlives them even if TearDown does not
    // reset them.
    qtview::QtApplication app_;
    std::unique_ptr<forms::ApplicationScope> scope_;
    forms::FormPtr<TF_Solicitacao_Compra_Usuario> list_;
};

}  // namespace

TEST_F(ConflictMessage, GravaOverAChangeOfAnotherWorkstationShowsWhyAndKeepsTheWindowAsTyped) {
    TF_Detalhe_Solicitacao_Compra_Usuario& f = *F_Detalhe_Solicitacao_Compra_Usuario;
    ASSERT_TRUE(list_->MainTable.locate("NUMERO_SOLICITACAO", db::Variant(numero_)));
    const std::string numero = std::to_string(numero_);
    std::string shown, typed;
    bool stillOpen = false;
    int tries = 0;
    QTimer::singleShot(0, [&] {
        qtview::FormView& view = app_.viewOf(f);
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        // The other session changes the row after the window has loaded it, so the stored row no
        // longer matches the one the window shows.
        other_->exec(
            "UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET MARCA = 'DA OUTRA' WHERE NUMERO_SOLICITACAO = " +
            numero);
        // The user's edit: the window must still hold "7" after the refused save.
        forms::user::type(f.DBEdit3, "7");
        // Answers the message box once its own loop runs.
        std::function<void()> answer = [&] {
            // Polls every 5 ms until a message box is the active modal widget, giving up after
            // 1000 tries; these timers fire inside the box's own loop, started by the click below.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                if (++tries < 1000) QTimer::singleShot(5, answer);
                return;
            }
            // Keeps the text and a picture of the box, then closes it with its first button so the
            // click on "Grava" can return.
            shown = box->text().toStdString();
            EXPECT_TRUE(box->grab().toImage().save(NORVA_ARTIFACT_DIR "/solicitacao_alterada.png"));
            box->buttons().at(0)->click();
        };
        // Closing asks "Dados alterados": the stored row is not the one shown; No discards.
        std::function<void()> discard = [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QAbstractButton* no = nullptr;
            if (box)
                for (QAbstractButton* b : box->buttons())
                    if (b->text().remove('&').startsWith("N")) no = b;  // "Não"
            if (!no) {
                if (++tries < 1000) QTimer::singleShot(5, discard);
                return;
            }
            no->click();
        };
        // Queued before the click because click does not return until the message box's loop ends;
        // with nothing to answer the box the test would hang.
        QTimer::singleShot(0, answer);
        static_cast<QAbstractButton*>(view.widgetOf(f.B_Grava))->click();
        // Read after the refusal, while the window should still be open with the typed value.
        stillOpen = view.window()->isVisible();
        typed = static_cast<QLineEdit*>(view.widgetOf(f.DBEdit3))->text().toStdString();
        // Resets the count so discard gets its own 1000 tries.
        tries = 0;
        QTimer::singleShot(0, discard);
        // Closing raises the "Dados alterados" question; discard answers No, so the window closes
        // and the click on B_Altera returns.
        view.window()->close();
    });
    forms::user::click(list_->B_Altera);
    std::string expected = kAlterada;
    for (char& c : expected)
        if (c == '\r') c = '\n';
    // The box's text must match the expected text exactly once \r is read as \n.
    EXPECT_EQ(expected, shown);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ("7", typed);
}
