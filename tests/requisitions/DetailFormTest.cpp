// The requisition detail window opened from the list over the demo database: the list's
// commands, the save and delete transactions, the close question and the view-only opening.
// The list's own save rules come later; a test installs a before-post refusal and after-insert
// defaults on the record set where it needs them.

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "errordialog/U_Erro.h"
#include "hostdb/build/DemoFacts.h"
#include "platform/db/Error.h"
#include "platform/db/Text.h"
#include "platform/forms/DataControls.h"
#include "platform/forms/HeadlessApplication.h"
#include "platform/forms/Translation.h"
#include "platform/forms/UserInput.h"
#include "requisitions/U_Solicitacao_Compra_Usuario.h"
#include "session/SessionRoutines.h"
#include "tests/requisitions/ListFixture.h"

namespace facts = hostdb::facts;
using namespace forms;

namespace {

// Name under which the detail window is shown modally. whenShown registers its answers under it,
// and modalShown looks for "modal " followed by it in the transcript.
constexpr const char* kDetalhe = "F_Detalhe_Solicitacao_Compra_Usuario";

// Prefix match on text that is already upper-case, since rfind(x, 0) == 0 means "starts with x".
// "ROLLBACK TO SP" is excluded, so savepoint rollbacks are not counted. SAVEPOINT and RELEASE
// never match any of the three prefixes.
bool isTransactionStatement(const std::string& sql) {
    return sql.rfind("BEGIN", 0) == 0 || sql.rfind("COMMIT", 0) == 0 ||
           (sql.rfind("ROLLBACK", 0) == 0 && sql.rfind("ROLLBACK TO", 0) != 0);
}

// The transaction statements the connection runs (savepoints left out), as SQLite's trace
// shows them.
int recordTransactions(unsigned, void* context, void*, void* statement) {
    // For SQLITE_TRACE_STMT, the last argument is the statement's SQL text. It is upper-cased so
    // that "begin immediate" and "BEGIN IMMEDIATE" compare alike. The callback returns 0, as
    // SQLite expects.
    const std::string sql = db::upperAscii(static_cast<const char*>(statement));
    // The context is &transactions_, passed when SetUp registers the trace.
    if (isTransactionStatement(sql)) static_cast<std::vector<std::string>*>(context)->push_back(sql);
    return 0;
}

// The same on the server: libpq's trace of the messages the connection sends, from which the
// simple queries (the driver's transaction commands) are read.
class ServerTrace {
  public:
    // open_memstream returns a stream that writes into a growing heap buffer and publishes its
    // address and length through buffer_ and size_. Because file_ is declared last, buffer_ and
    // size_ are already initialised when open_memstream fills them in.
    explicit ServerTrace(pg_conn* conn) : conn_(conn), file_(open_memstream(&buffer_, &size_)) {
        PQtrace(conn_, file_);
        // Without timestamps, each traced line starts with its direction letter, which the "F\t"
        // test in take() relies on.
        PQsetTraceFlags(conn_, PQTRACE_SUPPRESS_TIMESTAMPS);
    }
    // Tracing is detached before the stream is closed, so libpq never writes into a closed FILE.
    // The buffer is freed only after fclose, which finalises it.
    ~ServerTrace() {
        PQuntrace(conn_);
        std::fclose(file_);
        std::free(buffer_);
    }
    // Copying is deleted because a copy would untrace, close and free the same stream and buffer a
    // second time.
    ServerTrace(const ServerTrace&) = delete;
    ServerTrace& operator=(const ServerTrace&) = delete;

    // The transaction statements sent since last asked.
    std::vector<std::string> take() {
        // fflush brings buffer_ and size_ up to date, and buffer_ may have moved. Both are
        // therefore read only after the flush.
        std::fflush(file_);
        std::vector<std::string> out;
        // Only the bytes written since the previous call are parsed, starting at offset read_.
        std::istringstream lines(std::string(buffer_ + read_, size_ - read_));
        // Marking everything read means the same statement is never returned twice.
        read_ = size_;
        // This is the text that comes before the SQL of a simple-query message in a frontend line.
        const std::string query = "\tQuery\t \"";
        for (std::string line; std::getline(lines, line);) {
            const auto at = line.find(query);
            // Only frontend lines carrying a simple Query are kept. Backend replies and any other
            // message type are skipped.
            if (line.rfind("F\t", 0) != 0 || at == std::string::npos) continue;
            // The SQL starts right after the opening quote and is upper-cased like the SQLite
            // side.
            std::string sql = db::upperAscii(line.substr(at + query.size()));
            // The closing quote is dropped. For example, a line ending in Query\t "commit" yields
            // COMMIT.
            if (!sql.empty() && sql.back() == '"') sql.pop_back();
            if (isTransactionStatement(sql)) out.push_back(sql);
        }
        return out;
    }

