/*
 * Builds the list-screen template form: a white toolbar of speed buttons mirrored by a popup menu
 * with shortcuts, a translator for their captions, the cached main query and a cached criteria
 * store. Showing the form reads the user's rights and opens the main query. The query's open, post
 * and delete events all recompute which buttons are enabled. The filter command hands the stored
 * criteria to a TF_FiltroGlobal2 dialog and keeps the edited ones only when the dialog reports OK.
 * Clicking a column title rebuilds the ORDER BY part of the grid's query and reopens it.
 */
#include "framework/C_EntryGrid5.h"

#include <memory>

#include "framework/C_FiltroGlobal2.h"
#include "framework/StatementText.h"
#include "framework/ToolbarFrame.h"
#include "framework/UserRights.h"
#include "platform/forms/Application.h"
#include "session/U_Datamodule_Library.h"

namespace {

// Adds a narrow bevel that separates groups of buttons; its height of 26 matches the button size
// the constructor gives the toolbar.
forms::Bevel& divider(forms::ToolBar& bar, const char* name) {
    auto& d = bar.add<forms::Bevel>(name);
    d.setSize(8, 26);
    return d;
}

// The constructor nests three of these white panels, each inside the previous one, to hold the
// toolbar.
forms::Panel& whitePanel(forms::Control& parent, const char* name, forms::Align align, int height) {
    auto& p = parent.add<forms::Panel>(name);
    p.setAlign(align);
    p.setHeight(height);
    p.setColor(forms::colors::White);
    return p;
}

// Replaces the ordering of `query` by `orderBy` and reopens it. The WHERE marker is added only
// when the whole text holds none; the ORDER BY marker counts only past line 0.
void reorder(db::Query& query, const std::string& orderBy) {
    db::StatementLines& sql = query.sql();
    const bool hasWhere = framework::lastLineHolding(sql, framework::kWhereMarker) >= 0;
    const int orderLine = framework::lastLineHolding(sql, framework::kOrderMarker);
    if (orderLine > 0) framework::cutFrom(sql, orderLine);
    // Adding a WHERE marker just before the ORDER marker keeps the WHERE-then-ORDER order that
    // Filtro relies on when it splits the statement.
    if (!hasWhere) sql.add(framework::kWhereMarker);
    sql.add(framework::kOrderMarker);
    sql.add(orderBy);
    // When the grid's query is MainTable, its afterOpen handler then refreshes the buttons.
    query.open();
}

// A hidden button keeps whatever enabled state it had.
void enableWhenVisible(forms::Control& button, bool enabled) {
    if (button.visible()) button.setEnabled(enabled);
}

}  // namespace

