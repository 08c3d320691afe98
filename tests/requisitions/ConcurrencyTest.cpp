// Two workstations on one requisition, put in a fixed order: this process's list and detail
// window on the library's connection, and another workstation's connection writing as another
// user (or purchasing) would. Nothing either writes may be lost silently, and neither may be kept
// waiting on a message the other is reading.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hostdb/build/DemoFacts.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "platform/db/Error.h"
#include "platform/forms/HeadlessApplication.h"
#include "platform/forms/UserInput.h"
#include "requisitions/U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "requisitions/U_Solicitacao_Compra_Usuario.h"
#include "session/SessionRoutines.h"
#include "tests/requisitions/Backends.h"

namespace facts = hostdb::facts;
using Detail = TF_Detalhe_Solicitacao_Compra_Usuario;
using forms::ModalResult;

namespace {

// The detail window's form name, under which answerModal catches it when it is shown.
constexpr const char* kDetail = "F_Detalhe_Solicitacao_Compra_Usuario";
// "\r" separates the message's two lines.
constexpr const char* kAlterada =
    "Outro usuário alterou esta solicitação depois que ela foi aberta. Nada foi gravado.\rFeche a tela sem "
    "gravar e abra a solicitação de novo para ver os valores gravados.";
constexpr const char* kExcluida =
    "Outro usuário excluiu esta solicitação depois que ela foi aberta. Nada foi gravado.";
constexpr const char* kAnexoAlterado =
    "Outro usuário alterou este anexo depois que a solicitação foi aberta. Nada foi gravado.\rAbra a "
    "solicitação de novo para ver os valores gravados.";

// The headless application, running `whileShown` while each message box is open, as the other
// workstation goes on meanwhile.
class WatchedApplication : public forms::HeadlessApplication {
  public:
    // Called with the text of each message box before the headless answer is given, so the other
    // workstation can act while the box is open.
    std::function<void(const std::string& text)> whileShown;

  protected:
    ModalResult showMessage(forms::MessageKind kind, const std::string& text,
                            const MessageTexts& texts) override {
        if (whileShown) whileShown(text);
        return HeadlessApplication::showMessage(kind, text, texts);
    }
};

}  // namespace

class ConcurrencyTest : public ::testing::TestWithParam<reqtest::Backend> {
  protected:
    // A fresh demo database for each test, since each test changes rows of it. other_ has
    // Attach::None and writes through its own connection.
    void SetUp() override {
        demo_ = std::make_unique<reqtest::DemoDatabase>(GetParam(), "norva-concurrency");
        session_ = std::make_unique<reqtest::DemoSession>(*demo_);
        other_ = std::make_unique<reqtest::DemoSession>(*demo_, hostdb::kDemoUser,
                                                        reqtest::DemoSession::Attach::None);
        // The other workstation does not wait: a lock held here shows at once as its error.
        other(session_->embedded ? "PRAGMA busy_timeout = 0" : "SET lock_timeout = '50ms'");
        // The scope makes app_ the application the forms use. It is reset in TearDown only after
        // the forms are gone.
        scope_ = std::make_unique<forms::ApplicationScope>(app_);
        search_ = forms::createForm<TF_PesquisaGlobal5>();
        // The global search form pointer is set to this test's form and cleared in TearDown before
        // that form is destroyed.
        F_PesquisaGlobal5 = search_.get();
        session_->exec(
            "UPDATE NORVA.CONFIG_NORVA SET PLANO_CONTAS_UNIFICADO = 0, UTILIZA_BAIXA_SOLICIT_COMPRA = 1, "
            "UTILIZA_GRUPO_CONTAS = 0");
        // The highest requisition is the one each test works on; numero_ - 1 serves as a different
        // requisition.
        numero_ = value("SELECT MAX(NUMERO_SOLICITACAO) FROM NORVA_MAT.SOLICITACAO_COMPRA").asInteger();
        // A requisition awaiting approval that every save check accepts.
        session_->exec(
            "UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET APROVADO = 'P', AUTORIZANTE = NULL, "
            "ANO_PROCESSO = NULL, NUMERO_PROCESSO = NULL, DATA_BAIXA = NULL, "
            "CODIGO_MATERIAL = " +
            std::to_string(facts::kMaterialPlain) +
            ", CODIGO_ALMOXARIFADO = " + std::to_string(facts::kWarehouseCentral) +
            ", TIPO = 1, QUANTIDADE = 2, MARCA = NULL, PREVISAO_ENTREGA = DATA + 10 "
            "WHERE NUMERO_SOLICITACAO = " +
            std::to_string(numero_));
        list_ = forms::createForm<TF_Solicitacao_Compra_Usuario>();
        list_->show();
    }
    // Everything is undone in the reverse order of SetUp: the hook, then the forms, then the
    // scope, then the sessions, and the database last.
    void TearDown() override {
        app_.whileShown = nullptr;
        list_.reset();
        F_PesquisaGlobal5 = nullptr;
        search_.reset();
        scope_.reset();
        other_.reset();
        session_.reset();
        demo_.reset();
    }