  private:
    // This connection belongs to the session; the trace only attaches to it.
    pg_conn* conn_;
    char* buffer_ = nullptr;
    // read_ is the offset in the buffer up to which take() has already reported.
    std::size_t size_ = 0, read_ = 0;
    std::FILE* file_;
};

}  // namespace

// Each test runs once per backend, given by GetParam(). It starts with a fresh list over the demo
// database holding requisitions 1 and 2, full rights and a recorder of transaction statements.
class DetailFormTest : public reqtest::ListFixture {
  protected:
    // The demo databases are shared by all tests of the suite and released once, when the suite
    // ends.
    static void TearDownTestSuite() { demos_.reset(); }

    // The session is opened first because everything below goes through it.
    void SetUp() override {
        openSession(demo());
        // The error form is published through the global F_Erro. The application's exception hook
        // translates uncaught exceptions with it, and tests read F_Erro->sMensagemTecnica
        // afterwards.
        erro_ = createForm<TF_Erro>();
        F_Erro = erro_.get();
        app_.onException = [](std::exception_ptr e) { F_Erro->Translate(application(), e); };
        // floor drops the time of day, so today_ is a whole day number (45123.75 becomes 45123).
        // The default DATA and the seeded date ten days back are then whole days.
        today_ = std::floor(DataHoraServidor().days());
        exec("DELETE FROM NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS");
        exec("DELETE FROM NORVA_MAT.SOLICITACAO_COMPRA");
        // The two seeded requisitions, numbers 1 and 2, that the tests locate by
        // NUMERO_SOLICITACAO.
        for (int numero : {1, 2}) insert(numero);
        // Rights are written before showList because the list reads them when it is shown.
        rights(0, 0, 0);
        // Tracing starts only after the seeding above, so the recorded transactions begin here.
        if (session_->embedded)
            sqlite3_trace_v2(session_->embedded->raw(), SQLITE_TRACE_STMT, recordTransactions,
                             &transactions_);
        else
            serverTrace_ = std::make_unique<ServerTrace>(session_->server->raw());

        // The handlers are cleared after showList, so whatever the list installed while opening is
        // removed. Tests add back only what they need.
        showList();
        // The template's own behaviour, around whatever the list's handlers do: the tests
        // install the defaults and checks they need (the list's own save rules have tests of
        // their own).
        table().afterInsert = nullptr;
        table().beforePost = nullptr;
        table().beforeDelete = nullptr;
        // Failing this ASSERT ends SetUp, and the test body does not run on a list without its two
        // seeded rows.
        ASSERT_EQ(2, table().recordCount());
        // The controls the detail form will have, bound as its fields will be.
        TF_Detalhe_Solicitacao_Compra_Usuario& f = detail();
        // Every control is bound to the list's DS_MainTable, so the window edits the list's
        // current record in the same record set that table() returns.
        quantidade_ = &f.add<DBEdit>("DBEditQuantidade");
        observacao_ = &f.add<DBEdit>("DBEditObservacao");
        grid_ = &f.add<DataGrid>("DBGridAnexos", ControlKind::DataGrid);
        quantidade_->bind(&list_->DS_MainTable, "QUANTIDADE");
        observacao_->bind(&list_->DS_MainTable, "OBSERVACAO");
        grid_->bind(&list_->DS_MainTable);
        quantidade_->setBounds(8, 50, 100, 21);
        observacao_->setBounds(8, 80, 300, 21);
        grid_->setBounds(8, 110, 400, 200);
        // Tests expect this control to be active when the window opens, and again after Novo.
        f.FirstTabField = quantidade_;
    }

    // The list is released first. Tracing is then stopped before the trace objects go away, and
    // the injected failures and test tables are dropped.
    void TearDown() override {
        list_.reset();
        if (session_->embedded) sqlite3_trace_v2(session_->embedded->raw(), 0, nullptr, nullptr);
        serverTrace_.reset();
        for (const char* t : {"TESTE_FALHA_APLICA", "TESTE_FALHA_COMMIT"}) session_->dropFailure(t);
        // The child table is dropped before its parent, which its foreign key references.
        exec("DROP TABLE IF EXISTS NORVA_MAT.TESTE_FALHA_FILHO");
        exec("DROP TABLE IF EXISTS NORVA_MAT.TESTE_FALHA_PAI");
        // F_Erro is cleared before the form it points to is destroyed.
        F_Erro = nullptr;
        erro_.reset();
        closeList();
    }

