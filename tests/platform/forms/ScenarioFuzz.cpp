// libFuzzer target: any text read as a scenario script runs against a small headless window and
// its dialog; every line either runs or fails with a message. The runner never throws, crashes,
// hangs or trips a sanitizer, and leaves no answer behind for the next script.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "platform/db/Error.h"
#include "platform/forms/Controls.h"
#include "platform/forms/DataControls.h"
#include "platform/forms/Form.h"
#include "platform/forms/Grid.h"
#include "platform/forms/Menu.h"
#include "platform/forms/Scenario.h"
#include "tests/platform/forms/TestSupport.h"

using namespace forms;

namespace {

// One window of each kind of control a script can name, and a dialog it opens modal.
struct Screens {
    // record and items are declared before window, so they are opened first. The forms and
    // controls are then built in declaration order, which lets DS and the rest refer to window and
    // dialog. record has one row and items three.
    explicit Screens(formstest::Fixture& fx)
        : record(fx.open("select 1 CODIGO, 'MATRIZ' NOME from dual")),
          items(
              fx.open("select 1 NUMERO, 'PARAFUSO' MATERIAL from dual union all select 2, 'PORCA' from dual "
                      "union all select 3, 'ARRUELA' from dual")) {
        DS.setDataset(record.get());
        DS_Itens.setDataset(items.get());
        DBEdit1.bind(&DS, "CODIGO");
        DBText1.bind(&DS, "NOME");
        grid.bind(&DS_Itens);
        grid.addColumn("colNumero", "Nº", "NUMERO");
        grid.addColumn("colMaterial", "Material", "MATERIAL");
        // Code 99 is refused. The handler warns, puts the focus back on DBEdit1 and throws
        // db::Abort, which the leftovers tests show passes without reaching the error dialog.
        DBEdit1.onExit = [this](Control&) {
            if (record->fieldByName("CODIGO").asInteger() == 99) {
                application().messageBox(MessageKind::Warning, "Código recusado");
                DBEdit1.setFocus();
                throw db::Abort();
            }
        };
        RadioGroup1.setItems({"Um", "Dois", "Três"});
        ComboBox1.setItems({"IGUAL", "MAIOR", "NULO"});
        pages.addPage("Pagina1", "Página 1").add<Edit>("Edit3");
        pages.addPage("Pagina2", "Página 2");
        // Only an Ok result copies the dialog's word into DBEdit2. A script that cancels or never
        // answers the modal leaves DBEdit2 as it was.
        B_Abre.onClick = [this](Control&) {
            if (dialog->showModal() == ModalResult::Ok) DBEdit2.setText(word.text());
        };
        // These results let a script's click on B_OK or B_Cancela end the dialog's showModal with
        // Ok or Cancel.
        B_OK.modalResult = ModalResult::Ok;
        B_Cancela.modalResult = ModalResult::Cancel;
        auto& menu = window->addComponent<PopupMenu>("PopupMenu1");
        window->setPopupMenu(&menu);
        // The confirmation's Yes is the only answer that shows a second message, so a script
        // answering no leaves one message and yes leaves two.
        menu.add("Exclui1", "&Exclui", *KeyStroke::parse("Ctrl+Del"), [](MenuItem&) {
            if (application().messageBox(MessageKind::Confirmation, "Deseja excluir registro?",
                                         MessageButtons::YesNo) == ModalResult::Yes)
                application().messageBox(MessageKind::Information, "Excluído");
        });
        // F3 reaches the modal dialog through the menu as well as through the button, so both
        // paths get fuzzed.
        menu.add("Abre1", "&Abre", *KeyStroke::parse("F3"), [this](MenuItem&) { B_Abre.click(); });
    }
    std::unique_ptr<db::Query> record, items;
    FormPtr<Form> window = createForm<Form>("F_Janela");
    FormPtr<Form> dialog = createForm<Form>("F_Dialogo");
    DataSource& DS = window->addComponent<DataSource>("DS_MainTable");
    DataSource& DS_Itens = window->addComponent<DataSource>("DS_Itens");
    DBEdit& DBEdit1 = window->add<DBEdit>("DBEdit1");
    Edit& DBEdit2 = window->add<Edit>("DBEdit2");
    DBText& DBText1 = window->add<DBText>("DBText1");
    Label& Label1 = window->add<Label>("Label1");
    CheckBox& CheckBox1 = window->add<CheckBox>("CheckBox1");
    RadioGroup& RadioGroup1 = window->add<RadioGroup>("RadioGroup1");
    ComboBox& ComboBox1 = window->add<ComboBox>("ComboBox1");
    PageControl& pages = window->add<PageControl>("PageControl1");
    Button& B_Abre = window->add<Button>("B_Abre");
    DataGrid& grid = window->add<DataGrid>("Grid1");
    Edit& word = dialog->add<Edit>("Word_Search");
    Button& B_OK = dialog->add<Button>("B_OK");
    Button& B_Cancela = dialog->add<Button>("B_Cancela");
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The fixture and its database live across all inputs, which is why the end of each run checks
    // that no answer is left queued on the shared application.
    static formstest::Fixture fx;
    const std::string_view script(reinterpret_cast<const char*>(data), size);
    // The screens are rebuilt for each input, so focus, typed text and dataset edits do not carry
    // from one script to the next.
    Screens s(fx);
    ScenarioRunner runner(fx.app);
    runner.addForm(*s.window);
    runner.addForm(*s.dialog);
    try {
        // The report is built and thrown away so that its formatting runs on every input too.
        auto result = runner.run(script, "fuzz");
        (void)result.report();
    } catch (const std::exception& e) {
        // Any exception that escapes run aborts, so the fuzzer records the input as a crash.
        std::cerr << "the runner threw: " << e.what() << "\n";
        std::abort();
    }
    // The next script starts from nothing the last one asked for.
    if (!fx.app.allAnswersUsed() || fx.app.modalAnswersPending()) {
        std::cerr << "answers left behind\n";
        std::abort();
    }
    (void)fx.app.takeMessages();
    (void)fx.app.takeTranscript();
    return 0;
}