// Members are built in the header's declaration order, so MainTable exists before DS_MainTable
// takes its address, and each panel exists before the controls placed on it.
TF_EntryGrid5::TF_EntryGrid5(std::string name)
    : Form(std::move(name)),
      DS_MainTable(addComponent<forms::DataSource>("DS_MainTable", &MainTable)),
      Template_Panel1(whitePanel(*this, "Template_Panel1", forms::Align::Top, 37)),
      Panel_ToolBar(whitePanel(Template_Panel1, "Panel_ToolBar", forms::Align::Client, 37)),
      Panel_TopToolBar(whitePanel(Panel_ToolBar, "Panel_TopToolBar", forms::Align::Top, 5)),
      ToolBar1(Panel_ToolBar.add<forms::ToolBar>("ToolBar1")),
      Bevel_Panel(Panel_ToolBar.add<forms::Bevel>("Bevel_Panel")),
      B_Novo(framework::addToolButton(ToolBar1, "B_Novo", "&Novo", "Cria um novo registro")),
      B_Altera(framework::addToolButton(ToolBar1, "B_Altera", "&Altera", "Altera o registro corrente")),
      B_Exclui(framework::addToolButton(ToolBar1, "B_Exclui", "&Exclui", "Exclui o registro corrente")),
      ToolButton1(divider(ToolBar1, "ToolButton1")),
      B_Localiza(framework::addToolButton(ToolBar1, "B_Localiza", "&Localiza", "Localiza um registro")),
      B_Pesquisa_Principal(
          framework::addToolButton(ToolBar1, "B_Pesquisa_Principal", "&Pesquisa", "Localiza um registro")),
      B_Filtro(framework::addToolButton(ToolBar1, "B_Filtro", "&Filtro", "Filtra os dados")),
      B_Print(framework::addToolButton(ToolBar1, "B_Print", "&Imprime", "Imprime relatório de conferência")),
      ToolButton2(divider(ToolBar1, "ToolButton2")),
      B_Sair(framework::addToolButton(ToolBar1, "B_Sair", "&Sair", "Fechar a janela")),
      PopupMenu1(addComponent<forms::PopupMenu>("PopupMenu1")),
      Novo1(PopupMenu1.add("Novo1", "&Novo", {forms::vk::Insert, forms::NoModifier})),
      Altera1(PopupMenu1.add("Altera1", "&Altera", {forms::vk::Return, forms::Alt})),
      Exclui1(PopupMenu1.add("Exclui1", "&Exclui", {forms::vk::Delete, forms::Ctrl})),
      N1(PopupMenu1.addSeparator("N1")),
      Filtro1(PopupMenu1.add("Filtro1", "&Filtro", {'F', forms::Ctrl})),
      Imprime1(PopupMenu1.add("Imprime1", "&Imprime", {'P', forms::Ctrl})),
      N2(PopupMenu1.addSeparator("N2")),
      Sair1(PopupMenu1.add("Sair1", "&Sair", {forms::vk::F4, forms::Alt})),
      siLang_F_EntryGrid5(addComponent<forms::Translator>("siLang_F_EntryGrid5")) {
    ToolBar1.setAlign(forms::Align::Client);
    ToolBar1.setColor(forms::colors::White);
    ToolBar1.setButtonSize(65, 26);
    Bevel_Panel.setAlign(forms::Align::Bottom);
    Bevel_Panel.setHeight(2);
    B_Pesquisa_Principal.setVisible(false);
    setPopupMenu(&PopupMenu1);

    // setCriteriaStore gives the criteria query the fixed-column layout that the filter dialog's
    // own store also uses. CopiaCriterios copies between the two by column position.
    MainTable.cachedUpdates = true;
    MainTable.updateObject = &UPD_MainTable;
    Q_Criterio_Filtro2.cachedUpdates = true;
    Q_Criterio_Filtro2.updateObject = &Upd_Criterio;
    framework::setCriteriaStore(Q_Criterio_Filtro2, Upd_Criterio);

    // All three events end in Ativa_Desativa_Botoes, so the edit, delete and print buttons follow
    // whether the table holds a record.
    MainTable.afterOpen = [this](db::Dataset& d) { MainTableAfterOpen(d); };
    MainTable.afterPost = [this](db::Dataset& d) { MainTableAfterPost(d); };
    MainTable.afterDelete = [this](db::Dataset& d) { MainTableAfterDelete(d); };

    B_Altera.onClick = [this](forms::Control& s) { B_AlteraClick(s); };
    B_Exclui.onClick = [this](forms::Control& s) { B_ExcluiClick(s); };
    B_Localiza.onClick = [this](forms::Control& s) { B_LocalizaClick(s); };
    B_Filtro.onClick = [this](forms::Control& s) { B_FiltroClick(s); };
    B_Print.onClick = [this](forms::Control& s) { B_PrintClick(s); };
    B_Sair.onClick = [this](forms::Control& s) { B_SairClick(s); };
    Novo1.onClick = [this](forms::MenuItem& s) { Novo1Click(s); };
    Altera1.onClick = [this](forms::MenuItem& s) { Altera1Click(s); };
    Exclui1.onClick = [this](forms::MenuItem& s) { Exclui1Click(s); };
    Filtro1.onClick = [this](forms::MenuItem& s) { Filtro1Click(s); };
    Imprime1.onClick = [this](forms::MenuItem& s) { Imprime1Click(s); };
    Sair1.onClick = [this](forms::MenuItem& s) { Sair1Click(s); };
    // Each item clicks its button, so it is disabled whenever the button is.
    Novo1.setCommand(&B_Novo);
    Altera1.setCommand(&B_Altera);
    Exclui1.setCommand(&B_Exclui);
    Filtro1.setCommand(&B_Filtro);
    Imprime1.setCommand(&B_Print);
    Sair1.setCommand(&B_Sair);
    onCreate = [this](forms::Form& s) { FormCreate(s); };
    onShow = [this](forms::Form& s) { FormShow(s); };
    onClose = [this](forms::Form& s, forms::CloseAction& a) { FormClose(s, a); };
    onDestroy = [this](forms::Form& s) { FormDestroy(s); };
    onKeyPress = [this](forms::Control& s, char32_t& key) { FormKeyPress(s, key); };

    buildTranslations();
    if (DataModule_Library) siLang_F_EntryGrid5.setDispatcher(&DataModule_Library->siLangDispatcher_Main);
}