    // The other workstation's statement, committed at once, in its backend's own SQL.
    void other(const std::string& sql) { other_->exec(sql); }
    // Starts with a space so it can be appended directly after a table name.
    std::string requisicao() const { return " WHERE NUMERO_SOLICITACAO = " + std::to_string(numero_); }
    // Reads through the library's connection "Data_Base"; a query that returns no row gives a null
    // value.
    db::Variant value(const std::string& sql) {
        db::Query q("Data_Base");
        q.sql().add(sql);
        q.open();
        return q.eof() ? db::Variant() : q.field(0).value();
    }
    // A null is shown as "<null>", so a deleted row can be compared as a string.
    std::string stored(const std::string& column) {
        const db::Variant v = value("SELECT " + column + " FROM NORVA_MAT.SOLICITACAO_COMPRA" + requisicao());
        return v.isNull() ? "<null>" : v.asString();
    }
    // The detail window edits the list's MainTable, so fields typed in the window are read here.
    db::Field& field(const char* name) { return list_->MainTable.fieldByName(name); }
    // Drains the recorded messages, keeping only their texts.
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const auto& m : app_.takeMessages()) out.push_back(m.text);
        return out;
    }

    // Opens the requisition in the detail window and runs `action`; a window still open then is
    // closed discarding what was not saved.
    void altera(const std::function<void(Detail&)>& action) {
        ASSERT_TRUE(list_->MainTable.locate("NUMERO_SOLICITACAO", db::Variant(numero_)));
        bool shown = false;
        // The messages of opening the window are drained before the action. If the action leaves
        // the window open, No answers the "Dados alterados" question and the window closes without
        // saving.
        app_.answerModal(kDetail, [&](forms::Form& f) {
            shown = true;
            app_.takeMessages();
            action(static_cast<Detail&>(f));
            if (f.visible()) {
                app_.answerMessage(ModalResult::No);  // "Dados alterados": discard
                f.close();
            }
        });
        forms::user::click(list_->B_Altera);
        EXPECT_TRUE(shown);
        // Answers not used are cleared, so none of them answers a later question.
        app_.clearAnswers();
    }
    // "Grava", for a new requisition the pending-purchases question answered Yes; true when the
    // window closed.
    bool grava(Detail& d, bool novo = false) {
        forms::user::focus(d.DBMemo1);
        // Only a new requisition asks the pending-purchases question; Yes is queued for it.
        if (novo) app_.answerMessage(ModalResult::Yes);
        forms::user::click(d.B_Grava);
        app_.clearAnswers();
        return !d.visible();
    }

    std::unique_ptr<reqtest::DemoDatabase> demo_;
    std::unique_ptr<reqtest::DemoSession> session_, other_;
    WatchedApplication app_;
    std::unique_ptr<forms::ApplicationScope> scope_;
    forms::FormPtr<TF_PesquisaGlobal5> search_;
    forms::FormPtr<TF_Solicitacao_Compra_Usuario> list_;
    long long numero_ = 0;
};

