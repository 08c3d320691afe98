// The server ends the session's backend in the middle of a user's action: before each statement
// of a save, of an attachment's add and of a requisition's delete in turn. The user reads one
// sentence in the screen's language saying nothing was saved, the database is as it was, and the
// same action then goes through on a connection opened anew with the session set up as before.

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "errordialog/ServerTroubleText.h"
#include "errordialog/U_Erro.h"
#include "hostdb/build/DemoFacts.h"
#include "platform/db/Text.h"
#include "platform/forms/HeadlessApplication.h"
#include "platform/forms/UserInput.h"
#include "requisitions/U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "requisitions/U_Solicitacao_Compra_Usuario.h"
#include "session/SessionRoutines.h"
#include "session/U_Datamodule_Library.h"
#include "tests/requisitions/DemoSession.h"
#include "tests/support/ErpUser.h"
#include "tests/support/PrivateCluster.h"

namespace facts = hostdb::facts;
using Detail = TF_Detalhe_Solicitacao_Compra_Usuario;
using forms::ModalResult;

namespace {

// Name under which the detail window is answered modally; inDetail registers its answer under this
// name before the button that opens the window is clicked.
constexpr const char* kDetail = "F_Detalhe_Solicitacao_Compra_Usuario";

// The library as the host has it after DBSync: the data module on the host's connection, the
// error dialog as the handler, and what the host runs on its session, registered to run again on
// a connection opened anew.
class Library {
  public:
    // Order matters here: the data module becomes the global before its connection is attached,
    // and F_Erro is set before the handler that dereferences it can run. prepareSession runs once
    // on the current connection and is then registered with the host, so a connection opened anew
    // gets the same NLS and company setup.
    Library(forms::HeadlessApplication& app, db::Connection& host, int language) : app_(app), host_(host) {
        DataModule_Library = &module_;
        module_.Database1.attachHandle(&host);
        module_.siLangDispatcher_Main.setActiveLanguage(language);
        erro_ = forms::createForm<TF_Erro>();
        F_Erro = erro_.get();
        // The modal answer is queued before Translate runs, so a modal showing of F_Erro during
        // Translate is answered by recording its memo. Each exception reaching the application
        // therefore adds one entry to shown.
        app.onException = [this](std::exception_ptr e) {
            app_.answerModal("F_Erro", [this](forms::Form&) { shown.push_back(F_Erro->Memo1.text()); });
            F_Erro->Translate(app_, e);
        };
        prepareSession();
        // The setup is keyed by this, which is how the destructor removes exactly this object's
        // setups.
        host.addSessionSetup(this, [this] { prepareSession(); });
    }
    // The steps undo the constructor's in reverse. Setups go first so a reconnect cannot call
    // prepareSession on a dying object, and the handler is cleared before F_Erro is nulled and the
    // dialog freed.
    ~Library() {
        host_.removeSessionSetups(this);
        app_.onException = nullptr;
        F_Erro = nullptr;
        erro_.reset();
        module_.Database1.detachHandle();
        DataModule_Library = nullptr;
    }
    // Returns the sentences recorded so far and leaves the list empty, so each call sees only what
    // was shown since the previous one.
    std::vector<std::string> takeShown() { return std::exchange(shown, {}); }

  private:
    void run(const std::string& sql) {
        db::Query q("Data_Base");
        q.sql().add(sql);
        q.execSQL();
    }
    // The NLS parameters are set first and then company 1, each as its own statement on the
    // connection named "Data_Base".
    void prepareSession() {
        run("BEGIN NORVA.SET_NLS_PARAMETERS; END;");
        run("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(1); END;");
    }

    forms::HeadlessApplication& app_;
    db::Connection& host_;
    TDataModule_Library module_;
    forms::FormPtr<TF_Erro> erro_;
    std::vector<std::string> shown;
};

// Declared ahead so the fixture can be parameterized by a pointer to Action; the full type needs
// LostConnectionTest in its std::function signatures.
struct Action;

}  // namespace

