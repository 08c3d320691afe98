// The page "Anexos" of the detail window over the demo database, through the headless
// application: adding (the requisition is saved first), the grid's immediate writes, deleting,
// opening from the temporary folder, and files of every size and name.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hostdb/HostDb.h"
#include "hostdb/build/DemoFacts.h"
#include "platform/db/Error.h"
#include "platform/db/sqlite/SequenceStore.h"
#include "platform/forms/HeadlessApplication.h"
#include "platform/forms/UserInput.h"
#include "requisitions/CopiaAnexo.h"
#include "requisitions/U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "requisitions/U_Solicitacao_Compra_Usuario.h"
#include "session/SessionRoutines.h"
#include "tests/requisitions/ListFixture.h"

namespace facts = hostdb::facts;
namespace fs = std::filesystem;
using Detail = TF_Detalhe_Solicitacao_Compra_Usuario;
using forms::ModalResult;

namespace {

// The confirmation text the delete asks, compared below behind the "confirmation: " prefix that
// the headless application puts on every recorded message.
constexpr const char* kDesejaExcluir = "Deseja excluir o arquivo?";

// Reads a whole file, for comparison with what went in. A path that does not exist yields an empty
// vector, because the size is then taken as 0 and a read of nothing leaves it empty.
db::Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The buffer is sized from the file's size before the read, so the read fills it exactly.
    db::Bytes bytes(fs::exists(path) ? fs::file_size(path) : 0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// Parent folders are made first so that relative paths with subfolders, such as "pasta
// qualquer/sub/...", can be written. Truncation replaces whatever an earlier case left at the same
// path.
void writeFile(const fs::path& path, const db::Bytes& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The string's chars taken byte for byte, so a UTF-8 text like "orçamento" becomes its encoded
// bytes.
db::Bytes text(const std::string& s) { return db::Bytes(s.begin(), s.end()); }

}  // namespace

// Runs on the list screen of ListFixture, once per backend given by GetParam. Each test gets a
// fresh instance, so nextId_ and the folder paths start over each time.
class AttachmentsTest : public reqtest::ListFixture {
  protected:
    // demos_ is static and outlives the tests; resetting it at the suite's end drops the demo
    // databases made for both backends.
    static void TearDownTestSuite() { demos_.reset(); }

    // The folder name carries the process id, so parallel test processes do not share files.
    // Anything left from an earlier run is removed before the temporary folder is made.
    void SetUp() override {
        files_ = fs::temp_directory_path() / ("norva-anexos-files-" + std::to_string(getpid()));
        fs::remove_all(files_);
        fs::create_directories(files_ / "tmp");
        // The trailing "/" matters: temp() builds expected copy paths by plain string
        // concatenation with the same text.
        app_.setTempFolder((files_ / "tmp").string() + "/");
        keepOpeningMessages_ = keepClosingMessages_ = true;  // the cases read every message
        openSession(demo());
        // Every attachment is deleted, so count() starts at 0 and attach()'s fixed ids cannot
        // collide with demo rows.
        exec("DELETE FROM NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS");
        // last_ is the highest requisition number. The tests treat last_ - 2 as awaiting approval
        // and last_ - 1 as approved, and the disabled-page test depends on that second one being
        // approved.
        last_ = static_cast<int>(
            value("SELECT MAX(NUMERO_SOLICITACAO) FROM NORVA_MAT.SOLICITACAO_COMPRA").asInteger());
        awaiting_ = last_ - 2;
        approved_ = last_ - 1;
        showList();
    }
    void TearDown() override {
        // The list is closed before its files go, so no open window still points into the folder
        // being removed.
        closeList();
        fs::remove_all(files_);
    }

    // The condition is pasted into the SQL as it stands. The default "1 = 1" counts every row of
    // the table.
    long long count(const std::string& where = "1 = 1") {
        return value("SELECT COUNT(*) FROM NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS WHERE " + where).asInteger();
    }
    // One column of one attachment by id. When the row is gone the value comes back null, which
    // the delete test checks.
    db::Variant stored(long long id, const std::string& column) {
        return value("SELECT " + column +
                     " FROM NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS WHERE ID_SOLICITACAO_COMPRA_ANEXOS = " +
                     std::to_string(id));
    }
    // A stored attachment of the requisition, written as another workstation would have.
    long long attach(int numero, const std::string& nome, const std::string& bytesHex = "41") {
        // Ids are pre-incremented from 880000, so the first attachment of a test is 880001 and
        // each later call takes the next one.
        const long long id = ++nextId_;
        // INSERT ... SELECT copies the year and number from the requisition row, so the attachment
        // matches that requisition's key. bytesLiteral turns the hex into the backend's byte
        // literal; the default "41" is a single byte.
        exec(
            "INSERT INTO NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS (ID_SOLICITACAO_COMPRA_ANEXOS, ANO_SOLICITACAO, "
            "NUMERO_SOLICITACAO, NOME_ARQUIVO, ANEXO, ENVIAR_FORNECEDOR, USUARIO) SELECT " +
            std::to_string(id) + ", ANO_SOLICITACAO, NUMERO_SOLICITACAO, '" + nome + "', " +
            session_->bytesLiteral(bytesHex) +
            ", 1, 'OUTRO' FROM NORVA_MAT.SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = " +
            std::to_string(numero));
        return id;
    }
    // Returns the full path under files_, ready to be given to the file dialog.
    fs::path file(const std::string& relative, const db::Bytes& bytes) {
        const fs::path p = files_ / relative;
        writeFile(p, bytes);
        return p;
    }

    forms::DataGrid& grid() { return detail().cxGridAnexosDBTV; }
    // The column is dereferenced without a check, so the field must exist in the grid.
    forms::GridColumn& column(const char* field) { return *grid().columnByField(field); }

    // Opens the requisition in the detail window on the page "Anexos" and runs `action` while
    // it is shown; closing afterwards discards the requisition's unsaved changes.
    void change(int numero, const std::function<void(Detail&)>& action) {
        // Every change goes through onAnexos, so the action always finds the "Anexos" page active.
        ListScreen::change(numero, onAnexos(action));
    }
    void create(const std::function<void(Detail&)>& action) {
        // kNovo is far above the demo numbers, and create() deletes it again afterwards, so it
        // never meets a stored requisition.
        const Defaults defaults = {{"ANO_SOLICITACAO", 2024},
                                   {"NUMERO_SOLICITACAO", kNovo},
                                   {"CODIGO_EMPRESA", 1},
                                   {"TIPO", 1},
                                   {"DATA", db::DateTime::fromDate(2024, 3, 3)},
                                   // Awaiting approval once stored, so the window stays open to
                                   // changes after its first file (an approved one turns read-only).
                                   {"CODIGO_MATERIAL", facts::kMaterialNeedsApproval},
                                   {"QUANTIDADE", 3},
                                   {"CODIGO_ALMOXARIFADO", facts::kWarehouseCentral},
                                   {"PREVISAO_ENTREGA", db::DateTime::fromDate(2024, 3, 13)}};
        // A requisition the save checks accept, its panel showing no pending purchases, so that
        // saving it asks nothing.
        ListScreen::create(defaults, onAnexos([&](Detail& d) {
                               d.stSolicitacoesPendentes.setCaption("0,00");
                               d.stOrdensPendentes.setCaption("0,00");
                               action(d);
                           }));
        // The new requisition's attachments are deleted before the requisition itself, so no child
        // row is left pointing at a deleted one.
        exec("DELETE FROM NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS WHERE NUMERO_SOLICITACAO = " +
             std::to_string(kNovo));
        exec("DELETE FROM NORVA_MAT.SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = " + std::to_string(kNovo));
    }
    // The action is captured by value because the returned lambda outlives the reference it was
    // given.
    static std::function<void(Detail&)> onAnexos(const std::function<void(Detail&)>& action) {
        return [action](Detail& d) {
            d.PageControl1.setActivePage(&d.Anexos);
            action(d);
        };
    }
    // Adds the file through the button, the dialog answered with `path`.
    void add(Detail& d, const std::optional<fs::path>& path) {
        // The answer is queued before the click that opens the dialog. nullopt answers as a
        // cancel, the case traced "cancel" below.
        app_.answerFileDialog(path ? std::optional<std::string>(path->string()) : std::nullopt);
        forms::user::click(d.B_AdicionaAnexo);
    }
    // Opens the list's current file; the path the desktop was asked to open.
    std::string open(Detail& d) {
        // Comparing the count before and after tells whether this click opened anything; when
        // nothing was opened the result is an empty string, not the path of an earlier file.
        const auto before = app_.openedFiles().size();
        forms::user::click(d.B_VisualizaAnexo);
        return app_.openedFiles().size() > before ? app_.openedFiles().back() : std::string();
    }
    // takeTranscript drains the transcript, so each call sees only the lines since the previous
    // drain. rfind(..., 0) == 0 tests whether a line starts with "file dialog".
    bool dialogShown() {
        const auto t = app_.takeTranscript();
        return std::any_of(t.begin(), t.end(),
                           [](const std::string& l) { return l.rfind("file dialog", 0) == 0; });
    }
    std::string temp() const { return (files_ / "tmp").string() + "/"; }

    static constexpr int kNovo = 990001;
    static inline reqtest::SharedDemos demos_{"norva-anexos"};
    // Picks this backend's demo, making it on the first request of the suite.
    reqtest::DemoDatabase& demo() { return demos_.of(GetParam()); }
    fs::path files_;
    int last_ = 0, awaiting_ = 0, approved_ = 0;
    long long nextId_ = 880000;
};

TEST_P(AttachmentsTest, TheFirstFileOfANewRequisitionSavesItFirstAndOpensUnderItsOwnName) {
    const db::Bytes pdf = text("%PDF-1.4 orçamento");
    const fs::path chosen = file("pasta qualquer/sub/Orçamento final.pdf", pdf);
    // The server's date with the time of day dropped by floor. For example, 45000.75 days becomes
    // 45000, which is the value DATA must hold.
    const double today = std::floor(DataHoraServidor().days());
    create([&](Detail& d) {
        // A requisition not yet stored starts with an empty list.
        EXPECT_EQ(d.Q_Anexos.recordCount(), 0);
        add(d, chosen);
        EXPECT_EQ(messages(), std::vector<std::string>{});
        // The requisition was stored before its file and is back in edit state.
        EXPECT_EQ(value("SELECT COUNT(*) FROM NORVA_MAT.SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = " +
                        std::to_string(kNovo))
                      .asInteger(),
                  1);
        // The add saved the requisition and put it back in edit state, so the user can go on
        // typing.
        EXPECT_EQ(list_->MainTable.state(), db::DatasetState::Edit);
        ASSERT_EQ(count("NUMERO_SOLICITACAO = " + std::to_string(kNovo)), 1);
        // SetUp emptied the table, so this single-row query can only read the new row's id.
        const long long id =
            value("SELECT ID_SOLICITACAO_COMPRA_ANEXOS FROM NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS").asInteger();
        EXPECT_EQ(stored(id, "ANO_SOLICITACAO").asInteger(), 2024);
        // Only the file name of the deep path chosen is stored, with its spaces and accented
        // letters kept.
        EXPECT_EQ(stored(id, "NOME_ARQUIVO").asString(), "Orçamento final.pdf");
        EXPECT_TRUE(stored(id, "OBSERVACAO").isNull());
        EXPECT_EQ(stored(id, "ENVIAR_FORNECEDOR").asInteger(), 1);
        EXPECT_EQ(stored(id, "USUARIO").asString(), hostdb::kDemoUser);
        EXPECT_EQ(stored(id, "DATA").asFloat(), today);  // the server's date, no time
        EXPECT_EQ(stored(id, "ANEXO").bytesRef(), pdf);
        // The list is read again and its row is being edited, so the description goes in at once.
        ASSERT_EQ(d.Q_Anexos.recordCount(), 1);
        EXPECT_EQ(d.Q_Anexos.state(), db::DatasetState::Edit);
        EXPECT_TRUE(d.Q_Anexos.fieldByName("ANEXO").isNull()) << "the list holds no file's bytes";
        // The copy in the temporary folder is named after the stored name, not after the path
        // first chosen.
        EXPECT_EQ(open(d), temp() + "Orçamento final.pdf");
        EXPECT_EQ(readFile(temp() + "Orçamento final.pdf"), pdf);
    });
}

TEST_P(AttachmentsTest, NothingIsWrittenWithoutAFileButTheListIsReadAgainAndEdited) {
    attach(awaiting_, "a.pdf");
    // The three cases are a cancel, a path that does not exist, and a file whose name is only
    // spaces. None of them may add a row.
    const std::optional<fs::path> cases[] = {std::nullopt, files_ / "nao existe.pdf", file("   ", text("x"))};
    for (const auto& chosen : cases) {
        SCOPED_TRACE(chosen ? chosen->string() : "cancel");
        change(awaiting_, [&](Detail& d) {
            // The list is closed first, so the checks below show that the add reopens it even when
            // nothing is written.
            d.Q_Anexos.close();
            add(d, chosen);
            EXPECT_TRUE(d.Q_Anexos.active());
            EXPECT_EQ(d.Q_Anexos.state(), db::DatasetState::Edit);
            EXPECT_EQ(messages(), std::vector<std::string>{});
        });
        // Only the row attached before the loop remains.
        EXPECT_EQ(count(), 1);
    }
}

// A folder, a device or a FIFO chosen in the file dialog is named as such; nothing is written,
// the list is read again and edited, and a FIFO without a writer never holds the window.
TEST_P(AttachmentsTest, AFolderADeviceOrAFifoChosenIsNamedAndNothingIsWritten) {
    attach(awaiting_, "a.pdf");
    fs::create_directories(files_ / "pasta");
    // 0600 gives the owner read and write only. No process ever writes to this FIFO, so opening it
    // for reading would wait for ever.
    ASSERT_EQ(::mkfifo((files_ / "fila").c_str(), 0600), 0);
    const std::pair<fs::path, const char*> cases[] = {{files_ / "pasta", "é uma pasta"},
                                                      {files_ / "fila", "é um FIFO (pipe)"},
                                                      {"/dev/null", "é um dispositivo"}};
    for (const auto& [chosen, what] : cases) {
        SCOPED_TRACE(chosen.string());
        change(awaiting_, [&](Detail& d) {
            // Drains the messages of opening the window, so the comparison below sees only the
            // add's warning.
            messages();
            add(d, chosen);
            // The warning quotes the full path chosen and names what kind of thing it is.
            EXPECT_EQ(messages(),
                      std::vector<std::string>{"warning: \"" + chosen.string() + "\" " + what +
                                               ", não um arquivo comum, e não pode ser anexado."});
            EXPECT_TRUE(d.Q_Anexos.active());
            EXPECT_EQ(d.Q_Anexos.state(), db::DatasetState::Edit);
        });
        EXPECT_EQ(count(), 1);
    }
    // The FIFO is removed here; TearDown removes the rest of the folder.
    fs::remove(files_ / "fila");
}

TEST_P(AttachmentsTest, TheGridWritesTheDescriptionAndTheCheckBoxAtOnceWithoutSavingTheRequisition) {
    const long long a = attach(awaiting_, "a.pdf");
    const long long b = attach(awaiting_, "b.pdf");
    // The requisition's own OBSERVACAO is kept here, to show at the end that the grid's writes
    // never saved the requisition.
    const std::string before =
        value("SELECT OBSERVACAO FROM NORVA_MAT.SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = " +
              std::to_string(awaiting_))
            .asString();
    change(awaiting_, [&](Detail& d) {
        // The requisition is changed but not saved; closing the window discards this change.
        list_->MainTable.fieldByName("OBSERVACAO").setValue(std::string("não gravada"));
        // Row 0 is attachment a. Toggling the box writes it at once, from 1 to 0, and leaves the
        // list in Browse.
        ASSERT_TRUE(forms::user::toggleCheck(grid(), 0, column("ENVIAR_FORNECEDOR")));
        EXPECT_EQ(stored(a, "ENVIAR_FORNECEDOR").asInteger(), 0);
        EXPECT_EQ(d.Q_Anexos.state(), db::DatasetState::Browse);
        // A description typed goes in when the row is left; Enter and Tab move cell by cell.
        ASSERT_TRUE(forms::user::editCell(grid(), 0, column("OBSERVACAO"), "Cotação da Acme"));
        // Tab moves from column 0 to 1 and Return from 1 to 2, while Shift+Tab goes back to 1.
        // Focus stays in the grid throughout.
        grid().setFocusedColumn(0);
        forms::user::press(d, {forms::vk::Tab});
        EXPECT_EQ(grid().focusedColumn(), 1);
        EXPECT_EQ(d.activeControl(), &grid());
        forms::user::press(d, {forms::vk::Return});
        EXPECT_EQ(grid().focusedColumn(), 2);
        forms::user::press(d, {forms::vk::Tab, forms::Shift});
        EXPECT_EQ(grid().focusedColumn(), 1);
        EXPECT_TRUE(stored(a, "OBSERVACAO").isNull());
        // Down leaves row 0, and leaving the row posts the description typed there.
        forms::user::press(d, {forms::vk::Down});
        EXPECT_EQ(stored(a, "OBSERVACAO").asString(), "Cotação da Acme");
        // Closing writes a description still being typed (here on the keyboard).
        grid().setFocusedColumn(0);
        forms::user::typeText(d, "Desenhoo");
        forms::user::press(d, {forms::vk::Back}, 8);
        EXPECT_EQ(d.Q_Anexos.fieldByName("OBSERVACAO").asString(), "Desenho");
    });
    EXPECT_EQ(stored(b, "OBSERVACAO").asString(), "Desenho");
    // b's check box was never touched, so it keeps its value of 1.
    EXPECT_EQ(stored(b, "ENVIAR_FORNECEDOR").asInteger(), 1);
    EXPECT_EQ(value("SELECT OBSERVACAO FROM NORVA_MAT.SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = " +
                    std::to_string(awaiting_))
                  .asString(),
              before);
}

// A change the database refuses is shown and dropped: the list shows what is stored and the
// next change is written alone.
TEST_P(AttachmentsTest, AGridChangeTheDatabaseRefusesLeavesTheListAsStored) {
    const long long a = attach(awaiting_, "a.pdf");
    change(awaiting_, [&](Detail& d) {
        // failOn makes every UPDATE of the attachments fail with "falha do banco" until
        // dropFailure is called with the same name.
        session_->failOn("TESTE_FALHA", "UPDATE", "SOLICITACAO_COMPRA_ANEXOS", "falha do banco");
        forms::user::toggleCheck(grid(), 0, column("ENVIAR_FORNECEDOR"));
        const auto shown = messages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find("falha do banco"), std::string::npos);
        // The refused toggle is neither pending nor shown: the list goes back to the stored value
        // of 1.
        EXPECT_FALSE(d.Q_Anexos.updatesPending());
        EXPECT_EQ(d.Q_Anexos.fieldByName("ENVIAR_FORNECEDOR").asInteger(), 1);
        session_->dropFailure("TESTE_FALHA");
        ASSERT_TRUE(forms::user::editCell(grid(), 0, column("OBSERVACAO"), "Cotação"));
        // The description is posted explicitly, without leaving the row.
        d.Q_Anexos.post();
    });
    EXPECT_EQ(stored(a, "OBSERVACAO").asString(), "Cotação");
    // ENVIAR_FORNECEDOR is still 1, so the dropped toggle was not sent again along with the
    // description.
    EXPECT_EQ(stored(a, "ENVIAR_FORNECEDOR").asInteger(), 1);
}

TEST_P(AttachmentsTest, DeletingAsksAndOnlyYesRemovesTheRowAndAnEmptyListAsksNothing) {
    const long long a = attach(awaiting_, "a.pdf");
    change(awaiting_, [&](Detail& d) {
        // The answer No is queued before the click; the row must survive it.
        app_.answerMessage(ModalResult::No);
        forms::user::click(d.B_ExcluiAnexo);
        EXPECT_EQ(messages(), std::vector<std::string>{std::string("confirmation: ") + kDesejaExcluir});
        EXPECT_EQ(count(), 1);
        EXPECT_EQ(d.Q_Anexos.recordCount(), 1);
        // The menu's Ctrl+Delete in the grid is the same command.
        forms::user::focus(grid());
        app_.answerMessage(ModalResult::Yes);
        forms::user::press(d, {forms::vk::Delete, forms::Ctrl});
        EXPECT_EQ(messages(), std::vector<std::string>{std::string("confirmation: ") + kDesejaExcluir});
        // The row is gone, so reading its id returns null.
        EXPECT_TRUE(stored(a, "ID_SOLICITACAO_COMPRA_ANEXOS").isNull());
        EXPECT_EQ(d.Q_Anexos.recordCount(), 0);
        // Nothing to delete or open: no question, no file.
        forms::user::click(d.B_ExcluiAnexo);
        EXPECT_TRUE(open(d).empty());
        EXPECT_EQ(messages(), std::vector<std::string>{});
    });
}

TEST_P(AttachmentsTest, TheGridsMenuAddsDeletesAndOpensAndHidesModifica) {
    attach(awaiting_, "a.txt");
    change(awaiting_, [&](Detail& d) {
        EXPECT_EQ(grid().popupMenu(), &d.PopupMenu2);
        EXPECT_FALSE(d.Modifica1.visible());
        ASSERT_NE(d.VisualizaAnexo1, nullptr);
        EXPECT_EQ(d.VisualizaAnexo1->caption(), "Visualiza Anexo");
        forms::user::focus(grid());
        // The transcript is drained so that dialogShown sees only what the Insert key caused. The
        // dialog's answer is a cancel.
        app_.takeTranscript();
        app_.answerFileDialog(std::nullopt);
        // Insert in the focused grid runs the add command, which opens the file dialog.
        forms::user::press(d, {forms::vk::Insert});
        EXPECT_TRUE(dialogShown());
        // The menu item opens the current file, so the desktop records exactly one opened path.
        EXPECT_TRUE(forms::user::menu(*d.VisualizaAnexo1));
        EXPECT_EQ(app_.openedFiles().size(), 1u);
        // Each command is found by its hint on one of Panel2's children.
        for (const char* hint : {"Adiciona Anexo", "Exclui Anexo", "Visualizar Anexo"})
            EXPECT_TRUE(std::any_of(d.Panel2.children().begin(), d.Panel2.children().end(),
                                    [&](const auto& c) { return c->hint() == hint; }))
                << hint;
    });
}

TEST_P(AttachmentsTest, TwoFilesOfOneNameAreTwoRowsAndEachOpeningReplacesTheCopy) {
    // Two files with the same name in different folders; both are stored as "planta.dwg".
    const fs::path first = file("um/planta.dwg", text("primeira")),
                   second = file("dois/planta.dwg", text("segunda"));
    change(awaiting_, [&](Detail& d) {
        add(d, first);
        add(d, second);
        ASSERT_EQ(count("NOME_ARQUIVO = 'planta.dwg'"), 2);
        d.Q_Anexos.first();
        EXPECT_EQ(open(d), temp() + "planta.dwg");
        const db::Bytes one = readFile(temp() + "planta.dwg");
        // Each opening writes to the same path in the temporary folder, so the second copy
        // replaces the first.
        d.Q_Anexos.next();
        EXPECT_EQ(open(d), temp() + "planta.dwg");
        const db::Bytes two = readFile(temp() + "planta.dwg");
        EXPECT_NE(one, two);
        // The list's order of the two rows is not fixed, so either pairing of contents is
        // accepted.
        EXPECT_TRUE((one == text("primeira") && two == text("segunda")) ||
                    (one == text("segunda") && two == text("primeira")));
    });
}

TEST_P(AttachmentsTest, AnApprovedRequisitionsPageIsDisabled) {
    attach(approved_, "a.pdf");
    change(approved_, [&](Detail& d) {
        // Every control of the page is disabled on an approved requisition.
        for (forms::Control* c : std::vector<forms::Control*>{&d.B_AdicionaAnexo, &d.B_ExcluiAnexo,
                                                              &d.B_VisualizaAnexo, &d.cxGridAnexosDBTV})
            EXPECT_FALSE(c->enabled()) << c->name();
        // A click or toggle on a disabled control does nothing and returns false.
        EXPECT_FALSE(forms::user::click(d.B_AdicionaAnexo));
        EXPECT_FALSE(forms::user::toggleCheck(grid(), 0, column("ENVIAR_FORNECEDOR")));
    });
    // The stored row keeps its check box at 1, and no file dialog or opening happened.
    EXPECT_EQ(count("ENVIAR_FORNECEDOR = 1"), 1);
    EXPECT_FALSE(dialogShown());
    EXPECT_TRUE(app_.openedFiles().empty());
}

// A refusal of the save (the save rules' abort, or the database's error) ends the add before
// the file dialog; the requisition stays as typed.
TEST_P(AttachmentsTest, ASaveThatFailsStopsTheAddBeforeTheFileDialog) {
    // install puts the failure in place. An empty shown list means the database-error case, which
    // is checked by a substring below.
    struct Case {
        const char* name;
        std::function<void()> install;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases{
        {"refused",
         [&] {
             // The replaced beforePost shows a warning and throws db::Abort, the save rules' way
             // of refusing. The original handler is kept in saved and put back after the case.
             list_->MainTable.beforePost = [](db::Dataset&) {
                 forms::application().messageBox(forms::MessageKind::Warning, "Recusada!");
                 throw db::Abort();
             };
         },
         {"warning: Recusada!"}},
        {"database error",
         [&] { session_->failOn("TESTE_FALHA", "UPDATE", "SOLICITACAO_COMPRA", "falha do banco"); },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto saved = list_->MainTable.beforePost;
        c.install();
        change(awaiting_, [&](Detail& d) {
            list_->MainTable.fieldByName("OBSERVACAO").setValue(std::string("digitada"));
            // Transcript and messages are drained, so the checks see only what the click on
            // "Adiciona" caused.
            app_.takeTranscript();
            app_.takeMessages();
            forms::user::click(d.B_AdicionaAnexo);
            EXPECT_FALSE(dialogShown());
            const auto shown = messages();
            if (c.shown.empty()) {
                ASSERT_EQ(shown.size(), 1u) << ::testing::PrintToString(shown);
                EXPECT_NE(shown[0].find("falha do banco"), std::string::npos) << shown[0];
            } else {
                EXPECT_EQ(shown, c.shown);
            }
            // The failed save leaves the requisition in edit state with the typed value still
            // there.
            EXPECT_EQ(list_->MainTable.state(), db::DatasetState::Edit);
            EXPECT_EQ(list_->MainTable.fieldByName("OBSERVACAO").asString(), "digitada");
        });
        list_->MainTable.beforePost = saved;
        session_->dropFailure("TESTE_FALHA");
        // SetUp emptied the table and no case got as far as the file dialog, so no row exists.
        EXPECT_EQ(count(), 0);
    }
}

TEST_P(AttachmentsTest, AMissingSequenceWritesNothingAndSaysSo) {
    const fs::path chosen = file("a.pdf", text("a"));
    // The embedded database keeps its sequences in a store of their own; the server's sequence
    // is renamed away and back.
    const std::string sequences = (demo().path / db::sqlite::SequenceStore::kFileName).string();
    // The store's next value is read, so that after the case the sequence can be made again one
    // past it and the ids go on from there.
    long long next = 0;
    if (GetParam() == reqtest::Backend::Embedded) {
        db::sqlite::SequenceStore store(demo().path.string());
        next = store.next(hostdb::kSequenceAttachment) + 1;
        // The sequence's row is deleted from SEQUENCE_VALUE through a raw SQLite handle, opened on
        // the store's own file.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(sequences.c_str(), &raw), SQLITE_OK);
        sqlite3_exec(
            raw, "DELETE FROM SEQUENCE_VALUE WHERE UPPER(NAME) = 'NORVA_MAT.SQ_SOLICITACAO_COMPRA_ANEXOS'",
            nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    } else {
        // On the server, renaming the sequence makes it disappear under its usual name until the
        // rename back.
        exec("ALTER SEQUENCE norva_mat.sq_solicitacao_compra_anexos RENAME TO sq_anexos_fora");
    }
    change(awaiting_, [&](Detail& d) {
        add(d, chosen);
        EXPECT_EQ(messages(), std::vector<std::string>{
                                  "error: Sequence NORVA_MAT.SQ_SOLICITACAO_COMPRA_ANEXOS não existe!"});
    });
    // The sequence is restored before the count, whichever backend is in use.
    if (GetParam() == reqtest::Backend::Embedded)
        db::sqlite::SequenceStore(demo().path.string()).create(hostdb::kSequenceAttachment, next);
    else
        exec("ALTER SEQUENCE norva_mat.sq_anexos_fora RENAME TO sq_solicitacao_compra_anexos");
    EXPECT_EQ(count(), 0);
}

// Files are stored whole and opened as they were: empty, every byte value, the largest allowed;
// one byte more is refused with the limit named.
TEST_P(AttachmentsTest, BytesComeBackAsTheyWentInUpToTheLimit) {
    // 768 bytes that hold each value from 0 to 255 three times.
    db::Bytes every(256 * 3);
    for (std::size_t i = 0; i < every.size(); ++i) every[i] = static_cast<std::uint8_t>(i % 256);
    // As large as the limit allows, mostly zeros. Every 4093rd byte is set to i / 4093, wrapped to
    // 8 bits, so i = 4093 gives 1 and i = 8186 gives 2. The last byte is set to 0xFE, so a cut-off
    // tail would show.
    db::Bytes largest(Detail::kTamanhoMaximoAnexo);
    for (std::size_t i = 0; i < largest.size(); i += 4093) largest[i] = static_cast<std::uint8_t>(i / 4093);
    largest.back() = 0xFE;
    const std::pair<const char*, const db::Bytes*> cases[] = {
        {"vazio.bin", nullptr}, {"todos.bin", &every}, {"maior.bin", &largest}};
    change(awaiting_, [&](Detail& d) {
        for (const auto& [nome, bytes] : cases) {
            SCOPED_TRACE(nome);
            const db::Bytes in = bytes ? *bytes : db::Bytes{};
            add(d, file(nome, in));
            EXPECT_EQ(messages(), std::vector<std::string>{});
            // Rows are found by name because the list's order is not fixed.
            ASSERT_TRUE(d.Q_Anexos.locate("NOME_ARQUIVO", std::string(nome)));
            const long long id = d.Q_Anexos.fieldByName("ID_SOLICITACAO_COMPRA_ANEXOS").asInteger();
            const db::Variant kept = stored(id, "ANEXO");
            ASSERT_EQ(kept.type(), db::VariantType::Bytes) << "an empty file is an empty value, not NULL";
            EXPECT_TRUE(kept.bytesRef() == in);
            // Each copy is named after its case, so none replaces another.
            const std::string copy = open(d);
            EXPECT_EQ(copy, temp() + nome);
            EXPECT_TRUE(readFile(copy) == in);
        }
        // One byte over the limit: the warning names the size as "mais de 32 MB", the rounding
        // TamanhoEmMb gives for 32 MB + 1.
        db::Bytes over(Detail::kTamanhoMaximoAnexo + 1);
        add(d, file("grande.bin", over));
        EXPECT_EQ(messages(),
                  std::vector<std::string>{"warning: O arquivo \"grande.bin\" (mais de 32 MB) é maior que o "
                                           "tamanho máximo de um anexo, 32 MB."});
    });
    // Three rows, one per case; the file that was too large wrote nothing.
    EXPECT_EQ(count(), 3);
}

// The stored name comes from whoever added the file: whatever it is, the copy is a plain file
// of the temporary folder, and nothing outside it changes (a link there is replaced, not
// followed).
TEST_P(AttachmentsTest, HostileStoredNamesAreOpenedInsideTheTemporaryFolderOnly) {
    const fs::path outside = files_ / "fora.txt";
    writeFile(outside, text("intocado"));
    // A link in the temporary folder points outside it; the "link.pdf" case must replace the link
    // and leave fora.txt alone.
    fs::create_symlink(outside, files_ / "tmp" / "link.pdf");
    const std::string longName(250, 'n');  // the column takes no more than 255
    struct Case {
        std::string sql;  // the stored name as an SQL expression
        std::string copy;
    };
    // The SQL function for a character code differs by backend: char() on the embedded database
    // and chr() on the server.
    const auto character = [&](int code) {
        return (GetParam() == reqtest::Backend::Embedded ? "char(" : "chr(") + std::to_string(code) + ")";
    };
    // A copy keeps only the last component of a path, whichever separator it uses. A newline in
    // the name, a name too long, or ".." gives "anexo_" plus the id, keeping the extension when
    // there is one.
    std::vector<Case> cases{
        {"'../../x'", "x"},
        {"'../fora.txt'", "fora.txt"},
        {"'" + (files_ / "fora.txt").string() + "'", "fora.txt"},
        {"'C:\\Temp\\..\\proposta.doc'", "proposta.doc"},
        {"'linha' || " + character(10) + " || 'quebrada.txt'", "anexo_#.txt"},
        {"'" + longName + ".pdf'", "anexo_#.pdf"},
        {"'..'", "anexo_#"},
        {"'link.pdf'", "link.pdf"},
    };
    // A NUL inside a name: PostgreSQL's text cannot hold one, so only the embedded database can
    // have stored it.
    if (GetParam() == reqtest::Backend::Embedded)
        cases.push_back({"'a' || " + character(0) + " || 'b.pdf'", "anexo_#.pdf"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // Each case starts from an empty table, so the UPDATE below, which has no WHERE, changes
        // only this row.
        exec("DELETE FROM NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS");
        const long long id = attach(awaiting_, "x", "0102");
        exec("UPDATE NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS SET NOME_ARQUIVO = " + c.sql);
        std::string expected = c.copy;
        // "#" stands for the row's id; with id 880001, "anexo_#.pdf" becomes "anexo_880001.pdf".
        if (auto hash = expected.find('#'); hash != std::string::npos)
            expected.replace(hash, 1, std::to_string(id));
        change(awaiting_, [&](Detail& d) {
            const std::string copy = open(d);
            EXPECT_EQ(copy, temp() + expected);
            EXPECT_EQ(fs::path(copy).parent_path(), files_ / "tmp");
            // symlink_status does not follow links, so a link left in place would fail this check
            // even if its target were a plain file.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(copy)));
            EXPECT_EQ(readFile(copy), (db::Bytes{1, 2}));
            EXPECT_EQ(messages(), std::vector<std::string>{});
        });
        // The file outside still has its own content.
        EXPECT_EQ(readFile(outside), text("intocado"));
        std::vector<std::string> around;
        // Only fora.txt and tmp may be in files_, so no copy landed beside the temporary folder.
        for (const auto& e : fs::directory_iterator(files_)) around.push_back(e.path().filename().string());
        std::sort(around.begin(), around.end());
        EXPECT_EQ(around, (std::vector<std::string>{"fora.txt", "tmp"}));
        // Each name in the temporary folder is checked for ".norva-anexo-"; none may remain after
        // the copy.
        for (const auto& e : fs::directory_iterator(files_ / "tmp"))
            EXPECT_EQ(e.path().filename().string().find(".norva-anexo-"), std::string::npos) << "a leftover";
    }
}

// Names no column holds today but another program might write.
TEST(CopiaAnexo, ANameThatCannotBeAPlainFileNameGetsOneWithItsExtension) {
    // Worked cases with id 7. 296 letters plus ".pdf" is too long and falls back to the id but
    // keeps ".pdf"; an empty name and a name ending in "/" get "anexo_7"; a DEL character keeps
    // ".txt"; a tab gives no extension, since ".d o c" is not taken as one; dots inside a name are
    // kept.
    const std::pair<std::string, std::string> cases[] = {
        {std::string(296, 'n') + ".pdf", "anexo_7.pdf"},
        {"", "anexo_7"},
        {"pasta/", "anexo_7"},
        {"a\x7f.txt", "anexo_7.txt"},
        {"tab\t.d o c", "anexo_7"},
        {"relatório.final.xlsx", "relatório.final.xlsx"},
    };
    for (const auto& [stored, copy] : cases) EXPECT_EQ(NomeCopiaAnexo(stored, 7), copy) << stored;
    // A name that climbs out of the folder is refused with db::Error.
    EXPECT_THROW(GravaCopiaAnexo("/tmp/", "../x", {}), db::Error);
}

// Each test of the fixture runs once on each backend.
INSTANTIATE_TEST_SUITE_P(Backends, AttachmentsTest, reqtest::bothBackends(), reqtest::backendTestName);
