// Every statement of a save, of an attachment's add, change and delete, and of a requisition's
// delete made to fail in turn, and the commit too: the database stays exactly as it was, the
// window shows the error and stays usable, and the same action then succeeds.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "hostdb/build/DemoFacts.h"
#include "platform/db/Text.h"
#include "platform/db/sqlite/Connection.h"
#include "platform/forms/HeadlessApplication.h"
#include "platform/forms/UserInput.h"
#include "requisitions/U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "requisitions/U_Solicitacao_Compra_Usuario.h"
#include "session/SessionRoutines.h"
#include "tests/requisitions/ListFixture.h"

namespace facts = hostdb::facts;
namespace fs = std::filesystem;
using Detail = TF_Detalhe_Solicitacao_Compra_Usuario;
using forms::ModalResult;

class FaultInjectionTest;

namespace {

constexpr long long kAnexos = 770000;  // ids of the attachments written by the test itself

// One action a user takes, in the window it needs.
struct Action {
    const char* name;
    // Before each attempt: the rows the action works on.
    std::function<void(FaultInjectionTest&)> prepare;
    // Opens the window of the action and runs `attempt` in it.
    std::function<void(FaultInjectionTest&, const std::function<void()>& attempt)> inWindow;
    // Does it once; true when it went through.
    std::function<bool(FaultInjectionTest&)> act;
    bool commits;  // runs in a transaction of its own, so its commit can fail too
    bool grows;    // surely needs new room in the database file
};

}  // namespace

class FaultInjectionTest : public reqtest::ListFixtureOf<std::tuple<Action, reqtest::Backend>> {
  public:
    // The actions reach the list as the test does.
    using ListScreen::app_;
    using ListScreen::detail;
    using ListScreen::exec;
    using ListScreen::field;
    using ListScreen::list_;
    using ListScreen::session_;

    void SetUp() override {
        keepOpeningMessages_ = keepClosingMessages_ = true;  // errors() reads every message
        folder_ = std::make_unique<reqtest::DemoDatabase>(std::get<1>(GetParam()), "norva-faults");
        openSession(*folder_);
        app_.setTempFolder((folder_->path / "tmp").string() + "/");
        exec(
            "UPDATE NORVA.CONFIG_NORVA SET PLANO_CONTAS_UNIFICADO = 0, UTILIZA_BAIXA_SOLICIT_COMPRA = 1, "
            "UTILIZA_GRUPO_CONTAS = 0");
        numero_ = static_cast<long long>(
            value("SELECT MAX(NUMERO_SOLICITACAO) FROM NORVA_MAT.SOLICITACAO_COMPRA").asInteger() - 2);
        // The awaiting requisition, with the cost object a save gives it (its material group's),
        // made one the demo user may use: so it saves, and a save writes what is stored.
        exec(
            "INSERT INTO NORVA_GER.OBJETO_CUSTO_FUNCIONARIO (CODIGO_OBJETO_CUSTO, CODIGO_FUNCIONARIO) VALUES "
            "(131, 1)");
        exec(
            "UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET CODIGO_OBJETO_CUSTO_ORCAMENTO = 131 WHERE "
            "NUMERO_SOLICITACAO = " +
            std::to_string(numero_));
        arquivo_ = folder_->path / "Orçamento.pdf";
        // Large enough that no free page of the file can hold it.
        std::ofstream(arquivo_, std::ios::binary) << "%PDF-1.4 orçamento" << std::string(256 * 1024, 'x');
        showList();
    }
    void TearDown() override {
        if (other_) db::Session::defaultSession().closeConnection(other_);
        closeList();
        folder_.reset();
    }

    db::FaultInjection& faults() { return session_->host->faults; }
    // A count read past the engine: it is no statement of the action.
    long long count(const std::string& sql) {
        if (session_->server) {
            session_->host->finishPendingReads();
            return std::stoll(std::string(db::postgres::exec(session_->server->raw(), sql).value(0, 0)));
        }
        db::sqlite::RawStatement st(session_->embedded->raw(), sql);
        return st.step() ? sqlite3_column_int64(st.get(), 0) : 0;
    }