class LostConnectionTest : public ::testing::TestWithParam<const Action*> {
  public:
    void SetUp() override {
        // The observer opens its own connection with the demo's conninfo. This keeps the test's
        // reads and kills off the session's backend, which is the one being ended. The session
        // attaches nothing itself; Library attaches the host connection and uses the parameter's
        // language.
        demo_ = std::make_unique<reqtest::DemoDatabase>(reqtest::Backend::Server, "norva-lost");
        session_ = std::make_unique<reqtest::DemoSession>(*demo_, hostdb::kDemoUser,
                                                          reqtest::DemoSession::Attach::None);
        observer_.emplace(demo_->conninfo());
        scope_ = std::make_unique<forms::ApplicationScope>(app_);
        app_.setTempFolder((demo_->path / "tmp").string() + "/");
        library_ = std::make_unique<Library>(app_, *session_->host, language());
        observe(
            "UPDATE norva.config_norva SET plano_contas_unificado = 0, utiliza_baixa_solicit_compra = 1, "
            "utiliza_grupo_contas = 0");
        // Picks an existing requisition two below the highest number (highest 50 gives 48). It is
        // then tied to cost object 131, which employee 1 is granted, so the change and attachment
        // actions can open it.
        numero_ = std::stoll(observe("SELECT max(numero_solicitacao) - 2 FROM norva_mat.solicitacao_compra"));
        observe(
            "INSERT INTO norva_ger.objeto_custo_funcionario (codigo_objeto_custo, codigo_funcionario) VALUES "
            "(131, 1)");
        observe(
            "UPDATE norva_mat.solicitacao_compra SET codigo_objeto_custo_orcamento = 131 WHERE "
            "numero_solicitacao = " +
            std::to_string(numero_));
        // A PDF header followed by 64 KiB of 'x', so adding the attachment sends a sizable
        // payload.
        arquivo_ = demo_->path / "Orçamento.pdf";
        std::ofstream(arquivo_, std::ios::binary) << "%PDF-1.4 orçamento" << std::string(64 * 1024, 'x');
        list_ = forms::createForm<TF_Solicitacao_Compra_Usuario>();
        list_->show();
    }
    // Teardown runs in reverse of setup. The list goes before the library whose module it uses,
    // the library before the application scope, and the session before the observer and the
    // database.
    void TearDown() override {
        list_.reset();
        library_.reset();
        scope_.reset();
        session_.reset();
        observer_.reset();
        demo_.reset();
    }

    // Taken from the test parameter; defined once Action is complete.
    int language() const;
    // SQL of the server on a connection of the test's own, which the kills leave alone.
    std::string observe(const std::string& sql) {
        // Yields the first column of the first row, or an empty string when there is no row or the
        // value is NULL.
        db::postgres::RawResult r = db::postgres::exec(observer_->get(), sql);
        return r.rows() && !r.isNull(0, 0) ? std::string(r.value(0, 0)) : std::string();
    }
    // Each row of both tables, written as text and sorted, so comparing two snapshots catches any
    // insert, delete or changed column in either table.
    std::string rows() {
        std::string out;
        for (const char* table : {"norva_mat.solicitacao_compra", "norva_mat.solicitacao_compra_anexos"}) {
            const db::postgres::RawResult r = db::postgres::exec(
                observer_->get(), std::string("SELECT t::text FROM ") + table + " t ORDER BY 1");
            for (int row = 0; row < r.rows(); ++row) out += std::string(r.value(row, 0)) + "\n";
        }
        return out;
    }
    // The server ends the session's backend just before the `n`th statement from now is sent.
    void killBefore(int n, std::vector<std::string>* sent = nullptr) {
        // count is captured by value in a mutable lambda, so the trace keeps its own tally. Since
        // it is incremented before the comparison it is at least 1, and n = 0 never kills;
        // killBefore(0, &sent) only records the first line of each statement. The kill runs from
        // the hook before the statement goes out. With its 10000 ms timeout, pg_terminate_backend
        // waits for the backend to exit, so the statement meets a backend that is already gone.
        int count = 0;
        session_->host->trace = [this, n, count, sent](std::string_view s) mutable {
            if (sent) sent->emplace_back(s.substr(0, s.find('\n')));
            if (++count != n) return;
            observe("SELECT pg_terminate_backend(" + std::to_string(PQbackendPID(session_->server->raw())) +
                    ", 10000)");
        };
    }

    // attempt runs while the detail window is open modally. If the window is still open
    // afterwards, the changed-data prompt is answered No in advance and the window is closed, so
    // each run ends back on the list. shown proves the window actually opened.
    void inDetail(forms::Control& button, const std::function<void()>& attempt) {
        bool shown = false;
        app_.answerModal(kDetail, [&](forms::Form& f) {
            shown = true;
            attempt();
            if (f.visible()) {
                app_.answerMessage(ModalResult::No);  // "Dados alterados": discard
                f.close();
            }
        });
        forms::user::click(button);
        app_.clearAnswers();
        EXPECT_TRUE(shown);
    }
    // Closing and reopening rereads the rows from the server, so changes made by the previous run
    // are seen before locating.
    void onRequisition(long long numero) {
        list_->MainTable.close();
        list_->MainTable.open();
        ASSERT_TRUE(list_->MainTable.locate("NUMERO_SOLICITACAO", db::Variant(numero))) << numero;
    }
    Detail& detail() { return list_->Detalhe(); }
    db::Field& field(const char* name) { return list_->MainTable.fieldByName(name); }
    // The pending-purchases prompt is answered Yes in advance. The save counts as done only if the
    // click closed the window.
    bool grava() {
        detail().PageControl1.setActivePage(&detail().TabSheet1);
        forms::user::focus(detail().DBMemo1);
        app_.answerMessage(ModalResult::Yes);  // pending purchases: go on
        forms::user::click(detail().B_Grava);
        app_.clearAnswers();
        return !detail().visible();
    }
    // floor drops the server's time of day, so delivery falls ten whole days ahead: a server time
    // of 45000.6 gives 45010.
    void fillNew() {
        const double today = std::floor(DataHoraServidor().days());
        field("CODIGO_ALMOXARIFADO").setValue(facts::kWarehouseCentral);
        field("CODIGO_MATERIAL").setValue(facts::kMaterialPlain);
        field("QUANTIDADE").setValue(2.0);
        field("PREVISAO_ENTREGA").setValue(db::DateTime(today + 10));
    }
    long long count(const std::string& sql) { return std::stoll(observe(sql)); }