TEST_P(ConcurrencyTest, AChangeOverOneAnotherUserSavedIsRefusedKeepsWhatWasTypedAndReopensOnTheStoredRow) {
    altera([&](Detail& d) {
        // The other workstation commits a change after this window read the row.
        other("UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET MARCA = 'DA OUTRA'" + requisicao());
        forms::user::type(d.DBEdit3, "7");
        EXPECT_FALSE(grava(d));
        EXPECT_EQ(std::vector<std::string>{kAlterada}, texts());
        EXPECT_EQ(7, field("QUANTIDADE").asFloat());  // as typed
        // The refusal leaves no transaction open, and the stored row keeps the other workstation's
        // values.
        EXPECT_FALSE(session_->database->inTransaction());
        EXPECT_EQ("DA OUTRA", stored("MARCA"));
        EXPECT_EQ("2", stored("QUANTIDADE"));
    });
    // Reopened, the window shows the stored MARCA; a save on top of it now succeeds and keeps it.
    altera([&](Detail& d) {
        EXPECT_EQ("DA OUTRA", field("MARCA").asString());
        forms::user::type(d.DBEdit3, "7");
        EXPECT_TRUE(grava(d));
        EXPECT_TRUE(texts().empty());
    });
    EXPECT_EQ("DA OUTRA", stored("MARCA"));
    EXPECT_EQ("7", stored("QUANTIDADE"));
}

TEST_P(ConcurrencyTest, SavingARequisitionAnotherUserDeletedSaysSoAndTheListDropsIt) {
    altera([&](Detail& d) {
        // The attachments are deleted before the requisition itself, so no attachment row is left
        // behind.
        other("DELETE FROM NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS" + requisicao());
        other("DELETE FROM NORVA_MAT.SOLICITACAO_COMPRA" + requisicao());
        forms::user::type(d.DBEdit3, "7");
        EXPECT_FALSE(grava(d));
        EXPECT_EQ(std::vector<std::string>{kExcluida}, texts());
        // The window stays open with the typed quantity; closing it then asks "Dados alterados",
        // which the later check reads.
        EXPECT_TRUE(d.visible());
        EXPECT_EQ(7, field("QUANTIDADE").asFloat());
    });
    EXPECT_EQ(std::vector<std::string>{"Dados alterados. Deseja gravar o registro?"}, texts());
    // The list no longer finds the deleted requisition.
    EXPECT_FALSE(list_->MainTable.locate("NUMERO_SOLICITACAO", db::Variant(numero_)));
    EXPECT_EQ("<null>", stored("QUANTIDADE"));
}

// The approver decides after the window was opened, or while the save runs its checks (past the
// re-read of the approval code, before the write), where the other workstation can. A refusal is
// kept and the change written over it; an approval ends the change: what was approved is what was
// stored, not what the user typed since.
TEST_P(ConcurrencyTest, TheApproversDecisionSurvivesAChangeSavedOverIt) {
    struct Case {
        const char* decision;
        bool written;
    };
    // "N" must be kept and the change written over it; "S" must stop the change, leaving the
    // approved values stored.
    for (const Case c : {Case{"N", true}, Case{"S", false}}) {
        for (const bool duranteAGravacao : {false, true}) {
            SCOPED_TRACE(std::string(c.decision) +
                         (duranteAGravacao ? " during the save" : " before the save"));
            if (duranteAGravacao && session_->embedded) continue;  // the save's own lock keeps it out
            // Each round starts from awaiting approval with quantity 2, and the list is read
            // again.
            other(
                "UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET APROVADO = 'P', AUTORIZANTE = NULL, QUANTIDADE = 2" +
                requisicao());
            list_->B_LocalizaClick(list_->B_Localiza);
            const std::string decide = std::string("UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET APROVADO = '") +
                                       c.decision + "', AUTORIZANTE = 'CHEFE'" + requisicao();
            altera([&](Detail& d) {
                bool decidida = false;
                // The trace sees each statement sent. The first one that contains that fragment
                // triggers the decision once, from inside the save.
                session_->host->trace = [&](std::string_view sent) {
                    if (duranteAGravacao && !decidida &&
                        sent.find("s.ano_processo, s.numero_processo") != std::string_view::npos) {
                        decidida = true;
                        other(decide);
                    }
                };
                if (!duranteAGravacao) other(decide);
                forms::user::type(d.DBEdit3, "9");
                EXPECT_EQ(c.written, grava(d));
                session_->host->trace = nullptr;
                EXPECT_EQ(c.written ? std::vector<std::string>{} : std::vector<std::string>{kAlterada},
                          texts());
            });
            EXPECT_EQ(c.decision, stored("APROVADO"));
            EXPECT_EQ("CHEFE", stored("AUTORIZANTE"));
            // The typed quantity 9 is stored only when the decision was a refusal.
            EXPECT_EQ(c.written ? "9" : "2", stored("QUANTIDADE"));
        }
    }
}