    // Every row of the tables a requisition lives in, as text, read past the engine so that
    // reading counts no statement.
    std::string rows() {
        std::string out;
        if (session_->server) {
            // Each row as the server writes a row value, in the order of those texts.
            session_->host->finishPendingReads();
            for (const char* table :
                 {"norva_mat.solicitacao_compra", "norva_mat.solicitacao_compra_anexos"}) {
                const db::postgres::RawResult r = db::postgres::exec(
                    session_->server->raw(), std::string("SELECT t::text FROM ") + table + " t ORDER BY 1");
                for (int row = 0; row < r.rows(); ++row) out += std::string(r.value(row, 0)) + "\n";
            }
            return out;
        }
        for (const char* table : {"NORVA_MAT.SOLICITACAO_COMPRA", "NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS"}) {
            db::sqlite::RawStatement st(session_->embedded->raw(),
                                        std::string("SELECT * FROM ") + table + " ORDER BY rowid");
            while (st.step()) {
                for (int i = 0; i < sqlite3_column_count(st.get()); ++i) {
                    const auto* v = static_cast<const char*>(sqlite3_column_blob(st.get(), i));
                    out += std::to_string(sqlite3_column_type(st.get(), i)) + ":" +
                           std::string(v ? v : "", static_cast<size_t>(sqlite3_column_bytes(st.get(), i))) +
                           "|";
                }
                out += "\n";
            }
        }
        return out;
    }
    // The errors shown since last asked (questions answered on the way are left out).
    std::vector<std::string> errors() {
        std::vector<std::string> out;
        for (const auto& m : app_.takeMessages())
            if (m.kind == forms::MessageKind::Error) out.push_back(m.text);
        return out;
    }

    // The detail window opened by clicking `button` of the list.
    void inDetail(forms::Control& button, const std::function<void()>& attempt) {
        inWindow([&] { forms::user::click(button); }, [&](Detail&) { attempt(); });
    }
    void onRequisition(long long numero) {
        list_->MainTable.close();
        list_->MainTable.open();
        ASSERT_TRUE(list_->MainTable.locate("NUMERO_SOLICITACAO", db::Variant(numero))) << numero;
    }
    void attach(long long numero) {
        exec(
            "INSERT INTO NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS (ID_SOLICITACAO_COMPRA_ANEXOS, ANO_SOLICITACAO, "
            "NUMERO_SOLICITACAO, NOME_ARQUIVO, ANEXO, ENVIAR_FORNECEDOR) SELECT " +
            std::to_string(++anexo_) + ", ANO_SOLICITACAO, NUMERO_SOLICITACAO, 'a.pdf', " +
            session_->bytesLiteral("4142") + ", 1 FROM " +
            "NORVA_MAT.SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = " + std::to_string(numero));
    }
    // A copy of the demo's awaiting requisition under a new number, with two attachments.
    void requisitionWithAttachments() {
        const long long numero = ++copia_;
        const std::string copia = "COPIA_" + std::to_string(numero);  // open queries keep a table from going
        exec("CREATE TEMP TABLE " + copia + " AS SELECT * FROM NORVA_MAT.SOLICITACAO_COMPRA WHERE " +
             "NUMERO_SOLICITACAO = " + std::to_string(numero_));
        exec("UPDATE " + copia + " SET NUMERO_SOLICITACAO = " + std::to_string(numero) +
             ", ID_SOLICITACAO_COMPRA = (SELECT MAX(ID_SOLICITACAO_COMPRA) + 1 FROM "
             "NORVA_MAT.SOLICITACAO_COMPRA)");
        exec("INSERT INTO NORVA_MAT.SOLICITACAO_COMPRA SELECT * FROM " + copia);
        attach(numero);
        attach(numero);
        onRequisition(numero);
    }

    // "Grava", saying Yes to the pending-purchases question; true when the window closed saved.
    bool grava() {
        detail().PageControl1.setActivePage(&detail().TabSheet1);
        forms::user::focus(detail().DBMemo1);  // no field check of its own runs first
        app_.answerMessage(ModalResult::Yes);
        forms::user::click(detail().B_Grava);
        app_.clearAnswers();
        return !detail().visible();
    }
    void fillNew() {
        for (const auto& [name, v] : valid()) field(name).setValue(v);
    }

    std::unique_ptr<reqtest::DemoDatabase> folder_;
    fs::path arquivo_;
    db::sqlite::Connection* other_ = nullptr;  // another workstation's connection
    long long numero_ = 0, anexo_ = kAnexos, copia_ = 880000;
    double quantidade_ = 5;
};