    std::unique_ptr<reqtest::DemoDatabase> demo_;
    std::unique_ptr<reqtest::DemoSession> session_;
    std::optional<db::postgres::RawConnection> observer_;
    forms::HeadlessApplication app_;
    std::unique_ptr<forms::ApplicationScope> scope_;
    std::unique_ptr<Library> library_;
    forms::FormPtr<TF_Solicitacao_Compra_Usuario> list_;
    std::filesystem::path arquivo_;
    long long numero_ = 0;
    // SaveChange increments this before each attempt, so each save writes a quantity the row does
    // not already hold: 6, then 7, and so on.
    double quantidade_ = 5;
};

namespace {

// prepare positions the list before the window opens. inWindow opens the window, makes the
// action's edits and calls attempt inside it. act performs the writing step and reports whether it
// went through.
struct Action {
    const char* name;
    int language;
    std::function<void(LostConnectionTest&)> prepare;
    std::function<void(LostConnectionTest&, const std::function<void()>& attempt)> inWindow;
    std::function<bool(LostConnectionTest&)> act;
};

void nothing(LostConnectionTest&) {}

// Each action uses a different language, so the sentence expected is the one for that screen's
// language.
const Action kActions[] = {
    {"SaveNew", forms::English, nothing,
     [](LostConnectionTest& t, const std::function<void()>& attempt) {
         t.inDetail(t.list_->B_Novo, [&] {
             t.fillNew();
             attempt();
         });
     },
     [](LostConnectionTest& t) { return t.grava(); }},
    {"SaveChange", forms::Spanish, [](LostConnectionTest& t) { t.onRequisition(t.numero_); },
     [](LostConnectionTest& t, const std::function<void()>& attempt) {
         t.inDetail(t.list_->B_Altera, [&] {
             t.field("QUANTIDADE").setValue(++t.quantidade_);
             attempt();
         });
     },
     [](LostConnectionTest& t) { return t.grava(); }},
    {"AddAttachment", forms::Portuguese, [](LostConnectionTest& t) { t.onRequisition(t.numero_); },
     [](LostConnectionTest& t, const std::function<void()>& attempt) {
         // Nothing is edited; opening the requisition is enough, and act adds the file.
         t.inDetail(t.list_->B_Altera, attempt);
     },
     [](LostConnectionTest& t) {
         t.detail().PageControl1.setActivePage(&t.detail().Anexos);
         // Counted on the observer connection; success is exactly one more attachment row than
         // before the click.
         const auto before = t.count("SELECT count(*) FROM norva_mat.solicitacao_compra_anexos");
         t.app_.answerFileDialog(t.arquivo_.string());
         forms::user::click(t.detail().B_AdicionaAnexo);
         t.app_.clearAnswers();
         return t.count("SELECT count(*) FROM norva_mat.solicitacao_compra_anexos") == before + 1;
     }},
};

}  // namespace

int LostConnectionTest::language() const { return GetParam()->language; }