// The form frees its data sources after the queries, which are members of this class.
TF_EntryGrid5::~TF_EntryGrid5() { DS_MainTable.setDataset(nullptr); }

// Registers one caption text per language for each button and its menu item, Portuguese first.
// IDS_0 is the text that B_PrintClick puts ahead of the form caption.
void TF_EntryGrid5::buildTranslations() {
    using forms::TranslatedProp;
    auto caption = [this](const char* component, forms::Translator::Texts texts) {
        siLang_F_EntryGrid5.add(component, TranslatedProp::Caption, std::move(texts));
    };
    for (const char* c : {"B_Novo", "Novo1"}) caption(c, {"&Novo", "&Nuevo", "&New"});
    for (const char* c : {"B_Altera", "Altera1"}) caption(c, {"&Altera", "&Edita", "&Edit"});
    for (const char* c : {"B_Exclui", "Exclui1"}) caption(c, {"&Exclui", "&Borra", "&Delete"});
    caption("B_Localiza", {"&Localiza", "En&contra", "&Find"});
    caption("B_Pesquisa_Principal", {"&Pesquisa", "", ""});
    for (const char* c : {"B_Filtro", "Filtro1"}) caption(c, {"&Filtro", "&Filtro", "&Filter"});
    for (const char* c : {"B_Print", "Imprime1"}) caption(c, {"&Imprime", "&Imprime", "&Print"});
    for (const char* c : {"B_Sair", "Sair1"}) caption(c, {"&Sair", "&Salir", "E&xit"});
    // Hints are Portuguese only; the message-box words and titles are the dispatcher's.
    siLang_F_EntryGrid5.addText("IDS_0", {"Listagem ", "Listado", "Report"});
}

// Order matters here. The rights are stored before MainTable opens because its afterOpen handler
// reads NO_Insert and NO_Delete. Opening the criteria store first gives the filter command an
// empty set to copy into the dialog.
void TF_EntryGrid5::FormShow(forms::Form&) {
    Q_Criterio_Filtro2.open();
    if (forms::hasApplication()) forms::application().processMessages();
    const UserRights rights = readUserRights();
    NO_Insert = rights.NO_Insert;
    NO_Update = rights.NO_Update;
    NO_Delete = rights.NO_Delete;
    MainTable.open();
    Ativa_Desativa_Botoes();
}

// B_Novo depends only on the insert right. Edit and print need an open table with at least one
// row, and delete also needs the delete right. Example: an open, empty table leaves only B_Novo
// enabled.
void TF_EntryGrid5::Ativa_Desativa_Botoes() {
    B_Novo.setEnabled(!NO_Insert);
    const bool hasRecord = MainTable.active() && !MainTable.isEmpty();
    enableWhenVisible(B_Altera, hasRecord);
    enableWhenVisible(B_Print, hasRecord);
    enableWhenVisible(B_Exclui, hasRecord && !NO_Delete);
    Novo1.setEnabled(B_Novo.enabled());
    Altera1.setEnabled(B_Altera.enabled());
    Exclui1.setEnabled(B_Exclui.enabled());
    Imprime1.setEnabled(B_Print.enabled());
}

void TF_EntryGrid5::MainTableAfterOpen(db::Dataset&) { Ativa_Desativa_Botoes(); }
void TF_EntryGrid5::MainTableAfterPost(db::Dataset&) { Ativa_Desativa_Botoes(); }
void TF_EntryGrid5::MainTableAfterDelete(db::Dataset&) { Ativa_Desativa_Botoes(); }

// These are empty virtual handlers, so the edit and delete buttons do nothing until a derived
// screen overrides them.
void TF_EntryGrid5::B_AlteraClick(forms::Control&) {}
void TF_EntryGrid5::B_ExcluiClick(forms::Control&) {}
void TF_EntryGrid5::B_LocalizaClick(forms::Control&) { focusControl(nullptr); }
void TF_EntryGrid5::B_SairClick(forms::Control&) { close(); }