namespace {

void nothing(FaultInjectionTest&) {}

const Action kActions[] = {
    {"SaveNew", nothing,
     [](FaultInjectionTest& t, const std::function<void()>& attempt) {
         t.inDetail(t.list_->B_Novo, [&] {
             t.fillNew();
             attempt();
         });
     },
     [](FaultInjectionTest& t) { return t.grava(); }, true, false},
    {"SaveChange", [](FaultInjectionTest& t) { t.onRequisition(t.numero_); },
     [](FaultInjectionTest& t, const std::function<void()>& attempt) {
         t.inDetail(t.list_->B_Altera, [&] {
             t.field("QUANTIDADE").setValue(++t.quantidade_);
             attempt();
         });
     },
     [](FaultInjectionTest& t) { return t.grava(); }, true, false},
    {"AddAttachment", [](FaultInjectionTest& t) { t.onRequisition(t.numero_); },
     [](FaultInjectionTest& t, const std::function<void()>& attempt) {
         t.inDetail(t.list_->B_Altera, attempt);
     },
     [](FaultInjectionTest& t) {
         t.detail().PageControl1.setActivePage(&t.detail().Anexos);
         const auto before = t.count("SELECT COUNT(*) FROM NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS");
         t.app_.answerFileDialog(t.arquivo_.string());
         forms::user::click(t.detail().B_AdicionaAnexo);
         t.app_.clearAnswers();
         return t.count("SELECT COUNT(*) FROM NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS") == before + 1;
     },
     true, true},
    {"ChangeAttachment",
     [](FaultInjectionTest& t) {
         t.exec("DELETE FROM NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS");
         t.attach(t.numero_);
         t.onRequisition(t.numero_);
     },
     [](FaultInjectionTest& t, const std::function<void()>& attempt) {
         t.inDetail(t.list_->B_Altera, attempt);
     },
     [](FaultInjectionTest& t) {
         t.detail().PageControl1.setActivePage(&t.detail().Anexos);
         forms::DataGrid& grid = t.detail().cxGridAnexosDBTV;
         forms::user::toggleCheck(grid, 0, *grid.columnByField("ENVIAR_FORNECEDOR"));
         return t.count("SELECT ENVIAR_FORNECEDOR FROM NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS") == 0;
     },
     false, false},
    {"DeleteAttachment",
     [](FaultInjectionTest& t) {
         t.exec("DELETE FROM NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS");
         t.attach(t.numero_);
         t.onRequisition(t.numero_);
     },
     [](FaultInjectionTest& t, const std::function<void()>& attempt) {
         t.inDetail(t.list_->B_Altera, attempt);
     },
     [](FaultInjectionTest& t) {
         t.detail().PageControl1.setActivePage(&t.detail().Anexos);
         t.app_.answerMessage(ModalResult::Yes);  // "Deseja excluir o arquivo?"
         forms::user::click(t.detail().B_ExcluiAnexo);
         t.app_.clearAnswers();
         return t.count("SELECT COUNT(*) FROM NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS") == 0;
     },
     false, false},
    {"DeleteRequisitionWithAttachments", [](FaultInjectionTest& t) { t.requisitionWithAttachments(); },
     [](FaultInjectionTest&, const std::function<void()>& attempt) { attempt(); },
     [](FaultInjectionTest& t) {
         const long long numero = t.copia_;
         if (!t.list_->MainTable.locate("NUMERO_SOLICITACAO", db::Variant(numero))) return false;
         t.app_.answerMessage(ModalResult::Yes);  // "Deseja excluir registro?"
         forms::user::click(t.list_->B_Exclui);
         t.app_.clearAnswers();
         return t.count("SELECT COUNT(*) FROM NORVA_MAT.SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = " +
                        std::to_string(numero)) == 0;
     },
     true, false},
};

}  // namespace

TEST_P(FaultInjectionTest, EachFailingStatementLeavesTheDatabaseAsItWasAndTheActionThenSucceeds) {
    const Action& action = std::get<0>(GetParam());
    // A first run counts the statements of the action.
    std::uint64_t statements = 0;
    std::vector<std::string> sent;  // the first line of each, to name the one that fails
    action.prepare(*this);
    action.inWindow(*this, [&] {
        errors();
        const auto before = faults().statementsSent();
        session_->host->trace = [&](std::string_view s) { sent.emplace_back(s.substr(0, s.find('\n'))); };
        ASSERT_TRUE(action.act(*this)) << ::testing::PrintToString(errors());
        statements = faults().statementsSent() - before;
        session_->host->trace = nullptr;
    });
    ASSERT_GT(statements, 0u);

    // Then each statement fails in turn, and last the commit.
    const int attempts = static_cast<int>(statements) + (action.commits ? 1 : 0);
    for (int n = 1; n <= attempts; ++n) {
        const bool commit = n > static_cast<int>(statements);
        SCOPED_TRACE(commit ? std::string("the commit")
                            : "statement " + std::to_string(n) + ": " +
                                  (n <= int(sent.size()) ? sent[n - 1] : ""));
        action.prepare(*this);
        const std::string before = rows();
        action.inWindow(*this, [&] {
            errors();
            const bool windowShown = detail().visible();
            if (commit)
                faults().failNextCommit();
            else
                faults().failStatement(n);
            const bool wentThrough = action.act(*this);
            faults().failStatement(0);
            faults().failNextCommit(false);
            const auto shown = errors();
            ASSERT_EQ(shown.size(), 1u) << ::testing::PrintToString(shown);
            EXPECT_EQ(shown[0].rfind(db::FaultInjection::kText, 0), 0u) << shown[0];
            EXPECT_EQ(detail().visible(), windowShown);
            EXPECT_FALSE(session_->database->inTransaction());
            if (wentThrough) {
                // Only a read after the action's own write may fail so: the write stands whole
                // and the user is told that what followed it failed.
                EXPECT_FALSE(commit);
                EXPECT_EQ(db::upperAscii(sent[n - 1]).rfind("SELECT", 0), 0u);
                return;
            }
            EXPECT_TRUE(rows() == before) << "the database changed";
            EXPECT_TRUE(action.act(*this)) << ::testing::PrintToString(errors());
            EXPECT_TRUE(errors().empty());
        });
        if (HasFatalFailure()) return;
    }
}