TEST_P(ConcurrencyTest, AnAttachmentRowAnotherUserChangedIsNotWrittenOver) {
    // Two attachment rows, so the edited row always has a neighbour to move to.
    session_->exec(
        "INSERT INTO NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS (ID_SOLICITACAO_COMPRA_ANEXOS, ANO_SOLICITACAO, "
        "NUMERO_SOLICITACAO, NOME_ARQUIVO, ANEXO, ENVIAR_FORNECEDOR, USUARIO) SELECT 880001, ANO_SOLICITACAO, "
        "NUMERO_SOLICITACAO, 'cotacao.pdf', NULL, 1, 'OUTRO' FROM NORVA_MAT.SOLICITACAO_COMPRA" +
        requisicao());
    session_->exec(
        "INSERT INTO NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS (ID_SOLICITACAO_COMPRA_ANEXOS, ANO_SOLICITACAO, "
        "NUMERO_SOLICITACAO, NOME_ARQUIVO, ANEXO, ENVIAR_FORNECEDOR, USUARIO) SELECT 880002, ANO_SOLICITACAO, "
        "NUMERO_SOLICITACAO, 'desenho.pdf', NULL, 1, 'OUTRO' FROM NORVA_MAT.SOLICITACAO_COMPRA" +
        requisicao());
    auto anexo = [&](const char* column) {
        const db::Variant v =
            value(std::string("SELECT ") + column +
                  " FROM NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS WHERE ID_SOLICITACAO_COMPRA_ANEXOS = 880001");
        return v.isNull() ? std::string("<null>") : v.asString();
    };
    altera([&](Detail& d) {
        d.PageControl1.setActivePage(&d.Anexos);
        other(
            "UPDATE NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS SET OBSERVACAO = 'da outra' "
            "WHERE ID_SOLICITACAO_COMPRA_ANEXOS = 880001");
        forms::DataGrid& grid = d.cxGridAnexosDBTV;
        ASSERT_TRUE(d.Q_Anexos.locate("ID_SOLICITACAO_COMPRA_ANEXOS", db::Variant(880001)));
        const int row = d.Q_Anexos.recNo();
        ASSERT_TRUE(forms::user::editCell(grid, row, *grid.columnByField("OBSERVACAO"), "minha"));
        // Moving to the neighbouring row posts the edited one; the direction depends on where the
        // row stands.
        forms::user::press(d, {row == 0 ? forms::vk::Down : forms::vk::Up});  // leaving the row posts it
        // The row is found again, since the list may have moved after the refused post.
        ASSERT_TRUE(d.Q_Anexos.locate("ID_SOLICITACAO_COMPRA_ANEXOS", db::Variant(880001)));
        EXPECT_EQ(std::vector<std::string>{kAnexoAlterado}, texts());
        // The typed text stays in the list while the stored row keeps the other workstation's
        // text.
        EXPECT_EQ("minha", d.Q_Anexos.fieldByName("OBSERVACAO").asString());
        EXPECT_EQ("da outra", anexo("OBSERVACAO"));

        // A row nobody else changed is written as before.
        other(
            "UPDATE NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS SET OBSERVACAO = NULL "
            "WHERE ID_SOLICITACAO_COMPRA_ANEXOS = 880001");
    });
    // The other workstation reset the description when the first window was closing, so this
    // reopened window reads the row as stored and its toggle writes without a message.
    altera([&](Detail& d) {
        d.PageControl1.setActivePage(&d.Anexos);
        forms::DataGrid& grid = d.cxGridAnexosDBTV;
        ASSERT_TRUE(d.Q_Anexos.locate("ID_SOLICITACAO_COMPRA_ANEXOS", db::Variant(880001)));
        ASSERT_TRUE(
            forms::user::toggleCheck(grid, d.Q_Anexos.recNo(), *grid.columnByField("ENVIAR_FORNECEDOR")));
        EXPECT_TRUE(texts().empty());
    });
    EXPECT_EQ("0", anexo("ENVIAR_FORNECEDOR"));
}

