/*
 * Drives a detail window and a search dialog through the scenario runner, and checks what the user
 * would see. Screens builds both forms over two fixture queries: a one-row record behind the
 * fields and a two-row item list behind the grid. It also wires an exit check, a search button and
 * a Ctrl+Del popup entry. Each test registers the forms with a ScenarioRunner, runs a script, then
 * inspects the failures, the transcript or the record itself. A script can only name a form that
 * was added to the runner, so the search dialog must be added before an answer modal block can
 * open it.
 */
#include <gtest/gtest.h>

#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/forms/Controls.h"
#include "platform/forms/DataControls.h"
#include "platform/forms/Form.h"
#include "platform/forms/Grid.h"
#include "platform/forms/Menu.h"
#include "platform/forms/Scenario.h"
#include "tests/platform/forms/TestSupport.h"

using namespace forms;

namespace {

// A small detail window with a company field checked on exit, a search dialog and a grid.
struct Screens {
    // The queries are initialised first because they are declared before the forms. By the time
    // the body runs, every data source and control member already exists on its form.
    explicit Screens(formstest::Fixture& fx)
        : record(fx.open("select 1 CODIGO_EMPRESA, 'MATRIZ' RAZAO_SOCIAL from dual")),
          items(fx.open(
              "select 1 NUMERO, 'PARAFUSO' MATERIAL from dual union all select 2, 'PORCA' from dual")) {
        DS.setDataset(record.get());
        DS_Itens.setDataset(items.get());
        DBEdit1.bind(&DS, "CODIGO_EMPRESA");
        DBTxtEmpresa.bind(&DS, "RAZAO_SOCIAL");
        grid.bind(&DS_Itens);
        grid.addColumn("colNumero", "Nº", "NUMERO");
        grid.addColumn("colMaterial", "Material", "MATERIAL");
        // Refuses leaving the field while the company code is 99. It shows a warning, puts the
        // focus back and throws db::Abort, so the script's Tab leaves the focus on DBEdit1 and the
        // warning is the only message.
        DBEdit1.onExit = [this](Control&) {
            if (record->fieldByName("CODIGO_EMPRESA").asInteger() == 99) {
                application().messageBox(MessageKind::Warning,
                                         "Usuário não tem Permissão para esta Empresa! - Verifique!");
                DBEdit1.setFocus();
                throw db::Abort();
            }
        };
        // The focus goes to DBEdit1 before the dialog opens. Any result but Ok changes nothing. On
        // Ok the record is put in edit only if it is not already editing, then the dialog's typed
        // word becomes the company code; the script's "7" ends up in the field this way.
        b_Empresa.onClick = [this](Control&) {
            DBEdit1.setFocus();
            if (search->showModal() != ModalResult::Ok) return;
            if (!record->editing()) record->edit();
            record->fieldByName("CODIGO_EMPRESA").setAsString(word.text());
        };
        // B_OK lives only on the dialog and has no member. Its modal result is what makes the
        // dialog's showModal return Ok when the script clicks it.
        auto& ok = search->add<Button>("B_OK");
        ok.setModalResult(ModalResult::Ok);
        auto& menu = detail->addComponent<PopupMenu>("PopupMenu1");
        detail->setPopupMenu(&menu);
        menu.add("Exclui1", "&Exclui", *KeyStroke::parse("Ctrl+Del"), [](MenuItem&) {
            if (application().messageBox(MessageKind::Confirmation, "Deseja excluir registro?",
                                         MessageButtons::YesNo) == ModalResult::Yes)
                application().messageBox(MessageKind::Information, "Excluído");
        });
    }
    std::unique_ptr<db::Query> record, items;
    FormPtr<Form> detail = createForm<Form>("F_Detalhe");
    FormPtr<Form> search = createForm<Form>("F_PesquisaGlobal5");
    DataSource& DS = detail->addComponent<DataSource>("DS_MainTable");
    DataSource& DS_Itens = detail->addComponent<DataSource>("DS_Itens");
    DBEdit& DBEdit1 = detail->add<DBEdit>("DBEdit1");
    SpeedButton& b_Empresa = detail->add<SpeedButton>("b_Empresa");
    DBText& DBTxtEmpresa = detail->add<DBText>("DBTxtEmpresa");
    Edit& DBEdit2 = detail->add<Edit>("DBEdit2");
    DataGrid& grid = detail->add<DataGrid>("cxGridItensDBTV");
    Edit& word = search->add<Edit>("Word_Search");
};

// An expect block's lines follow a "----" line and end at a blank line. An answer modal block up
// to "end" is played when that dialog shows. Each "answer message" is queued before the Ctrl+Del
// whose question it answers: first no, then yes. That is why only the second press adds
// "Excluído".
const char* kScript = R"(# a refused company keeps the focus and says why
form F_Detalhe
show
expect focus DBEdit1
type DBEdit1 99
press Tab
expect focus DBEdit1
expect messages
----
warning: Usuário não tem Permissão para esta Empresa! - Verifique!

# the search fills the field
answer modal F_PesquisaGlobal5
  expect focus Word_Search
  type Word_Search 7
  click B_OK
end
click b_Empresa
expect text DBEdit1 7
press Tab
expect focus DBEdit2
expect caption DBTxtEmpresa MATRIZ
expect grid cxGridItensDBTV
----
1 | PARAFUSO
2 | PORCA

answer message no
press Ctrl+Del
answer message yes
press Ctrl+Del
expect messages
----
confirmation: Deseja excluir registro? -> no
confirmation: Deseja excluir registro? -> yes
information: Excluído
)";

}  // namespace