// The criteria of the last filter go with the window.
void TF_EntryGrid5::FormClose(forms::Form&, forms::CloseAction&) { Q_Criterio_Filtro2.close(); }
void TF_EntryGrid5::FormCreate(forms::Form&) {}
void TF_EntryGrid5::FormDestroy(forms::Form&) { MainTable.close(); }

void TF_EntryGrid5::FormKeyPress(forms::Control&, char32_t& key) {
    framework::enterMovesOn(*this, key, false);
}

void TF_EntryGrid5::Novo1Click(forms::MenuItem&) { B_Novo.click(); }
void TF_EntryGrid5::Altera1Click(forms::MenuItem&) { B_Altera.click(); }
void TF_EntryGrid5::Exclui1Click(forms::MenuItem&) { B_Exclui.click(); }
void TF_EntryGrid5::Filtro1Click(forms::MenuItem&) { B_Filtro.click(); }
void TF_EntryGrid5::Imprime1Click(forms::MenuItem&) { B_Print.click(); }
void TF_EntryGrid5::Sair1Click(forms::MenuItem&) { B_Sair.click(); }

// Reopening `target` starts it from its own statement, which selects no rows for a criteria store.
// If `source` is closed, `target` is left open and empty. Fields pair by position up to the
// smaller count: a 5-field source drops its fifth field into a 4-field target. Afterwards the
// source cursor sits at its end.
void TF_EntryGrid5::CopiaCriterios(db::Dataset& source, db::Dataset& target) {
    target.close();
    target.open();
    if (!source.active()) return;
    for (source.first(); !source.eof(); source.next()) {
        target.append();
        for (int i = 0; i < source.fieldCount() && i < target.fieldCount(); ++i)
            target.field(i).setValue(source.field(i).value());
        target.post();
    }
}

// F_FiltroGlobal2 points at the dialog only while this handler runs. Forget is declared after the
// dialog, so it is destroyed first and clears the pointer before the dialog is freed, on return or
// exception. If Filtro leaves OK false, the previous criteria are kept.
void TF_EntryGrid5::B_FiltroClick(forms::Control&) {
    forms::FormPtr<TF_FiltroGlobal2> dialog = forms::createForm<TF_FiltroGlobal2>();
    F_FiltroGlobal2 = dialog.get();
    struct Forget {
        TF_FiltroGlobal2*& ref;
        ~Forget() { ref = nullptr; }
    } forget{F_FiltroGlobal2};
    CopiaCriterios(Q_Criterio_Filtro2, dialog->Q_Criterio);
    dialog->Filtro(MainTable);
    if (dialog->OK) CopiaCriterios(dialog->Q_Criterio, Q_Criterio_Filtro2);
}

// Uses the first grid that is set among Grid, cxGridTV and cxGridBandTV. Example: IDS_0 "Listagem
// " and caption "Clientes" give the title "Listagem Clientes".
void TF_EntryGrid5::B_PrintClick(forms::Control&) {
    forms::DataGrid* grid = Grid ? Grid : cxGridTV ? cxGridTV : cxGridBandTV;
    if (!grid || !printList) return;
    printList(*grid, siLang_F_EntryGrid5.text("IDS_0") + caption());
}

// The busy cursor lasts until return. A grid whose dataset is not a db::Query is left unsorted.
void TF_EntryGrid5::CliqueTitulo(forms::GridColumn& column) {
    forms::BusyCursor busy;
    auto* query = dynamic_cast<db::Query*>(column.grid().dataset());
    if (!query) return;
    reorder(*query, "ORDER BY " + framework::quotedIdentifier(column.fieldName()));
}

// The clicked column is ignored; the focused column decides. A column shown Ascending gives DESC,
// and any other order gives ASC. The query is found through the component named like the view,
// which must be a DataGrid with a Query dataset.
void TF_EntryGrid5::CliqueTituloCxGrid(forms::DataGrid& view, forms::GridColumn&) {
    forms::BusyCursor busy;
    if (view.columnCount() == 0) return;
    const forms::GridColumn& focused = view.column(view.focusedColumn());
    const char* direction = focused.sortOrder() == forms::SortOrder::Ascending ? "DESC" : "ASC";
    auto* owner = dynamic_cast<forms::DataGrid*>(findComponent(view.name()));
    auto* query = owner ? dynamic_cast<db::Query*>(owner->dataset()) : nullptr;
    if (!query) return;
    reorder(*query, "ORDER BY " + framework::quotedIdentifier(focused.fieldName()) + " " + direction);
}