    void insert(int numero) {
        // dateLiteral gives each backend its own date syntax for a date ten days before today_.
        const std::string date = session_->dateLiteral(today_ - 10);
        exec(
            "INSERT INTO NORVA_MAT.SOLICITACAO_COMPRA (ANO_SOLICITACAO, NUMERO_SOLICITACAO, CODIGO_EMPRESA, "
            "TIPO, "
            "DATA, CODIGO_MATERIAL, QUANTIDADE, CODIGO_ALMOXARIFADO, APROVADO, OBSERVACAO) VALUES (2024, " +
            std::to_string(numero) + ", 1, 1, " + date + ", " + std::to_string(facts::kMaterialPlain) +
            ", 2, " + std::to_string(facts::kWarehouseCentral) + ", 'P', 'lida')");
    }
    // Each flag is written as given into the demo user's row. For example, rights(0, 1, 0) sets
    // only NO_UPDATE, which the view-only test uses.
    void rights(int noInsert, int noUpdate, int noDelete) {
        exec("UPDATE NORVA.USUARIO SET NO_INSERT = " + std::to_string(noInsert) +
             ", NO_UPDATE = " + std::to_string(noUpdate) + ", NO_DELETE = " + std::to_string(noDelete) +
             " WHERE USUARIO = '" + hostdb::kDemoUser + "'");
    }
    // What the list's new-record defaults will fill in, installed as they will be.
    void withDefaults() {
        // Fills a complete row so B_Grava can post without typing a key. numero_ is
        // pre-incremented, so the first new record gets 101 and the next 102. Because these fields
        // change the record, closing a new one asks the save question.
        table().afterInsert = [this](db::Dataset& d) {
            d.fieldByName("ANO_SOLICITACAO").setValue(db::Variant(2024));
            d.fieldByName("NUMERO_SOLICITACAO").setValue(db::Variant(++numero_));
            d.fieldByName("CODIGO_EMPRESA").setValue(db::Variant(1));
            d.fieldByName("TIPO").setValue(db::Variant(1));
            d.fieldByName("DATA").setValue(db::Variant(db::DateTime(today_)));
            d.fieldByName("CODIGO_MATERIAL").setValue(db::Variant(facts::kMaterialPlain));
            d.fieldByName("CODIGO_ALMOXARIFADO").setValue(db::Variant(facts::kWarehouseCentral));
            d.fieldByName("QUANTIDADE").setValue(db::Variant(1));
            // APROVADO is set to 'P', like the seeded rows.
            d.fieldByName("APROVADO").setAsString("P");
        };
    }
    // The save rules' refusal of a quantity above 100: their own message, then a silent abort.
    void refusingLargeQuantities() {
        // Counts every before-post call and refuses quantities above 100. With 500, the warning is
        // shown and db::Abort ends the save. With 5 or 100, the post goes ahead.
        table().beforePost = [this](db::Dataset& d) {
            ++beforePosts_;
            if (d.fieldByName("QUANTIDADE").asFloat() > 100) {
                application().messageBox(MessageKind::Warning, "Quantidade acima do permitido!");
                // After this throw, the test on refused checks expects the window to stay open
                // with the typed values and the transaction rolled back.
                throw db::Abort();
            }
        };
    }

    // The list's record set, which the detail controls edit and the tests inspect.
    db::Query& table() { return list_->MainTable; }
    bool inTransaction() { return session_->database->inTransaction(); }
    // An ASSERT inside a void helper only returns from the helper. A failed locate marks the test
    // failed, but the caller goes on running.
    void at(int numero) { ASSERT_TRUE(table().locate("NUMERO_SOLICITACAO", db::Variant(numero))); }
    // Every row of the requisition table, every column, as stored.
    std::vector<std::string> stored() {
        // A separate query, not the list's cached record set, so changes held only in the cache do
        // not show.
        db::Query q("Data_Base");
        q.sql().add("SELECT * FROM NORVA_MAT.SOLICITACAO_COMPRA ORDER BY ID_SOLICITACAO_COMPRA");
        q.open();
        std::vector<std::string> rows;
        // Each row becomes its fields joined by "|". Rows are ordered by ID, so two snapshots are
        // equal only if no row was added, removed or changed.
        for (; !q.eof(); q.next()) {
            std::string row;
            for (int i = 0; i < q.fieldCount(); ++i) row += q.field(i).asString() + "|";
            rows.push_back(row);
        }
        return rows;
    }
    std::string storedColumn(int numero, const std::string& column) {
        db::Query q("Data_Base");
        // The column name is pasted into the SQL; the number is bound as a parameter.
        q.sql().add("SELECT " + column + " FROM NORVA_MAT.SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = :N");
        q.paramByName("N") = numero;
        q.open();
        return q.eof() ? "<none>" : q.field(0).asString();
    }
    // Registers one answer for the next modal showing of the detail window. The action runs while
    // the window is up. Tests use app_.allAnswersUsed() to confirm that the window actually
    // opened.
    void whenShown(std::function<void(TF_Detalhe_Solicitacao_Compra_Usuario&)> action) {
        app_.answerModal(
            kDetalhe, [action](Form& f) { action(static_cast<TF_Detalhe_Solicitacao_Compra_Usuario&>(f)); });
    }
    bool modalShown(const std::string& name) {
        const auto& t = app_.transcript();
        // Tests call takeTranscript() first so that only later showings count.
        return std::find(t.begin(), t.end(), "modal " + name) != t.end();
    }
    std::vector<std::string> takeTransactions() {
        // Returns the recorded statements and empties the record. std::exchange leaves
        // transactions_ empty for the next call.
        return serverTrace_ ? serverTrace_->take() : std::exchange(transactions_, {});
    }
    // How each backend's driver starts a transaction.
    std::string begin() const { return session_->embedded ? "BEGIN IMMEDIATE" : "BEGIN"; }

