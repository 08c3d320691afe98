// The error dialog: translated messages, the support text, and the accounting-posting path.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "SessionTestSupport.h"
#include "errordialog/U_Erro.h"
#include "errordialog/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Text.h"
#include "platform/forms/HeadlessApplication.h"

namespace {

using forms::HeadlessApplication;
using forms::ModalResult;

// This is the form name that answerModal and the transcript use for the inconsistency window.
constexpr const char* kInconsistencias = "F_ProcessarContabilizacaoInconsistencia";

class Erro : public sessiontest::ErpDatabaseTest {
  protected:
    // The database fixture is set up first, then the dialog is created and published through the
    // global F_Erro. Every exception that escapes app.dispatch then reaches Translate.
    void SetUp() override {
        ErpDatabaseTest::SetUp();
        erro_ = forms::createForm<TF_Erro>();
        F_Erro = erro_.get();
        app.onException = [](std::exception_ptr e) { F_Erro->Translate(forms::application(), e); };
    }
    void TearDown() override {
        // The global pointer is cleared before the form is destroyed, so it never points to a
        // freed dialog. The database fixture is torn down last.
        F_Erro = nullptr;
        erro_.reset();
        ErpDatabaseTest::TearDown();
    }

    // An error escaping an event handler, as the user's action raises it.
    void raise(const std::string& text) {
        // The throw happens inside dispatch, so it takes the application's exception path into
        // onException, the same path a user's click would take.
        app.dispatch([&] { throw db::Error(db::ErrorKind::Database, text); });
    }
    void run(const std::string& oracleSql) {
        db::Query q("Data_Base");
        q.sql().add(oracleSql);
        q.execSQL();
    }
    // This reads the first column of the first row, so it expects a query such as "count(*)" that
    // always returns one row.
    long long count(const std::string& oracleSql) {
        db::Query q("Data_Base");
        q.sql().add(oracleSql);
        q.open();
        return q.field(0).asInteger();
    }
    void registra(const std::string& args) {
        // The arguments are spliced as SQL text, so text values need their own quotes.
        run("BEGIN NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.REGISTRA_INCONSISTENCIA(" + args + "); END;");
    }
    bool sentContaining(const std::string& piece) const {
        // The match ignores case by upper-casing both sides, so "grava_inconsistencia" also finds
        // "GRAVA_INCONSISTENCIA".
        return std::any_of(sent.begin(), sent.end(), [&](const std::string& s) {
            return db::upperAscii(s).find(db::upperAscii(piece)) != std::string::npos;
        });
    }
    bool modalShown(const std::string& name) const {
        const auto& t = app.transcript();
        // A modal window leaves the transcript entry "modal <name>".
        return std::find(t.begin(), t.end(), "modal " + name) != t.end();
    }

