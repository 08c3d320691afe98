/*
 * Drives Library the way a host does. It constructs the library, attaches it to the host's
 * connection with DBSync, opens the purchase-requisition screens, creates a filled requisition and
 * releases everything with LibExit. The fixture writes session rows prefixed "*BDE*" into
 * NORVA.NORVA_SESSION for DBSync to read and consume. Calls go through library->guarded, and their
 * failures are read from lastError. The headless application's transcript, queued modal answers
 * and messages show which windows opened and what was said. Global form pointers such as
 * F_Solicitacao_Compra_Usuario show which forms exist.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "../session/SessionTestSupport.h"
#include "../session/UnreadableFile.h"
#include "platform/db/Error.h"
#include "platform/forms/HeadlessApplication.h"
#include "plugin/Library.h"
#include "requisitions/U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "requisitions/U_Solicitacao_Compra_Usuario.h"
#include "session/U_Datamodule_Library.h"

using sessiontest::ErpDatabaseTest;

// The library as the host drives it, on a database whose session rows the test writes.
class PluginTest : public ErpDatabaseTest {
  protected:
    void SetUp() override {
        attachDataBase = false;  // the library's data module owns the alias
        ErpDatabaseTest::SetUp();
        // The library is built only once the database exists; its construction already makes the
        // single-instance forms checked below.
        library = std::make_unique<Library>();
    }
    void TearDown() override {
        // The library goes first, so its forms and data module are destroyed while the database
        // still exists.
        library.reset();
        ErpDatabaseTest::TearDown();
    }

    // Stores the name with the "*BDE*" prefix, the order in N_VALUE and the value in C_VALUE.
    void sessionRow(const std::string& name, int order, const std::string& value) {
        exec("INSERT INTO NORVA.NORVA_SESSION (NAME, N_VALUE, C_VALUE) VALUES ('*BDE*" + name + "', " +
             std::to_string(order) + ", '" + value + "')");
    }
    // Counts the rows through the host's own raw connection, independent of the library's state.
    int bdeRowsLeft() {
        db::sqlite::RawStatement st(host_->raw(),
                                    "SELECT COUNT(*) FROM NORVA.NORVA_SESSION WHERE NAME LIKE '*BDE*%'");
        st.step();
        return sqlite3_column_int(st.get(), 0);
    }
    void sync() {
        // Passes the host's connection handle; a failure lands in lastError instead of ending the
        // test.
        library->guarded([&] { library->DBSync(host_); });
    }
    forms::HeadlessApplication& app() {
        // A reference dynamic_cast throws std::bad_cast if the application is not the headless
        // one.
        return dynamic_cast<forms::HeadlessApplication&>(library->application());
    }
    bool sawInTranscript(const std::string& line) {
        const auto& t = app().transcript();
        return std::find(t.begin(), t.end(), line) != t.end();
    }

    std::unique_ptr<Library> library;
};

TEST_F(PluginTest, LanguageComesFromTheSessionRowsWhichAreConsumed) {
    // Pairs of LANGUAGE value and resulting language: "3" gives 3, no row gives 1, "abc" gives 1
    // and "2" gives 2. Rows are written anew each round because each sync consumes them, and the
    // empty case shows a missing row resets an earlier 3 to 1.
    for (auto [value, expected] : {std::pair{"3", 3}, {"", 1}, {"abc", 1}, {"2", 2}}) {
        sessionRow("USER NAME", 1, "ana");
        // An empty value writes no LANGUAGE row at all.
        if (*value) sessionRow("LANGUAGE", 2, value);
        sync();
        EXPECT_EQ(library->lastError, "");
        EXPECT_EQ(DataModule_Library->siLangDispatcher_Main.activeLanguage(), expected) << value;
        EXPECT_EQ(bdeRowsLeft(), 0);
        EXPECT_EQ(DataModule_Library->Database1.params().value("USER NAME"), "ana");
        EXPECT_TRUE(DataModule_Library->Database1.handleAttached());
        EXPECT_EQ(library->state(), Library::State::Attached);
    }
}

TEST_F(PluginTest, AForeignHandleIsRefusedAndReported) {
    int notAHandle = 0;
    // The address of a local int is not a connection of this host, so DBSync must refuse it
    // without attaching anything.
    library->guarded([&] { library->DBSync(&notAHandle); });
    EXPECT_NE(library->lastError.find("does not belong"), std::string::npos);
    EXPECT_FALSE(DataModule_Library->Database1.handleAttached());
}

TEST_F(PluginTest, ModalScreenOpensOnlyWhenTheClocksAgreeWithinThreeHours) {
    sync();
    struct Case {
        double shiftSeconds;
        bool opens;
    };
    // 2 h 59 min in either direction still opens the modal list; 3 h 1 min in either direction
    // gives a warning instead.
    for (const Case& c : {Case{2 * 3600 + 59 * 60, true}, Case{3 * 3600 + 60, false},
                          Case{-(3 * 3600 + 60), false}, Case{-(2 * 3600 + 59 * 60), true}}) {
        hostdb::setServerClockShift(dir_.string(), c.shiftSeconds);
        // Both queues are emptied so that only this call's output is checked.
        app().takeTranscript();
        app().takeMessages();
        // The modal answer is queued only when the list should open, so the headless modal returns
        // at once.
        if (c.opens) app().answerModal("F_Solicitacao_Compra_Usuario", forms::ModalResult::Cancel);
        library->guarded([&] { library->ex_solicitacao_compra_usuario(true); });
        EXPECT_EQ(library->lastError, "");
        EXPECT_EQ(sawInTranscript("modal F_Solicitacao_Compra_Usuario"), c.opens) << c.shiftSeconds;
        auto messages = app().takeMessages();
        if (c.opens) {
            EXPECT_TRUE(messages.empty());
        } else {
            ASSERT_EQ(messages.size(), 1u) << c.shiftSeconds;
            EXPECT_EQ(messages[0].text, "Data/hora do servidor é muito diferente do computador local.");
            EXPECT_EQ(messages[0].kind, forms::MessageKind::Warning);
        }
        // In both outcomes, success and warning, the global pointer is left null.
        EXPECT_EQ(F_Solicitacao_Compra_Usuario, nullptr);  // a modal list is destroyed in both outcomes
    }
}

TEST_F(PluginTest, ExactlyThreeHoursApartTheClocksStillAgree) {
    const db::DateTime local = db::DateTime::fromParts(2026, 3, 10, 12, 0, 0);
    // DateTime differences are in days, so one second is 1/86400 and 0.125 is exactly three hours.
    // The limit is inclusive: ±0.125 agrees, and one second more does not.
    const double second = 1.0 / 86400;
    struct Case {
        double serverMinusLocal;
        bool agree;
    };
    for (const Case& c : {Case{0.125, true}, Case{-0.125, true}, Case{0.125 + second, false},
                          Case{-0.125 - second, false}, Case{0, true}})
        EXPECT_EQ(Library::clocksAgree(local + c.serverMinusLocal, local), c.agree) << c.serverMinusLocal;
}

// The modal list goes when the call returns, also when its opening fails: so does its reference.
TEST_F(PluginTest, AModalListWhoseOpeningFailsLeavesNoReferenceBehind) {
    sync();
    // Without the view the list cannot open its data, so its opening fails after the modal call
    // starts.
    exec("DROP VIEW NORVA_MAT.V_SOLICITACAO_COMPRA_USUARIO");
    app().answerModal("F_Solicitacao_Compra_Usuario", forms::ModalResult::Cancel);
    // F_Erro is answered too, so the failing call does not block the headless run.
    app().answerModal("F_Erro", forms::ModalResult::Ok);
    library->guarded([&] { library->ex_solicitacao_compra_usuario(true); });
    EXPECT_NE(library->lastError.find("V_SOLICITACAO_COMPRA_USUARIO"), std::string::npos)
        << library->lastError;
    EXPECT_TRUE(sawInTranscript("modal F_Solicitacao_Compra_Usuario"));
    EXPECT_EQ(F_Solicitacao_Compra_Usuario, nullptr);
}

// Without the server's time the call ends: the list made for it stays, neither shown nor destroyed.
TEST_F(PluginTest, AFailureReadingTheServerTimeKeepsTheListUnshown) {
    sync();
    // The connection is lost: opening it again needs the role password, which is not set.
    unsetenv("NORVA_ROLE_PASSWORD");
    db::Database& database = DataModule_Library->Database1;
    database.detachHandle();
    db::ParamList params;
    // The database is left with only a server name and user, so the next call has to connect on
    // its own.
    params.set("SERVER NAME", dir_.string());
    params.set("USER NAME", hostdb::kDemoUser);
    database.setParams(params);
    app().takeTranscript();
    // Modal and modeless calls end alike: the list form exists, but is neither visible nor
    // destroyed.
    for (bool modal : {true, false}) {
        library->guarded([&] { library->ex_solicitacao_compra_usuario(modal); });
        EXPECT_NE(library->lastError.find("role password"), std::string::npos) << library->lastError;
        ASSERT_NE(F_Solicitacao_Compra_Usuario, nullptr);
        EXPECT_FALSE(F_Solicitacao_Compra_Usuario->visible());
        EXPECT_EQ(F_Solicitacao_Compra_Usuario->name(), "F_Solicitacao_Compra_Usuario");  // still alive
    }
    // No transcript line names the form, so it was neither shown nor run modally.
    for (const std::string& line : app().transcript())
        EXPECT_EQ(line.find("F_Solicitacao_Compra_Usuario"), std::string::npos) << line;
}

TEST_F(PluginTest, ASessionSyncFailureKeepsTheHandleTheParametersAndTheLanguage) {
    sessionRow("USER NAME", 1, "ana");
    sessionRow("LANGUAGE", 2, "3");
    sync();
    ASSERT_EQ(DataModule_Library->siLangDispatcher_Main.activeLanguage(), 3);
    // With the session view gone, the second DBSync fails. The error names the table in lower
    // case.
    exec("DROP VIEW NORVA.NORVA_SESSION");
    library->guarded([&] { library->DBSync(host_); });
    EXPECT_NE(library->lastError.find("norva.norva_session"), std::string::npos) << library->lastError;
    // After the failure, the handle, the parameters read earlier and language 3 are all as the
    // first sync left them.
    EXPECT_TRUE(DataModule_Library->Database1.handleAttached());
    EXPECT_EQ(DataModule_Library->Database1.params().value("USER NAME"), "ana");
    EXPECT_EQ(DataModule_Library->Database1.params().value("LANGUAGE"), "3");
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main.activeLanguage(), 3);
    EXPECT_EQ(library->state(), Library::State::Attached);
}

// Start-up runs inside the host's dlopen: a translation file the library may not read must not
// end the host; the built-in texts stay.
TEST_F(PluginTest, AnUnreadableTranslationFileDoesNotStopTheStartUp) {
    // The fixture's library is dropped first, so that the next construction runs against the
    // unreadable file.
    library.reset();
    // A socket placed at the translation file's path makes the file exist but not readable as a
    // file.
    sessiontest::UnreadableFile file(TDataModule_Library::translationFilePath(),
                                     sessiontest::UnreadableFile::Kind::Socket);
    ASSERT_TRUE(file.ready());
    EXPECT_NO_THROW(library = std::make_unique<Library>());
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->lastError, "");
    ASSERT_NE(DataModule_Library, nullptr);
    // The localizer stays off, so the built-in texts are used.
    EXPECT_FALSE(DataModule_Library->cxLocalizer.active());
    EXPECT_NE(F_Erro, nullptr);
    sync();
    EXPECT_EQ(library->lastError, "");
}

TEST_F(PluginTest, ModelessScreenIgnoresTheClock) {
    sync();
    // A five-hour shift is well past the three-hour limit, yet the modeless call shows the list
    // with no warning.
    hostdb::setServerClockShift(dir_.string(), 5 * 3600);
    library->guarded([&] { library->ex_solicitacao_compra_usuario(false); });
    EXPECT_EQ(library->lastError, "");
    EXPECT_TRUE(sawInTranscript("show F_Solicitacao_Compra_Usuario"));
    ASSERT_NE(F_Solicitacao_Compra_Usuario, nullptr);
    EXPECT_TRUE(app().takeMessages().empty());
}

TEST_F(PluginTest, SecondDBSyncKeepsTheHandleAndReadsTheNewRows) {
    sessionRow("LANGUAGE", 1, "3");
    sync();
    ASSERT_EQ(DataModule_Library->siLangDispatcher_Main.activeLanguage(), 3);
    // A sync without a LANGUAGE row returns the language to 1 while keeping the attached handle.
    sync();  // no rows this time
    EXPECT_EQ(library->lastError, "");
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main.activeLanguage(), 1);
    EXPECT_TRUE(DataModule_Library->Database1.handleAttached());
}

TEST_F(PluginTest, LibExitReleasesTheSingleInstancesAndKeepsTheHostConnection) {
    sync();
    library->guarded([&] { library->LibExit(); });
    EXPECT_EQ(library->lastError, "");
    EXPECT_EQ(DataModule_Library, nullptr);
    // After LibExit the data module pointer is null and the state is Released.
    EXPECT_EQ(library->state(), Library::State::Released);
    exec("SELECT 1");  // the host's connection is still open
    // Once released, the library refuses a new DBSync and reports an error.
    library->guarded([&] { library->DBSync(host_); });
    EXPECT_NE(library->lastError, "");
}

TEST_F(PluginTest, ALanguageOutsideOneToThreeIsKeptWithoutChangingTexts) {
    sessionRow("LANGUAGE", 1, "7");
    sync();
    EXPECT_EQ(library->lastError, "");
    // 7 is stored as the active language, and the button texts stay "&Sim".
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main.activeLanguage(), 7);
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main.buttonWord(forms::ModalResult::Yes), "&Sim");
}

TEST_F(PluginTest, StartUpMakesTheSingleInstancesAndLibExitReleasesAllButTheMultiSelectDialog) {
    // Constructing the library alone creates these forms, before any sync.
    EXPECT_NE(F_PesquisaGlobal, nullptr);
    EXPECT_NE(F_PesquisaGlobal2, nullptr);
    EXPECT_NE(F_PesquisaGlobal5, nullptr);
    EXPECT_NE(F_PesquisaGlobal5Report, nullptr);
    EXPECT_NE(F_Erro, nullptr);
    sync();
    library->guarded([&] { library->LibExit(); });
    EXPECT_EQ(F_PesquisaGlobal, nullptr);
    EXPECT_EQ(F_PesquisaGlobal2, nullptr);
    EXPECT_EQ(F_PesquisaGlobal5, nullptr);
    EXPECT_EQ(F_Erro, nullptr);
    // This dialog outlives LibExit and goes only when the library object is destroyed.
    EXPECT_NE(F_PesquisaGlobal5Report, nullptr);  // goes with the application object
    library.reset();
    EXPECT_EQ(F_PesquisaGlobal5Report, nullptr);
}

// ---- the entry that starts a filled requisition ----

// Numbers the record cannot hold are refused before any window is made; the last error says which
// and why.
TEST_F(PluginTest, ANewRequisitionRefusesNumbersItCannotStore) {
    sync();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Codes must be whole numbers from 1 to 9999999999. 1e10 is one above that and is printed as
    // "10000000000", not in exponent form.
    const std::string code = " must be a whole number from 1 to 9999999999, not ";
    // The quantity must be above 0 and at most 99999999999.9999, so 0, -2, -infinity and 1e11 are
    // refused.
    const std::string quantity =
        "the quantity must be a number greater than 0 and up to 99999999999.9999, not ";
    struct Case {
        double material, quantidade, objeto, solicitante;
        std::string says;
    };
    // Each case spoils exactly one argument, and the message names that argument and echoes its
    // value as given.
    const Case cases[] = {
        {nan, 1, 110, 1, "the material code" + code + "NaN"},
        {inf, 1, 110, 1, "the material code" + code + "infinity"},
        {0, 1, 110, 1, "the material code" + code + "0"},
        {9001.5, 1, 110, 1, "the material code" + code + "9001.5"},
        {1e10, 1, 110, 1, "the material code" + code + "10000000000"},
        {9001, 0, 110, 1, quantity + "0"},
        {9001, -2, 110, 1, quantity + "-2"},
        {9001, -inf, 110, 1, quantity + "-infinity"},
        {9001, 1e11, 110, 1, quantity + "100000000000"},
        {9001, 1, -110, 1, "the cost object code" + code + "-110"},
        {9001, 1, 110, nan, "the requester code" + code + "NaN"},
    };
    for (const Case& c : cases) {
        // F_Erro is answered in case it is shown; clearAnswers afterwards keeps an unused answer
        // from leaking into the next case.
        app().answerModal("F_Erro", forms::ModalResult::Ok);
        int result = -1;
        library->guarded(
            [&] { result = library->criaSolicitacao(c.material, c.quantidade, c.objeto, c.solicitante); });
        EXPECT_EQ(library->lastError, "norva_cria_solicitacao: " + c.says);
        // Refused input leaves `result` unassigned, so it keeps -1.
        EXPECT_EQ(result, -1) << c.says;
        app().clearAnswers();
    }
    // No list form was made and no detail window opened for any refused call.
    EXPECT_EQ(F_Solicitacao_Compra_Usuario, nullptr);
    EXPECT_FALSE(sawInTranscript("modal F_Detalhe_Solicitacao_Compra_Usuario"));
}

// Without a list on the screen one is made and kept hidden; an open one is used; the window open
// already is not opened twice.
TEST_F(PluginTest, ANewRequisitionOpensInTheOpenListOrInAHiddenOne) {
    sync();
    // Records which list form was current while the detail window was modal, so that hidden and
    // open lists can be told apart.
    TF_Solicitacao_Compra_Usuario* shownIn = nullptr;
    auto answer = [&] {
        // The callback runs while the detail window is modal. The list's record is then in Insert
        // state, filled with the four arguments, e.g. quantity 0.25.
        app().answerModal("F_Detalhe_Solicitacao_Compra_Usuario", [&](forms::Form& f) {
            shownIn = F_Solicitacao_Compra_Usuario;
            EXPECT_EQ(&f, &F_Solicitacao_Compra_Usuario->Detalhe());
            db::Query& record = F_Solicitacao_Compra_Usuario->MainTable;
            EXPECT_EQ(record.state(), db::DatasetState::Insert);
            EXPECT_EQ(record.fieldByName("CODIGO_MATERIAL").asInteger(), 9001);
            EXPECT_DOUBLE_EQ(record.fieldByName("QUANTIDADE").asFloat(), 0.25);
            EXPECT_EQ(record.fieldByName("CODIGO_OBJETO_CUSTO_ORCAMENTO").asInteger(), 110);
            EXPECT_EQ(record.fieldByName("CODIGO_FUNCIONARIO").asInteger(), 7);
            // Called directly, not through guarded, so the db::Error for a second requisition
            // while one is open reaches EXPECT_THROW.
            EXPECT_THROW(library->criaSolicitacao(9001, 1, 110, 1), db::Error);
            // The answer is queued before close because closing the unsaved record asks first.
            app().answerMessage(forms::ModalResult::No);  // discard it
            f.close();
        });
    };
    auto create = [&] {
        answer();
        int result = -1;
        library->guarded([&] { result = library->criaSolicitacao(9001, 0.25, 110, 7); });
        EXPECT_EQ(library->lastError, "");
        // A requisition that was opened and discarded still returns 0.
        EXPECT_EQ(result, 0);
        app().clearAnswers();
    };
    create();
    ASSERT_NE(shownIn, nullptr);
    // With no list on screen, one is made for the requisition and never shown.
    EXPECT_FALSE(shownIn->visible());
    EXPECT_FALSE(sawInTranscript("show F_Solicitacao_Compra_Usuario"));
    EXPECT_TRUE(sawInTranscript("modal F_Detalhe_Solicitacao_Compra_Usuario"));
    TF_Solicitacao_Compra_Usuario* hidden = shownIn;
    // The second requisition reuses the same hidden list instead of making another.
    create();
    EXPECT_EQ(shownIn, hidden);

    // The modeless entry shows a different list form, and the next requisition opens in it while
    // it stays visible.
    library->guarded([&] { library->ex_solicitacao_compra_usuario(false); });
    TF_Solicitacao_Compra_Usuario* open = F_Solicitacao_Compra_Usuario;
    ASSERT_NE(open, hidden);
    create();
    EXPECT_EQ(shownIn, open);
    EXPECT_TRUE(open->visible());
}