    // A single static instance shared by the suite. demo() picks the database for the current
    // backend.
    static inline reqtest::SharedDemos demos_{"norva-detail"};
    reqtest::DemoDatabase& demo() { return demos_.of(GetParam()); }
    FormPtr<TF_Erro> erro_;
    DBEdit* quantidade_ = nullptr;
    DBEdit* observacao_ = nullptr;
    DataGrid* grid_ = nullptr;
    double today_ = 0;
    // Starts at 100, so withDefaults numbers new records 101, 102, and so on.
    int numero_ = 100;
    // Stays 0 when something stops the save before the record is posted.
    int beforePosts_ = 0;
    // Filled only on the embedded backend; on the server, serverTrace_ is set instead.
    std::vector<std::string> transactions_;
    std::unique_ptr<ServerTrace> serverTrace_;
};

// Novo opens the window in Insert. Altera, a double click and Alt+Return each open record 2 in
// Edit. Exclui asks before deleting. An empty list disables Altera and ignores the double click.
TEST_P(DetailFormTest, TheListsCommandsOpenTheWindowOnTheirRecordAndADoubleClickOnlyWhenAlteraIsOn) {
    whenShown([&](TF_Detalhe_Solicitacao_Compra_Usuario& f) {
        EXPECT_EQ(&table(), f.MainTable);
        EXPECT_EQ(db::DatasetState::Insert, table().state());
        EXPECT_EQ(f.FirstTabField, f.activeControl());
        // No defaults are installed here, so the new record is untouched and closing asks nothing.
        user::click(f.B_Sair);  // nothing filled in: no question
    });
    ASSERT_TRUE(user::click(list_->B_Novo));
    // After the window closes, the untouched insert is gone: the set is in Browse and still has 2
    // records.
    EXPECT_EQ(db::DatasetState::Browse, table().state());
    EXPECT_EQ(2, table().recordCount());

    at(2);
    // way 0 is the button, way 1 the grid double click, way 2 the Alt+Return shortcut. Each must
    // show record 2, whose seeded quantity is 2.
    for (int way = 0; way < 3; ++way) {
        whenShown([&](TF_Detalhe_Solicitacao_Compra_Usuario& f) {
            EXPECT_EQ(db::DatasetState::Edit, table().state());
            EXPECT_EQ("2", quantidade_->text());
            user::click(f.B_Sair);
        });
        if (way == 0) user::click(list_->B_Altera);
        if (way == 1) user::doubleClick(list_->cxGridPrincipalDBTV);
        if (way == 2) user::press(*list_, {vk::Return, Alt});
        // The streamed way value labels a failure with the way that failed to open the window.
        EXPECT_TRUE(app_.allAnswersUsed()) << way;
        EXPECT_EQ(2, table().fieldByName("NUMERO_SOLICITACAO").asInteger());
    }

    // The answer is queued before the click because the question is modal.
    app_.answerMessage(ModalResult::Yes);
    ASSERT_TRUE(user::click(list_->B_Exclui));
    EXPECT_EQ("Deseja excluir registro?", app_.takeMessages().at(0).text);
    EXPECT_EQ("<none>", storedColumn(2, "NUMERO_SOLICITACAO"));
    // The delete ran in exactly one transaction, which was committed.
    EXPECT_EQ((std::vector<std::string>{begin(), "COMMIT"}), takeTransactions());
    EXPECT_FALSE(table().updatesPending());

    // An empty list: "Altera" is off, and a double click opens nothing.
    list_->ckbAguardandoAprovacao.setChecked(false);
    // With the box unchecked, Localiza queries again, and here it finds no rows.
    user::click(list_->B_Localiza);
    ASSERT_TRUE(table().isEmpty());
    ASSERT_FALSE(list_->B_Altera.enabled());
    // The transcript is cleared so the check below sees only the double click.
    app_.takeTranscript();
    user::doubleClick(list_->cxGridPrincipalDBTV);
    EXPECT_FALSE(modalShown(kDetalhe));
}