// A message of the save is open on this workstation (the pending-purchases question of a new
// requisition, a refused check of a change) while the other saves: it finishes at once.
// The files are part of what the approver approved: once the requisition is approved, the window
// opened before writes none of them, neither a description nor a removal.
TEST_P(ConcurrencyTest, TheFilesOfARequisitionApprovedMeanwhileAreNotWritten) {
    // The requisition starts awaiting approval, with one attachment, and the list is refreshed so
    // that it reads that state.
    other("UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET APROVADO = 'P', AUTORIZANTE = NULL" + requisicao());
    session_->exec(
        "INSERT INTO NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS (ID_SOLICITACAO_COMPRA_ANEXOS, ANO_SOLICITACAO, "
        "NUMERO_SOLICITACAO, NOME_ARQUIVO, ANEXO, ENVIAR_FORNECEDOR, USUARIO) SELECT 880011, ANO_SOLICITACAO, "
        "NUMERO_SOLICITACAO, 'cotacao.pdf', NULL, 1, 'OUTRO' FROM NORVA_MAT.SOLICITACAO_COMPRA" +
        requisicao());
    list_->B_LocalizaClick(list_->B_Localiza);
    auto observacao = [&] {
        const db::Variant v = value(
            "SELECT OBSERVACAO FROM NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS WHERE ID_SOLICITACAO_COMPRA_ANEXOS = 880011");
        return v.isNull() ? std::string("<null>") : v.asString();
    };
    altera([&](Detail& d) {
        d.PageControl1.setActivePage(&d.Anexos);
        // The approval is committed after the window opened.
        other("UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET APROVADO = 'S', AUTORIZANTE = 'CHEFE'" + requisicao());
        forms::DataGrid& grid = d.cxGridAnexosDBTV;
        ASSERT_TRUE(d.Q_Anexos.locate("ID_SOLICITACAO_COMPRA_ANEXOS", db::Variant(880011)));
        const int row = d.Q_Anexos.recNo();
        ASSERT_TRUE(forms::user::editCell(grid, row, *grid.columnByField("OBSERVACAO"), "minha"));
        // Down is used only when there is a row below; otherwise Up.
        forms::user::press(d, {d.Q_Anexos.recordCount() > 1 && row == 0 ? forms::vk::Down : forms::vk::Up});
        EXPECT_EQ(std::vector<std::string>{kAnexoAlterado}, texts());
    });
    // The description was not written.
    EXPECT_EQ("<null>", observacao());
    // The refused change stayed as typed while the window was open; it goes with the window.
    EXPECT_FALSE(list_->Detalhe().Q_Anexos.updatesPending());
    EXPECT_FALSE(list_->Detalhe().Q_Anexos.editing());
}