namespace {

// What the database itself may do to an action: be full, read-only, or locked by another
// workstation for longer than this one waits.
struct Trouble {
    const char* name;
    const char* native;  // what the database says
    std::function<void(FaultInjectionTest&)> impose, lift;
    bool onlyWhenGrowing;
};

void setMaxPages(FaultInjectionTest& t, long long pages) {
    t.exec("PRAGMA NORVA_MAT.max_page_count = " + std::to_string(pages));
}

const Trouble kTroubles[] = {
    {"Full", "database or disk is full",
     [](FaultInjectionTest& t) { setMaxPages(t, t.count("PRAGMA NORVA_MAT.page_count")); },
     [](FaultInjectionTest& t) { setMaxPages(t, 1073741823); }, true},
    {"ReadOnly", "attempt to write a readonly database",
     [](FaultInjectionTest& t) { t.exec("PRAGMA query_only = 1"); },
     [](FaultInjectionTest& t) { t.exec("PRAGMA query_only = 0"); }, false},
    {"LockedLongerThanTheWait", "database is locked",
     [](FaultInjectionTest& t) {
         db::sqlite::ConnectionOptions options;
         options.directory = t.folder_->path.string();
         t.other_ = db::Session::defaultSession().openConnection(options);
         db::sqlite::execSimple(t.other_->raw(), "BEGIN IMMEDIATE");
         sqlite3_busy_timeout(t.session_->embedded->raw(), 200);
     },
     [](FaultInjectionTest& t) {
         sqlite3_busy_timeout(t.session_->embedded->raw(), 10000);
         db::Session::defaultSession().closeConnection(t.other_);
         t.other_ = nullptr;
     },
     false},
};

}  // namespace

// Embedded only: the troubles are SQLite's own (a file at its page limit, PRAGMA query_only, a
// second connection's write lock outlasting the busy timeout) and the test names SQLite's texts.
class DatabaseTroubleTest : public FaultInjectionTest {};

TEST_P(DatabaseTroubleTest, AFullReadOnlyOrLockedDatabaseIsNamedRolledBackAndTheActionThenSucceeds) {
    const Action& action = std::get<0>(GetParam());
    // A first run stores what a save derives, so that a later one writes what is stored.
    action.prepare(*this);
    action.inWindow(*this, [&] { ASSERT_TRUE(action.act(*this)) << ::testing::PrintToString(errors()); });
    for (const Trouble& trouble : kTroubles) {
        if (trouble.onlyWhenGrowing && !action.grows) continue;
        SCOPED_TRACE(trouble.name);
        action.prepare(*this);
        const std::string before = rows();
        action.inWindow(*this, [&] {
            errors();
            const bool windowShown = detail().visible();
            trouble.impose(*this);
            const bool wentThrough = action.act(*this);
            trouble.lift(*this);
            EXPECT_FALSE(wentThrough);
            const auto shown = errors();
            ASSERT_EQ(shown.size(), 1u) << ::testing::PrintToString(shown);
            EXPECT_NE(shown[0].find(trouble.native), std::string::npos) << shown[0];
            EXPECT_EQ(detail().visible(), windowShown);
            EXPECT_FALSE(session_->database->inTransaction());
            EXPECT_TRUE(rows() == before) << "the database changed";
            EXPECT_TRUE(action.act(*this)) << ::testing::PrintToString(errors());
            EXPECT_TRUE(errors().empty());
        });
    }
}

namespace {

std::string actionOnBackend(const ::testing::TestParamInfo<std::tuple<Action, reqtest::Backend>>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + reqtest::backendName(std::get<1>(info.param));
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Actions, FaultInjectionTest,
                         ::testing::Combine(::testing::ValuesIn(kActions), reqtest::bothBackends()),
                         actionOnBackend);
INSTANTIATE_TEST_SUITE_P(Actions, DatabaseTroubleTest,
                         ::testing::Combine(::testing::ValuesIn(kActions),
                                            ::testing::Values(reqtest::Backend::Embedded)),
                         actionOnBackend);