// A quantity of 500 is refused inside the save's transaction. The transaction rolls back with no
// row written, and the window keeps the typed values. A second save with 5 commits requisition
// 101.
TEST_P(DetailFormTest, ARefusedCheckWritesNoRowRollsBackAndKeepsTheWindowOpenOnTheRecordAsTyped) {
    withDefaults();
    refusingLargeQuantities();
    const auto before = stored();
    whenShown([&](TF_Detalhe_Solicitacao_Compra_Usuario& f) {
        user::type(*quantidade_, "500");
        user::type(*observacao_, "urgente");
        EXPECT_FALSE(user::click(f.B_Grava));
        EXPECT_EQ("Quantidade acima do permitido!", app_.takeMessages().at(0).text);
        EXPECT_TRUE(f.visible());
        EXPECT_EQ(db::DatasetState::Insert, table().state());
        EXPECT_EQ(500, table().fieldByName("QUANTIDADE").asFloat());
        EXPECT_EQ("urgente", table().fieldByName("OBSERVACAO").asString());
        EXPECT_EQ(before, stored());
        // The refused save opened its own transaction and rolled it back.
        EXPECT_EQ((std::vector<std::string>{begin(), "ROLLBACK"}), takeTransactions());
        EXPECT_FALSE(inTransaction());

        user::type(*quantidade_, "5");
        EXPECT_TRUE(user::click(f.B_Grava));
        // A successful Grava closes the window.
        EXPECT_FALSE(f.visible());
    });
    user::click(list_->B_Novo);
    // Only the second save's transaction is left, because the first was taken inside the window.
    EXPECT_EQ((std::vector<std::string>{begin(), "COMMIT"}), takeTransactions());
    EXPECT_EQ("urgente", storedColumn(101, "OBSERVACAO"));
    EXPECT_EQ("5", storedColumn(101, "QUANTIDADE"));
    EXPECT_EQ(before.size() + 1, stored().size());
    EXPECT_FALSE(table().updatesPending());
    EXPECT_EQ(3, table().recordCount());
}

// The questions are Portuguese whatever the language; the buttons speak the session's.
TEST_P(DetailFormTest, FilledInDefaultsMakeClosingANewRecordAskAndTheQuestionsArePortugueseInEveryLanguage) {
    LangDispatcher english;
    english.setActiveLanguage(English);
    app_.setDispatcher(&english);
    withDefaults();
    // No discards the new record, so nothing is written.
    app_.answerMessage(ModalResult::No);
    whenShown([&](TF_Detalhe_Solicitacao_Compra_Usuario& f) { user::press(f, {vk::Escape}); });
    user::click(list_->B_Novo);
    auto shown = app_.takeMessages();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ("Dados alterados. Deseja gravar o registro?", shown[0].text);
    // The captions come from the English dispatcher, while the question text stays as shown above.
    EXPECT_EQ((std::vector<std::string>{"&Yes", "&No", "Cancel"}), shown[0].buttons);
    EXPECT_EQ(2u, stored().size());
    EXPECT_EQ(2, table().recordCount());
    EXPECT_FALSE(table().updatesPending());

    app_.answerMessage(ModalResult::No);
    user::click(list_->B_Exclui);
    shown = app_.takeMessages();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ("Deseja excluir registro?", shown[0].text);
    EXPECT_EQ((std::vector<std::string>{"&Yes", "&No"}), shown[0].buttons);
    // The dispatcher is detached before english, a local variable, goes out of scope.
    app_.setDispatcher(nullptr);
}

TEST_P(DetailFormTest,
       AUserDeniedUpdateSeesOnlySairAndReadOnlyGridsClosesWithoutAQuestionAndANewRecordGivesAllBack) {
    // Denies update only. FormShow is called again so the list rereads the rights.
    rights(0, 1, 0);
    list_->FormShow(*list_);  // the list reads the rights when shown
    at(1);
    ASSERT_TRUE(list_->B_Altera.enabled());
    // The window opens view-only: no Novo, no Grava and no menu entries except Sair, with the grid
    // read-only.
    whenShown([&](TF_Detalhe_Solicitacao_Compra_Usuario& f) {
        EXPECT_FALSE(f.B_Novo.enabled());
        EXPECT_FALSE(f.B_Grava.enabled());
        EXPECT_TRUE(f.B_Sair.enabled());
        for (MenuItem* item : {&f.Novo1, &f.Grava1, &f.Adiciona1, &f.Modifica1, &f.Exclui1})
            EXPECT_FALSE(item->enabled()) << item->name();
        EXPECT_TRUE(f.Sair1.enabled());
        EXPECT_TRUE(grid_->readOnly());
        user::type(*observacao_, "mudada");
        user::click(f.B_Sair);
    });
    user::click(list_->B_Altera);
    // Leaving after typing asks nothing, and the typed text reaches neither the database nor the
    // cache.
    EXPECT_TRUE(app_.messages().empty());
    EXPECT_EQ("lida", storedColumn(1, "OBSERVACAO"));
    EXPECT_EQ("lida", table().fieldByName("OBSERVACAO").asString());
    EXPECT_TRUE(takeTransactions().empty());

    // Rights are restored, but the list is not shown again. The second window is opened with Novo,
    // and everything comes back enabled.
    rights(0, 0, 0);
    whenShown([&](TF_Detalhe_Solicitacao_Compra_Usuario& f) {
        for (Control* c : std::initializer_list<Control*>{&f.B_Novo, &f.B_Grava, &f.B_Sair})
            EXPECT_TRUE(c->enabled()) << c->name();
        // The grid's items click the buttons of the page "Anexos": enabled while it shows.
        user::showPage(f.Anexos);
        for (MenuItem* item : {&f.Novo1, &f.Grava1, &f.Adiciona1, &f.Modifica1, &f.Exclui1, &f.Sair1})
            EXPECT_TRUE(item->enabled()) << item->name();
        EXPECT_FALSE(grid_->readOnly());
        user::click(f.B_Sair);
    });
    user::click(list_->B_Novo);
}