TEST(Scenario, AScriptDrivesTheWindowsAndChecksWhatTheUserSees) {
    formstest::Fixture fx;
    Screens s(fx);
    ScenarioRunner runner(fx.app);
    runner.addForm(*s.detail);
    runner.addForm(*s.search);
    auto result = runner.run(kScript);
    EXPECT_TRUE(result.ok()) << result.report();
    // The script is longer than a handful of lines; this guards against a run that stops early and
    // still reports no failures.
    EXPECT_GT(result.commands, 20);
    // The 7 typed in the dialog went through b_Empresa's handler into the dataset, not only into
    // the edit's text.
    EXPECT_EQ(7, s.record->fieldByName("CODIGO_EMPRESA").asInteger());
}

// A bad line fails on its own and the run goes on to the next line.
TEST(Scenario, FailuresNameTheLineWhatWasExpectedAndWhatWasShown) {
    formstest::Fixture fx;
    Screens s(fx);
    ScenarioRunner runner(fx.app);
    runner.addForm(*s.detail);
    auto result = runner.run(
        "form F_Detalhe\n"
        "show\n"
        "expect focus DBEdit2\n"
        "click NoSuchButton\n"
        "press Hyper+Q\n"
        "expect grid cxGridItensDBTV\n"
        "----\n"
        "1 | PARAFUSO\n"
        "\n"
        "answer message yes\n"
        "frobnicate\n");
    ASSERT_EQ(6u, result.failures.size()) << result.report();
    EXPECT_EQ(3, result.failures[0].line);
    EXPECT_EQ("expected \"DBEdit2\", got \"DBEdit1\"", result.failures[0].message);
    EXPECT_EQ(4, result.failures[1].line);
    EXPECT_NE(std::string::npos, result.failures[1].message.find("NoSuchButton"));
    EXPECT_EQ(5, result.failures[2].line);
    EXPECT_EQ(6, result.failures[3].line);
    EXPECT_NE(std::string::npos, result.failures[3].message.find("2 | PORCA"));
    EXPECT_EQ(11, result.failures[4].line);
    EXPECT_NE(std::string::npos, result.failures[5].message.find("never asked"));
    // Although the line-10 answer went unused, the runner leaves no answer queued on the
    // application after the run.
    EXPECT_TRUE(fx.app.allAnswersUsed());
}

TEST(Scenario, AScreenshotIsNamedByAPlainFileNameInTheScreenshotFolder) {
    formstest::Fixture fx;
    Screens s(fx);
    ScenarioRunner runner(fx.app);
    runner.addForm(*s.detail);
    runner.screenshotFolder = "/tmp/shots";
    auto result = runner.run(
        "form F_Detalhe\n"
        "show\n"
        "screenshot detalhe\n"
        "screenshot ../fora\n"
        "screenshot sub/dentro\n");
    ASSERT_EQ(2u, result.failures.size()) << result.report();
    EXPECT_EQ(4, result.failures[0].line);
    EXPECT_EQ(5, result.failures[1].line);
    int shots = 0;
    for (const auto& line : fx.app.transcript())
        if (line.rfind("screenshot ", 0) == 0) {
            // The transcript shows the folder joined with the name, with ".png" added.
            EXPECT_EQ("screenshot /tmp/shots/detalhe.png", line);
            ++shots;
        }
    EXPECT_EQ(1, shots);
}