    // Members are built in order: app, then the scope that makes it the current application, then
    // the form. They are destroyed in the reverse order.
    HeadlessApplication app;
    forms::ApplicationScope scope{app};
    forms::FormPtr<TF_Erro> erro_;
};

TEST_F(Erro, DialogLayoutAndPictures) {
    EXPECT_EQ(F_Erro->caption(), "Mensagem");
    EXPECT_EQ(F_Erro->width(), 479);
    EXPECT_EQ(F_Erro->height(), 208);
    EXPECT_EQ(F_Erro->Image2.left(), 164);
    EXPECT_EQ(F_Erro->Memo1.left(), 159);
    EXPECT_EQ(F_Erro->Memo1.top(), 71);
    EXPECT_TRUE(F_Erro->Memo1.readOnly());
    EXPECT_EQ(F_Erro->SpeedButton1.caption(), "&OK");
    EXPECT_EQ(F_Erro->Memo1.popupMenu(), &F_Erro->PopupMenu1);
    for (auto* picture : {&F_Erro->Image1.picture(), &F_Erro->Image2.picture()}) {
        ASSERT_GT(picture->size(), 8u);
        // Bytes 1 to 3 of a PNG file's signature spell "PNG", so this checks that both pictures
        // are PNG images.
        EXPECT_EQ(std::string(picture->begin() + 1, picture->begin() + 4), "PNG");
    }
}

// Ordinary errors, the marker in lower case among them: the database's sentence in the box, the
// raw text kept, no accounting block.
TEST_F(Erro, OrdinaryErrorsShowTheDatabasesSentence) {
    struct Case {
        std::string raw, shown;
    };
    const Case cases[] = {
        {"ORA-00001: unique constraint (NORVA_MAT.PK_SOLICITACAO_COMPRA) violated",
         "Já existe uma solicitação de compra com este ano e número."},
        {"ORA-20001: ctb_online: lançamento sem conta", "ctb_online: lançamento sem conta"},
        {"ORA-20001: Ctb_Online falhou", "Ctb_Online falhou"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        std::string seen;
        // The text is captured while the modal is open, to compare it with the text left after it
        // closes.
        app.answerModal("F_Erro", [&](forms::Form&) { seen = F_Erro->Memo1.text(); });
        raise(c.raw);
        EXPECT_TRUE(modalShown("F_Erro"));
        EXPECT_EQ(seen, c.shown);
        EXPECT_EQ(F_Erro->Memo1.text(), c.shown);  // kept until the next error
        // The untranslated text is kept for copying into the support text.
        EXPECT_EQ(F_Erro->sMensagemTecnica, c.raw);
        EXPECT_TRUE(app.messages().empty());
        // Neither "ctb_online" nor "Ctb_Online" starts the accounting path; the cases rely on
        // this.
        EXPECT_FALSE(sentContaining("grava_inconsistencia"));
        EXPECT_FALSE(sentContaining("zera_inconsistencia"));
        // Clearing the transcript makes each case's modalShown check see only its own window.
        app.takeTranscript();
    }
    // Each answer registered in the loop must have been used by one dialog.
    EXPECT_TRUE(app.allAnswersUsed());
}

TEST_F(Erro, EnterAndOkCloseTheDialogWithOk) {
    ModalResult afterEnter = ModalResult::None;
    app.answerModal("F_Erro", [&](forms::Form& form) {
        // Focus is in the read-only memo, so the key reaching the form must close the dialog
        // instead of editing the text.
        form.focusControl(&F_Erro->Memo1);
        form.pressKey({forms::vk::Return, forms::NoModifier});
        EXPECT_FALSE(form.visible());
        afterEnter = form.modalResult();
    });
    raise("ORA-01722: invalid number");
    EXPECT_EQ(afterEnter, ModalResult::Ok);
    EXPECT_EQ(F_Erro->Memo1.text(), "Valor numérico inválido.");  // Enter did not edit the box

    ModalResult afterClick = ModalResult::None;
    app.answerModal("F_Erro", [&](forms::Form& form) {
        F_Erro->SpeedButton1.click();
        afterClick = form.modalResult();
    });
    raise("ORA-01722: invalid number");
    EXPECT_EQ(afterClick, ModalResult::Ok);
}

TEST_F(Erro, CopyingATwoLineMessageComposesTheSupportText) {
    {
        db::Query q("Data_Base");
        q.sql().add(
            "INSERT INTO NORVA.MENSAGEM_CONSTRAINT (NOME_CONSTRAINT, MENSAGEM) VALUES ('NORVA_MAT.CK_TESTE', "
            ":m)");
        q.paramByName("m").setAsString(
            "Quantidade inválida.\rInforme um valor positivo.");  // one CR, as messages break
        q.execSQL();
    }
    const std::string raw = "ORA-02290: check constraint (NORVA_MAT.CK_TESTE) violated";
    app.answerModal("F_Erro", [](forms::Form&) { F_Erro->Copiarinformaestcnicas1.click(); });
    raise(raw);
    // The single CR in the stored message becomes a CRLF line break. The shown text is followed by
    // two empty lines before the technical part.
    EXPECT_EQ(app.clipboardText(),
              "****** Mensagem Exibida ******\r\n"
              "Quantidade inválida.\r\n"
              "Informe um valor positivo.\r\n"
              "\r\n"
              "\r\n"
              "****** Mensagem Técnica ******\r\n" +
                  raw + "\r\n");
}

// Left open by the design: the raw text stands in for the sentence the database could not give.
TEST_F(Erro, FailedTranslationShowsTheRawText) {
    const std::string raw = "ORA-03113: end-of-file on communication channel";
    // With the handle detached, the message lookup cannot reach the database.
    database_->detachHandle();  // the connection is gone
    app.answerModal("F_Erro", [](forms::Form&) { F_Erro->Copiarinformaestcnicas1.click(); });
    raise(raw);
    EXPECT_TRUE(modalShown("F_Erro"));
    EXPECT_EQ(F_Erro->Memo1.text(), raw);
    // The failed translation raises no message box of its own.
    EXPECT_TRUE(app.messages().empty());
    EXPECT_EQ(app.clipboardText(), "****** Mensagem Exibida ******\r\n" + raw + "\r\n\r\n\r\n" +
                                       "****** Mensagem Técnica ******\r\n" + raw + "\r\n");
}

TEST_F(Erro, AccountingErrorListsTheInconsistenciesThenClearsThem) {
    // Company 7 is created and made current, so the window can show its name and read its rows.
    run("INSERT INTO NORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (7, 'Norte Alimentos')");
    run("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(7); END;");
    const std::string longText(300, 'x');
    // The rows are registered with the later date first, so the grid's order proves it sorts by
    // date and not by insertion. The 300-character description is expected back with 250
    // characters.
    registra("7, TO_DATE('02/03/2026', 'DD/MM/YYYY'), 'NF 2', 'SAIDA', '200', '" + longText + "'");
    registra("7, TO_DATE('01/03/2026', 'DD/MM/YYYY'), 'NF 1', 'ENTRADA', '100', 'Conta sem centro de custo'");
    // Only statements sent while handling the error are checked below.
    sent.clear();

    int rows = -1;
    std::string footer, firstDocument, description, empresa, periodo, caption;
    app.answerModal(kInconsistencias, [&](forms::Form& form) {
        auto& f = static_cast<TF_ProcessarContabilizacaoInconsistencia&>(form);
        // Reading up to 100 rows loads both registered rows before counting them.
        f.cxGrid1.readRows(100);
        rows = f.cxGrid1.rowCount();
        footer = f.cxGrid1.footerText(f.cxGrid1.column(0));
        firstDocument = f.cxGrid1.cellText(0, *f.cxGrid1.columnByField("DOCUMENTO"));
        description = f.cxGrid1.cellText(1, *f.cxGrid1.columnByField("DESCRICAO"));
        empresa = f.sEmpresaContabil;
        periodo = f.sPeriodoContabil;
        caption = f.caption();
        // Escape closes the window, which ends the modal and lets the clearing step run.
        form.pressKey({forms::vk::Escape, forms::NoModifier});
        EXPECT_FALSE(form.visible());
    });
    // The marker is in the first line of a two-line error.
    raise("ORA-20100: Erro na contabilização (CTB_ONLINE)\nORA-06512: at line 1");

    EXPECT_TRUE(app.allAnswersUsed());
    // The accounting path replaces the dialog entirely.
    EXPECT_FALSE(modalShown("F_Erro"));
    EXPECT_TRUE(app.messages().empty());
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(footer, "Total:2");
    EXPECT_EQ(firstDocument, "100");  // in date order
    EXPECT_EQ(description, std::string(250, 'x'));
    EXPECT_EQ(empresa, "NORTE ALIMENTOS");
    // Two 10-character dates joined by " a " give 10 + 3 + 10 = 23 characters, with the separator
    // at position 10.
    EXPECT_EQ(periodo.size(), 23u);
    EXPECT_EQ(periodo.substr(10, 3), " a ");
    EXPECT_EQ(caption, "Inconsistências Contábeis");
    EXPECT_TRUE(F_Erro->sMensagemTecnica.empty());  // the dialog was not involved

    // Recorded, listed, then cleared: the table is empty and the notes are gone.
    ASSERT_GE(sent.size(), 3u);
    // The exact texts pin down the statement blocks the accounting path sends, including their
    // spacing.
    EXPECT_TRUE(sentContaining("BEGIN  NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"));
    EXPECT_TRUE(sentContaining("zera_inconsistencia;  DELETE NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"));
    EXPECT_EQ(count("select count(*) from norva_fis.inconsistencia_contabilizacao"), 0);
    // Recording again after the clear still yields no rows, so nothing was left to record.
    run("BEGIN NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia; END;");
    EXPECT_EQ(count("select count(*) from norva_fis.inconsistencia_contabilizacao"), 0);
}

TEST_F(Erro, AccountingErrorWithoutRowsShowsNothingAndStillClears) {
    sent.clear();
    // No rows are registered, so the window must not open at all.
    raise("CTB_ONLINE");  // no answer given: any window would fail the run
    EXPECT_TRUE(app.transcript().empty());
    EXPECT_TRUE(app.messages().empty());
    EXPECT_TRUE(sentContaining("grava_inconsistencia"));
    EXPECT_TRUE(sentContaining("zera_inconsistencia"));
}

// The clearing block runs even when the window fails; the failure then reaches the user.
TEST_F(Erro, ClearingRunsWhenTheWindowFails) {
    // One row makes the window open, and its answer then throws.
    registra("1, TO_DATE('01/03/2026', 'DD/MM/YYYY'), 'K', 'E', 'D', 'Falha'");
    app.answerModal(kInconsistencias, [](forms::Form&) { throw std::runtime_error("janela falhou"); });
    raise("ORA-20100: CTB_ONLINE");
    // The table is empty even though the window failed before closing.
    EXPECT_EQ(count("select count(*) from norva_fis.inconsistencia_contabilizacao"), 0);
    ASSERT_EQ(app.messages().size(), 1u);
    // The window's failure is reported as a single error message, not through the error dialog.
    EXPECT_EQ(app.messages()[0].kind, forms::MessageKind::Error);
    EXPECT_FALSE(modalShown("F_Erro"));
}

TEST_F(Erro, ImprimeSendsTheReportWithTheHeaderLabelsFilled) {
    registra("1, TO_DATE('01/03/2026', 'DD/MM/YYYY'), 'K', 'E', 'D', 'Falha'");
    std::string empresa, periodo;
    // The report is not printed. beforePrint is run by hand so the header labels get filled, and
    // their captions are then read.
    app.printReport = [&](report::Report& r, const std::string&) {
        ASSERT_TRUE(r.beforePrint);
        r.beforePrint(r);
        empresa = dynamic_cast<report::Label&>(*r.findElement("pplbEmpresa")).caption;
        periodo = dynamic_cast<report::Label&>(*r.findElement("pplbPeriodo")).caption;
    };
    app.answerModal(kInconsistencias, [](forms::Form& form) {
        static_cast<TF_ProcessarContabilizacaoInconsistencia&>(form).B_Imprime.click();
    });
    raise("CTB_ONLINE");
    // This is the same text NomeEmpresa returns for a company code of 0 or below.
    EXPECT_EQ(empresa, "<Todas>");  // no current company
    // The period has the same 23-character shape as in the listed window.
    EXPECT_EQ(periodo.size(), 23u);
}

}  // namespace