// Insert triggers Novo1, which saves record 101 and starts 102 with fresh defaults and an empty
// observation. Closing then asks, and No discards 102.
TEST_P(DetailFormTest, NovoInTheWindowSavesTheRecordAndShowsAnEmptyNewOne) {
    withDefaults();
    whenShown([&](TF_Detalhe_Solicitacao_Compra_Usuario& f) {
        user::type(*quantidade_, "3");
        user::type(*observacao_, "primeira");
        EXPECT_TRUE(user::press(f, {vk::Insert}));  // Novo1
        EXPECT_EQ("primeira", storedColumn(101, "OBSERVACAO"));
        EXPECT_EQ(db::DatasetState::Insert, table().state());
        EXPECT_EQ(102, table().fieldByName("NUMERO_SOLICITACAO").asInteger());
        EXPECT_TRUE(table().fieldByName("OBSERVACAO").isNull());
        EXPECT_EQ("", observacao_->text());
        // Focus back on FirstTabField shows that the window's show handling ran again for the new
        // record.
        EXPECT_EQ(f.FirstTabField, f.activeControl());  // the show handler ran again
        app_.answerMessage(ModalResult::No);            // the defaults of the second one
        user::click(f.B_Sair);
    });
    user::click(list_->B_Novo);
    EXPECT_EQ(3u, stored().size());
    EXPECT_EQ("<none>", storedColumn(102, "NUMERO_SOLICITACAO"));
    // 3 is the two seeded rows plus 101.
    EXPECT_EQ(3, table().recordCount());
}

// The change to record 2 is only posted to the cache. Declining the delete of record 1 leaves that
// change pending and unapplied, with no transaction.
TEST_P(DetailFormTest, DecliningTheDeleteLeavesTheRecordAndTheCacheUntouched) {
    at(2);
    table().edit();
    table().fieldByName("OBSERVACAO").setAsString("pendente");
    // post writes to the cache only here. The stored value stays "lida", as checked below.
    table().post();
    at(1);
    app_.answerMessage(ModalResult::No);
    user::click(list_->B_Exclui);
    EXPECT_EQ(1u, app_.takeMessages().size());
    EXPECT_EQ(2, table().recordCount());
    EXPECT_EQ(1, table().fieldByName("NUMERO_SOLICITACAO").asInteger());
    EXPECT_TRUE(table().updatesPending());
    at(2);
    EXPECT_EQ("pendente", table().fieldByName("OBSERVACAO").asString());
    EXPECT_TRUE(takeTransactions().empty());
    EXPECT_EQ("lida", storedColumn(2, "OBSERVACAO"));
    // The pending cached change is discarded at the end of the test.
    table().cancelUpdates();
}

// An exit check on the quantity edit rejects values above 50. Typing 60 passes before-post's limit
// of 100, but the exit check stops Grava before any transaction. The error dialog shows,
// before-post is never called, and focus stays on the edit. With 6, the save succeeds.
TEST_P(DetailFormTest, AFailingExitCheckStopsTheSaveBeforeAnyTransactionAndTheFocusReturnsToTheEdit) {
    refusingLargeQuantities();
    int checks = 0;
    quantidade_->onExit = [&](Control&) {
        ++checks;
        if (table().fieldByName("QUANTIDADE").asFloat() > 50)
            throw db::Error(db::ErrorKind::Usage, "Quantidade inválida");
    };
    at(1);
    // The error dialog, when shown modally, is answered with Ok.
    app_.answerModal("F_Erro", ModalResult::Ok);
    whenShown([&](TF_Detalhe_Solicitacao_Compra_Usuario& f) {
        user::type(*quantidade_, "60");
        EXPECT_FALSE(user::click(f.B_Grava));
        EXPECT_EQ(1, checks);
        EXPECT_TRUE(modalShown("F_Erro"));
        // The technical text of the dialog carries the message thrown by the exit check.
        EXPECT_NE(std::string::npos, F_Erro->sMensagemTecnica.find("Quantidade inválida"));
        EXPECT_TRUE(takeTransactions().empty());
        EXPECT_EQ(0, beforePosts_);
        EXPECT_EQ(quantidade_, f.activeControl());
        EXPECT_TRUE(f.visible());
        EXPECT_EQ(db::DatasetState::Edit, table().state());
        EXPECT_EQ(60, table().fieldByName("QUANTIDADE").asFloat());

        user::type(*quantidade_, "6");
        EXPECT_TRUE(user::click(f.B_Grava));
        // The check ran once per Grava: once for 60 and once for 6.
        EXPECT_EQ(2, checks);
    });
    user::click(list_->B_Altera);
    EXPECT_EQ("6", storedColumn(1, "QUANTIDADE"));
}