TEST_P(ConcurrencyTest, NoMessageOfASaveKeepsTheOtherWorkstationWaiting) {
    struct Case {
        const char* name;
        bool novo;
        const char* quantidade;
        const char* message;  // a piece of the message open meanwhile
    };
    // The "question" case is a new requisition whose pending-purchases caption is non-zero, so the
    // question is asked. The "refusal" case is a quantity of 0, which a save check refuses.
    for (const Case& c : {Case{"question", true, "3", "pendentes deste material"},
                          Case{"refusal", false, "0", "A quantidade deve ser maior ZERO"}}) {
        SCOPED_TRACE(c.name);
        int vezes = 0;
        std::string erro;
        // Runs only for the message of the case. While that message is open, this workstation must
        // hold no transaction, and the other's write to another requisition must not fail on a
        // lock.
        app_.whileShown = [&](const std::string& text) {
            if (text.find(c.message) == std::string::npos) return;
            ++vezes;
            EXPECT_FALSE(session_->database->inTransaction());
            try {
                other(
                    "UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET MARCA = 'OUTRA ESTACAO' WHERE NUMERO_SOLICITACAO = " +
                    std::to_string(numero_ - 1));
            } catch (const db::Error& e) {
                erro = e.what();
            }
        };
        auto action = [&](Detail& d) {
            if (c.novo) {
                // The delivery date is set ten days after the server's date, with its time
                // dropped.
                const double today = std::floor(DataHoraServidor().days());
                field("CODIGO_ALMOXARIFADO").setValue(db::Variant(facts::kWarehouseCentral));
                field("CODIGO_MATERIAL").setValue(db::Variant(facts::kMaterialPlain));
                field("PREVISAO_ENTREGA").setValue(db::Variant(db::DateTime(today + 10)));
                // "5,00" pending purchases makes the save ask its question.
                d.stSolicitacoesPendentes.setCaption("5,00");
            }
            forms::user::type(d.DBEdit3, c.quantidade);
            EXPECT_EQ(c.novo, grava(d, c.novo));
        };
        // A new requisition opens from B_Novo, so the modal answer is installed directly instead
        // of through altera.
        if (c.novo) {
            bool shown = false;
            app_.answerModal(kDetail, [&](forms::Form& f) {
                shown = true;
                action(static_cast<Detail&>(f));
            });
            forms::user::click(list_->B_Novo);
            EXPECT_TRUE(shown);
            app_.clearAnswers();
        } else {
            altera(action);
        }
        app_.whileShown = nullptr;
        // The message was shown once, and the other workstation's write went through without
        // error.
        EXPECT_EQ(1, vezes);
        EXPECT_EQ("", erro);
        EXPECT_EQ("OUTRA ESTACAO",
                  value("SELECT MARCA FROM NORVA_MAT.SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = " +
                        std::to_string(numero_ - 1))
                      .asString());
        // MARCA is cleared on every requisition before the next case writes it again.
        other("UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET MARCA = NULL");
        app_.takeMessages();
    }
}

// The sentence is in the screen's language, as the list's translator has it.
TEST_P(ConcurrencyTest, TheRefusalSpeaksTheScreensLanguage) {
    const std::pair<int, const char*> cases[] = {
        {forms::Spanish,
         "Otro usuario modificó esta solicitud después de que fue abierta. No se grabó nada.\r"
         "Cierre la pantalla sin grabar y abra la solicitud de nuevo para ver los valores grabados."},
        {forms::English,
         "Another user changed this requisition after it was opened. Nothing was saved.\r"
         "Close the window without saving and open the requisition again to see the stored values."},
    };
    for (const auto& [language, sentence] : cases) {
        SCOPED_TRACE(language);
        // The list's translator switches the screen's language before the window opens.
        list_->siLang_F_EntryGrid5.translate(language);
        altera([&](Detail& d) {
            // Any change by the other workstation makes the save refuse.
            other("UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET QUANTIDADE = QUANTIDADE + 1" + requisicao());
            forms::user::type(d.DBEdit3, "7");
            EXPECT_FALSE(grava(d));
            EXPECT_EQ(std::vector<std::string>{sentence}, texts());
        });
    }
}

// Each test of the fixture runs once on each backend.
INSTANTIATE_TEST_SUITE_P(Backends, ConcurrencyTest, reqtest::bothBackends(), reqtest::backendTestName);