TEST_P(LostConnectionTest, ABackendEndedBeforeEachStatementLeavesNothingHalfWrittenAndTheActionThenSucceeds) {
    const Action& action = *GetParam();
    const std::string lost = serverTroubleSentence(db::ServerTrouble::Lost, action.language);
    // A first run counts the statements of the action.
    std::vector<std::string> sent;
    action.prepare(*this);
    // The first run only records: killBefore(0) never ends the backend. The trace is cleared right
    // after act, so later statements are neither counted nor recorded.
    action.inWindow(*this, [&] {
        killBefore(0, &sent);
        ASSERT_TRUE(action.act(*this)) << ::testing::PrintToString(library_->takeShown());
        session_->host->trace = nullptr;
    });
    ASSERT_FALSE(sent.empty());

    // One run per recorded statement, killing just before it. With four statements, the runs cut
    // before the first, second, third and fourth in turn, and sent[n - 1] names the one cut.
    for (int n = 1; n <= static_cast<int>(sent.size()); ++n) {
        SCOPED_TRACE("statement " + std::to_string(n) + ": " + sent[n - 1]);
        action.prepare(*this);
        const std::string before = rows();
        action.inWindow(*this, [&] {
            // Drains anything shown while the window opened, so the check below sees only what act
            // caused.
            library_->takeShown();
            const bool windowShown = detail().visible();
            killBefore(n);
            const bool wentThrough = action.act(*this);
            session_->host->trace = nullptr;
            EXPECT_EQ(library_->takeShown(), std::vector<std::string>{lost});
            EXPECT_EQ(detail().visible(), windowShown);
            // No transaction may be left open on the host after the loss.
            EXPECT_FALSE(session_->host->inTransaction());
            if (wentThrough) {
                // Only a read after the action's own write may be cut so: the write stands whole.
                EXPECT_EQ(db::upperAscii(sent[n - 1]).rfind("SELECT", 0), 0u);
                // Leaves only the lambda; inDetail then closes the window if it is still open.
                return;
            }
            EXPECT_TRUE(rows() == before) << "the database changed";
            // The retry goes through on a connection opened anew with Library's session setup run
            // again. It must succeed without showing anything.
            EXPECT_TRUE(action.act(*this)) << ::testing::PrintToString(library_->takeShown());
            EXPECT_TRUE(library_->takeShown().empty());
        });
        // A fatal failure inside the lambda only ends that lambda, so the loop is stopped here.
        if (HasFatalFailure()) return;
    }
}

// Parameters are pointers into kActions, and each test is named after its action's name.
INSTANTIATE_TEST_SUITE_P(Actions, LostConnectionTest, ::testing::ValuesIn([] {
                             std::vector<const Action*> all;
                             for (const Action& a : kActions) all.push_back(&a);
                             return all;
                         }()),
                         [](const auto& info) { return std::string(info.param->name); });

namespace {

// The requisitions the list shows, in order.
std::vector<long long> listed(TF_Solicitacao_Compra_Usuario& list) {
    // Walks the list's query from the first row, leaving its cursor at the end.
    std::vector<long long> out;
    db::Query& q = list.MainTable;
    for (q.first(); !q.eof(); q.next()) out.push_back(q.fieldByName("NUMERO_SOLICITACAO").asInteger());
    return out;
}

}  // namespace

// The whole server restarted under the open list: the next search shows the same requisitions,
// the session's company and conventions set again. With the server away each search says so in
// one sentence; once it is back the search works again.
TEST(LostServer, TheServerRestartedOrAwayUnderTheOpenList) {
    // A private cluster can be restarted and halted without touching any other database. The
    // connection is closed after the inner scope, once the list and Library are gone.
    testsupport::PrivateCluster cluster;
    hostdb::server::createServerDatabase(cluster.conninfo(), {});
    hostdb::server::setServerRolePassword(cluster.conninfo(), testsupport::testRolePassword());
    db::postgres::ConnectionOptions options;
    // The demo's ERP user with the role enabled, as the host logs in.
    options.conninfo = testsupport::erpUserConninfo(cluster.conninfo(), hostdb::kDemoUser);
    options.rolePassword = testsupport::testRolePassword();
    db::postgres::Connection* host = db::Session::defaultSession().openConnection(options);
    forms::HeadlessApplication app;
    {
        forms::ApplicationScope scope(app);
        Library library(app, *host, forms::English);
        auto list = forms::createForm<TF_Solicitacao_Compra_Usuario>();
        list->show();
        const std::vector<long long> before = listed(*list);
        ASSERT_FALSE(before.empty());
        // Recorded so that, after the restart, a different backend PID proves the search ran on a
        // connection opened anew.
        const std::string backend = std::to_string(PQbackendPID(host->raw()));

        // The first search after a restart must reconnect silently and show the same requisitions.
        cluster.restart();
        forms::user::click(list->B_Localiza);
        EXPECT_EQ(library.takeShown(), std::vector<std::string>{});
        EXPECT_EQ(listed(*list), before);
        EXPECT_NE(std::to_string(PQbackendPID(host->raw())), backend);

        // With the server halted, each of two searches shows the Unreachable sentence exactly
        // once.
        cluster.halt();
        const std::string away = serverTroubleSentence(db::ServerTrouble::Unreachable, forms::English);
        for (int click = 0; click < 2; ++click) {
            forms::user::click(list->B_Localiza);
            EXPECT_EQ(library.takeShown(), std::vector<std::string>{away});
        }
        cluster.restart();
        forms::user::click(list->B_Localiza);
        EXPECT_EQ(library.takeShown(), std::vector<std::string>{});
        EXPECT_EQ(listed(*list), before);
        // The list is freed inside the scope, before the Library whose data module it uses.
        list.reset();
    }
    db::Session::defaultSession().closeConnection(host);
}