// The caller starts a transaction and updates record 2 itself. The window's save reuses that
// transaction: a commit keeps the caller's MARCA, and a refusal rolls it back with the caller's
// change.
TEST_P(DetailFormTest, ATransactionTheCallerOpenedIsTheOneCommittedOrRolledBack) {
    refusingLargeQuantities();
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "saved");
        // This is the only BEGIN expected: the save does not open a second one.
        session_->database->startTransaction();
        db::Query caller("Data_Base");
        caller.sql().add(
            "UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET MARCA = 'do chamador' WHERE NUMERO_SOLICITACAO = 2");
        caller.execSQL();
        at(1);
        whenShown([&](TF_Detalhe_Solicitacao_Compra_Usuario& f) {
            user::type(*quantidade_, refused ? "700" : "7");
            user::click(f.B_Grava);
            if (refused) {
                // Sair after the refusal asks the save question, and No discards the 700.
                app_.answerMessage(ModalResult::No);
                user::click(f.B_Sair);
            }
        });
        user::click(list_->B_Altera);
        EXPECT_FALSE(inTransaction());
        EXPECT_EQ((std::vector<std::string>{begin(), refused ? "ROLLBACK" : "COMMIT"}), takeTransactions());
        EXPECT_EQ(refused ? "" : "do chamador", storedColumn(2, "MARCA"));
        // Quantity is 7 in both passes. The refused pass's 700 is discarded, so the 7 saved by the
        // first pass remains.
        EXPECT_EQ("7", storedColumn(1, "QUANTIDADE"));
        // MARCA is cleared so the next pass starts without the caller's mark.
        exec("UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET MARCA = NULL");
        app_.takeMessages();
    }
}

// A database error raised where the change is written, or where it is committed (a deferred
// foreign key that the commit checks), for a change and for a delete.
TEST_P(DetailFormTest, ADatabaseErrorAtTheApplyOrTheCommitStepLeavesTheDatabaseAsItWasAndTheRecordEditable) {
    const bool embedded = GetParam() == reqtest::Backend::Embedded;
    // The parent table stays empty, so any child row fails its deferred foreign key at commit.
    exec("CREATE TABLE NORVA_MAT.TESTE_FALHA_PAI (ID INTEGER PRIMARY KEY)");
    // SQLite names the parent of a foreign key in the child's own schema.
    exec(std::string("CREATE TABLE NORVA_MAT.TESTE_FALHA_FILHO (ID INTEGER REFERENCES ") +
         (embedded ? "" : "NORVA_MAT.") + "TESTE_FALHA_PAI (ID) DEFERRABLE INITIALLY DEFERRED)");
    // On the server the injected trigger runs with the ERP user's rights.
    if (!embedded)
        exec("GRANT SELECT, INSERT ON NORVA_MAT.TESTE_FALHA_PAI, NORVA_MAT.TESTE_FALHA_FILHO TO norva_user");
    // One failure scenario: the operation, whether it fails when the change is written or at
    // commit, and the text expected in the dialog.
    struct Case {
        const char* operation;  // "INSERT", "UPDATE", "DELETE"
        bool atCommit;
        const char* raw;  // in the technical text of the error dialog
    };
    const Case cases[] = {
        {"INSERT", false, "falha injetada"}, {"INSERT", true, "FOREIGN KEY"},
        {"UPDATE", false, "falha injetada"}, {"UPDATE", true, "FOREIGN KEY"},
        {"DELETE", false, "falha injetada"}, {"DELETE", true, "FOREIGN KEY"},
    };
    // The server words a foreign key refused at the commit its own way.
    const auto rawText = [&](const Case& c) -> std::string {
        // At commit the server reports its own wording. Everywhere else, the case's own text is
        // expected.
        return embedded || !c.atCommit ? c.raw : "violates foreign key constraint";
    };
    withDefaults();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + (c.atCommit ? " at commit" : " at apply"));
        const std::string op = c.operation;
        // At commit, a trigger adds child row -1 with no parent. The deferred key lets the
        // statement pass, and the COMMIT fails. SQLite gets a trigger with an inline body; the
        // server gets a plpgsql function and a row trigger.
        if (c.atCommit && embedded)
            exec("CREATE TRIGGER NORVA_MAT.TESTE_FALHA_COMMIT AFTER " + op +
                 " ON SOLICITACAO_COMPRA BEGIN INSERT INTO TESTE_FALHA_FILHO VALUES (-1); END");
        else if (c.atCommit) {
            exec(
                "CREATE FUNCTION norva_mat.teste_falha_commit() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
                "INSERT INTO norva_mat.teste_falha_filho VALUES (-1); RETURN NULL; END$$");
            exec(
                "CREATE TRIGGER teste_falha_commit AFTER " + op +
                " ON norva_mat.solicitacao_compra FOR EACH ROW EXECUTE FUNCTION norva_mat.teste_falha_commit()");
        } else
            session_->failOn("TESTE_FALHA_APLICA", op, "SOLICITACAO_COMPRA", "falha injetada");
        const auto before = stored();
        const int rows = table().recordCount();
        at(1);
        app_.answerModal("F_Erro", ModalResult::Ok);
        // Removes whichever failure this case installed, by the same names TearDown drops.
        auto dropTrigger = [&] {
            session_->dropFailure(c.atCommit ? "TESTE_FALHA_COMMIT" : "TESTE_FALHA_APLICA");
        };

        // The delete fails and leaves record 1 in the list and nothing pending. After the fault is
        // removed, an edit of the same record still saves.
        if (op == "DELETE") {
            app_.answerMessage(ModalResult::Yes);
            EXPECT_FALSE(user::click(list_->B_Exclui));
            EXPECT_EQ(rows, table().recordCount());
            EXPECT_FALSE(table().updatesPending());
            EXPECT_EQ(1, table().fieldByName("NUMERO_SOLICITACAO").asInteger());
            whenShown([&](TF_Detalhe_Solicitacao_Compra_Usuario& f) {
                user::type(*observacao_, "ainda editável");
                EXPECT_TRUE(user::click(f.B_Grava));
            });
            dropTrigger();
            user::click(list_->B_Altera);
        } else {
            whenShown([&](TF_Detalhe_Solicitacao_Compra_Usuario& f) {
                user::type(*quantidade_, "9");
                user::type(*observacao_, "digitada");
                EXPECT_FALSE(user::click(f.B_Grava));
                EXPECT_EQ(before, stored());
                EXPECT_FALSE(inTransaction());
                EXPECT_TRUE(f.visible());
                EXPECT_EQ(db::DatasetState::Edit, table().state());
                EXPECT_EQ(9, table().fieldByName("QUANTIDADE").asFloat());
                EXPECT_EQ("digitada", table().fieldByName("OBSERVACAO").asString());
                dropTrigger();
                EXPECT_TRUE(user::click(f.B_Grava));  // the same record, saved once the fault is gone
            });
            // INSERT cases open a new record with the defaults; UPDATE cases open record 1.
            user::click(op == "INSERT" ? list_->B_Novo : list_->B_Altera);
        }
        EXPECT_TRUE(modalShown("F_Erro"));
        // Streaming sMensagemTecnica prints the actual text when the search fails.
        EXPECT_NE(std::string::npos, F_Erro->sMensagemTecnica.find(rawText(c))) << F_Erro->sMensagemTecnica;
        EXPECT_FALSE(inTransaction());
        const auto transactions = takeTransactions();
        // The failed attempt, rolled back, then the one that went through. A COMMIT the server
        // refuses has ended the transaction there, rolled back; SQLite's stays open for the ROLLBACK.
        std::vector<std::string> expected = {begin(), "ROLLBACK", begin(), "COMMIT"};
        // SQLite after a refused COMMIT gives BEGIN, COMMIT, ROLLBACK, BEGIN, COMMIT. On the
        // server the refused COMMIT takes the ROLLBACK's place: BEGIN, COMMIT, BEGIN, COMMIT.
        if (c.atCommit && embedded) expected.insert(expected.begin() + 1, "COMMIT");
        if (c.atCommit && !embedded) expected[1] = "COMMIT";
        EXPECT_EQ(expected, transactions);
        const auto after = stored();
        // Only a successful insert adds a row; the failed delete leaves the count unchanged.
        EXPECT_EQ(op == "INSERT" ? before.size() + 1 : before.size(), after.size());
        if (op != "INSERT") {
            EXPECT_EQ(op == "DELETE" ? "ainda editável" : "digitada", storedColumn(1, "OBSERVACAO"));
        }
        // The child table is emptied, and the transcript and messages are cleared, so the next
        // case sees only its own.
        exec("DELETE FROM NORVA_MAT.TESTE_FALHA_FILHO");
        app_.takeTranscript();
        app_.takeMessages();
    }
}

// Every test runs once for each backend from bothBackends(), named by backendTestName.
INSTANTIATE_TEST_SUITE_P(Backends, DetailFormTest, reqtest::bothBackends(), reqtest::backendTestName);
