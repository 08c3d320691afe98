/*
 * Implements the multi-select search for report filters on SearchDialog. prepare binds the
 * caller's fields to a fixed grid: one check-box column, nine data columns and a hidden activity
 * column. It then opens the statement and fills the column list, and FormShow starts the first
 * search. Each search rebuilds the statement from parametrosPesquisa, lets beforeSearchOpen add
 * the active or inactive condition, and may confirm by itself. In multi-select mode the SEL field
 * holds the check marks; Open reads the chosen keys and resets parametrosPesquisa, as a close
 * without OK does.
 */
#include "lookup/C_PesquisaGlobal5Report.h"

#include <algorithm>

#include "platform/db/Error.h"
#include "platform/db/Text.h"
#include "platform/forms/Application.h"

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

namespace {

// View columns 1 to 9; column 0 is the check-box column and column 10 the activity column, in the
// order the constructor adds them.
constexpr int kViewDataColumns = 9;
constexpr forms::Color kSelectedBackground = forms::Color::rgb(10, 36, 106);

forms::SpeedButton& glyphButton(forms::Panel& panel, const char* name, const char* hint) {
    auto& b = panel.add<forms::SpeedButton>(name);
    b.setHint(hint);
    b.setFlat(true);
    b.setSize(26, 26);
    return b;
}

// The nine data columns, bound to the statement's fields at every call.
std::vector<forms::GridColumn*> addDataColumns(forms::DataGrid& view) {
    std::vector<forms::GridColumn*> columns;
    for (int i = 2; i <= 10; ++i) {
        auto& c = view.addColumn("cxGrid1DBTableView1Column" + std::to_string(i), "", "");
        c.setEditable(false);
        c.setHeaderAlignment(forms::Alignment::Center);
        columns.push_back(&c);
    }
    // sizeColumnsToContent keeps this first data column at 50 pixels or wider.
    columns.front()->setMinWidth(50);
    return columns;
}

}  // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report()
    : SearchDialog("F_PesquisaGlobal5Report", lookup::comparisons5()),
      cxGrid1(add<forms::Panel>("cxGrid1")),
      cxGrid1DBTableView1(cxGrid1.add<forms::DataGrid>("cxGrid1DBTableView1", forms::ControlKind::GridView)),
      grdColunSelecionado(cxGrid1DBTableView1.addColumn("grdColunSelecionado", "", "", 41)),
      dataColumns(addDataColumns(cxGrid1DBTableView1)),
      grdAtivo(cxGrid1DBTableView1.addColumn("grdAtivo", "", "")),
      pnlAtivo(add<forms::Panel>("pnlAtivo")),
      chkAtivos(pnlAtivo.add<forms::CheckBox>("chkAtivos")),
      chkInativos(pnlAtivo.add<forms::CheckBox>("chkInativos")),
      pnlMultiplasSelecao(add<forms::Panel>("pnlMultiplasSelecao")),
      b_SelecionarTodos(glyphButton(pnlMultiplasSelecao, "b_SelecionarTodos", "Selecionar Todos")),
      b_DesmarcarTodos(glyphButton(pnlMultiplasSelecao, "b_DesmarcarTodos", "Desmarcar Todos")),
      b_InverterSelecao(glyphButton(pnlMultiplasSelecao, "b_InverterSelecao", "Inverter Seleção")) {
    setClientSize(526, 380);
    cxGrid1.setAlign(forms::Align::Client);
    cxGrid1DBTableView1.setAlign(forms::Align::Client);
    cxGrid1DBTableView1.setTabStop(true);
    cxGrid1DBTableView1.bind(&DataSource1);
    cxGrid1DBTableView1.setEditing(true);
    cxGrid1DBTableView1.setPopupMenu(&PopupMenu1);
    grdColunSelecionado.setCheckBox(true);
    grdColunSelecionado.setCheckValues("1", "0");
    grdAtivo.setVisible(false);
    pnlAtivo.setAlign(forms::Align::Top);
    chkAtivos.setCaption("Ativos");
    chkInativos.setCaption("Inativos");
    chkAtivos.setChecked(true);
    pnlMultiplasSelecao.setAlign(forms::Align::Bottom);
    // Set before any open, so the SEL edits that markRows and the double click post have UPD_Query
    // to go through.
    Query.cachedUpdates = true;
    Query.updateObject = &UPD_Query;

    B_Localiza.onClick = [this](forms::Control& s) { B_LocalizaClick(s); };
    Pesquisar1.onClick = [this](forms::MenuItem&) { search(); };
    Localizar1.onClick = [this](forms::MenuItem&) {
        if (search()) cxGrid1DBTableView1.setFocus();
    };
    Word_Search.onKeyDown = [this](forms::Control&, forms::KeyStroke& key) {
        if (key.code == forms::vk::Return) {
            key.code = 0;
            search();
        }
    };
    // While FormShow resets the boxes, settingBoxes_ keeps any click raised then from starting a
    // search; FormShow dispatches one search itself.
    auto boxClick = [this](forms::Control&) {
        if (!settingBoxes_) search();
    };
    chkAtivos.onClick = boxClick;
    chkInativos.onClick = boxClick;
    cxGrid1DBTableView1.onDblClick = [this](forms::Control&) {
        if (!Query.active() || Query.isEmpty()) return;
        // In multi-select mode the double-clicked row is checked first, so result returns it with
        // the others.
        if (parametrosPesquisa.utilizaMultiplasSelecao) {
            Query.edit();
            Query.fieldByName("SEL").setValue(1);
            Query.post();
        }
        B_OK.click();
    };
    cxGrid1DBTableView1.onCustomDrawCell = [this](forms::DataGrid&, const forms::CellDraw& cell,
                                                  forms::CellStyle& style) { drawCell(cell, style); };
    b_SelecionarTodos.onClick = [this](forms::Control& s) { b_SelecionarTodosClick(s); };
    b_DesmarcarTodos.onClick = [this](forms::Control& s) { b_DesmarcarTodosClick(s); };
    b_InverterSelecao.onClick = [this](forms::Control& s) { b_InverterSelecaoClick(s); };
    onShow = [this](forms::Form& s) { FormShow(s); };
    onClose = [this](forms::Form&, forms::CloseAction&) {
        // Cancel or any other close discards the parameters here; on OK, Open resets them only
        // after result has read them.
        if (modalResult() != forms::ModalResult::Ok) parametrosPesquisa.reset();
    };
    parametrosPesquisa.reset();
}

std::vector<std::string> TF_PesquisaGlobal5Report::baseStatement() const {
    return {"SELECT T.*  FROM (", parametrosPesquisa.Sql, ") T ", lookup::kWhereMarker, lookup::kOrderMarker};
}

void TF_PesquisaGlobal5Report::beforeSearchOpen() {
    // Without the activity panel nothing is added. The condition is appended at the end, which
    // search has just rebuilt to end with the order marker after runSearch's WHERE line. Both
    // boxes checked add an empty line, so no filter applies.
    if (!pnlAtivo.visible()) return;
    const std::string& name = parametrosPesquisa.nomeCampoAtivo;
    if (chkAtivos.checked() && !chkInativos.checked())
        Query.sql().add(" AND " + name + " = 1 ");
    else if (chkInativos.checked() && !chkAtivos.checked())
        Query.sql().add(" AND " + name + " = 0 ");
    else
        Query.sql().add("");
}

bool TF_PesquisaGlobal5Report::search() {
    // With the activity panel shown and neither situation checked, the search stops and returns
    // false, so Localizar1 leaves focus where it is.
    if (pnlAtivo.visible() && !chkAtivos.checked() && !chkInativos.checked()) {
        forms::application().messageBox(forms::MessageKind::Information,
                                        "Informe uma das situações, \"Ativo\" ou \"Inativo\" !");
        return false;
    }
    // Every search starts again from the caller's statement: check marks set so far are lost.
    setStatement(baseStatement());
    return searchAndConfirm();
}

void TF_PesquisaGlobal5Report::B_LocalizaClick(forms::Control&) { search(); }

void TF_PesquisaGlobal5Report::FormShow(forms::Form&) {
    if (tag == 1) {
        Word_Search.setFocus();
        Word_Search.selectAll();
    } else {
        cxGrid1DBTableView1.setFocus();
    }
    // Each show starts from Ativos only, whatever the boxes held at the last close.
    settingBoxes_ = true;
    chkInativos.setChecked(false);
    chkAtivos.setChecked(true);
    settingBoxes_ = false;
    // A failing first search shows the error dialog and leaves the window open.
    forms::application().dispatch([this] { search(); });
}

void TF_PesquisaGlobal5Report::markRows(Mark mark) {
    // Walks every row from the first, editing and posting SEL on each, then returns to the row
    // that was current. Invert turns 0 into 1 and any other value into 0.
    if (!Query.active() || Query.isEmpty()) return;
    const int current = Query.recNo();
    Query.first();
    while (!Query.eof()) {
        if (!Query.active()) Query.open();
        Query.edit();
        db::Field& sel = Query.fieldByName("SEL");
        int value = mark == Mark::All ? 1 : mark == Mark::None ? 0 : (sel.asInteger() == 0 ? 1 : 0);
        sel.setValue(value);
        Query.post();
        Query.next();
    }
    Query.moveTo(current);
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick(forms::Control&) { markRows(Mark::All); }
void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick(forms::Control&) { markRows(Mark::None); }
void TF_PesquisaGlobal5Report::b_InverterSelecaoClick(forms::Control&) { markRows(Mark::Invert); }

void TF_PesquisaGlobal5Report::drawCell(const forms::CellDraw& cell, forms::CellStyle& style) const {
    if (cell.selected) {
        style.text = forms::colors::White;
        style.background = kSelectedBackground;
        return;
    }
    // Without the activity panel every row counts as active. Otherwise a row is active only when
    // its hidden activity cell reads 1, and inactive rows draw in red.
    const bool active = !pnlAtivo.visible() || cell.valueOf(grdAtivo).asString() == "1";
    style.text = active ? forms::colors::Black : forms::colors::Red;
}

void TF_PesquisaGlobal5Report::sizeColumnsToContent() {
    // Only the rows read so far: a large list still opens at once.
    auto& view = cxGrid1DBTableView1;
    view.readRows(100);
    for (int c = 0; c < view.columnCount(); ++c) {
        forms::GridColumn& column = view.column(c);
        if (column.checkBox()) continue;
        // The width is seven pixels per character of the longest caption or cell, plus 12, and
        // never below the column's minimum: 20 characters give 152.
        size_t chars = column.caption().size();
        for (int r = 0; r < view.rowCount(); ++r) chars = std::max(chars, view.cellText(r, column).size());
        column.setWidth(std::max(column.minWidth(), static_cast<int>(chars) * 7 + 12));
    }
}

void TF_PesquisaGlobal5Report::prepare() {
    TParametrosPesquisa& p = parametrosPesquisa;
    const bool multi = p.utilizaMultiplasSelecao;
    pnlMultiplasSelecao.setVisible(multi);
    grdColunSelecionado.setVisible(multi);
    // Any occurrence of ATIVO in the statement text, in any letter case, turns on the activity
    // filter under that name.
    if (p.nomeCampoAtivo.empty() && db::upperAscii(p.Sql).find("ATIVO") != std::string::npos)
        p.nomeCampoAtivo = "ATIVO";
    pnlAtivo.setVisible(!p.nomeCampoAtivo.empty());
    grdAtivo.setFieldName(p.nomeCampoAtivo);

    setStatement(baseStatement());
    Query.open();

    B_Localiza.setVisible(true);
    Panel1.setVisible(true);
    Pesquisar1.setEnabled(true);
    std::vector<std::string> names;
    int activity = -1;
    for (int i = 0; i < Query.fieldCount(); ++i) {
        const std::string& name = Query.fieldDefs()[i].name;
        names.push_back(name);
        if (!p.nomeCampoAtivo.empty() && db::upperAscii(name) == p.nomeCampoAtivo) activity = i;
        // In multi-select mode field 0 feeds view column 0, the check-box column. Otherwise field
        // i goes to view column i + 1 and column 0 stays hidden.
        const int viewColumn = multi ? i : i + 1;
        // Fields past the ninth data column get no view column, and column 10, the activity
        // column, is not rebound here.
        if (viewColumn < 1 + kViewDataColumns) {
            forms::GridColumn& column = cxGrid1DBTableView1.column(viewColumn);
            column.setFieldName(name);
            if (viewColumn > 0) {
                column.setCaption(name);
                // Bound again: a column hidden by an earlier call with fewer columns shows.
                column.setVisible(true);
            }
        }
    }
    if (activity >= 0) names.erase(names.begin() + activity);
    // Columns from shown to 9 are hidden. Example: not multi, fields COD, NOME and ATIVO bind
    // columns 1 to 3. Dropping ATIVO leaves 2 names, so shown is 3 and columns 3 to 9 hide,
    // ATIVO's among them.
    const int shown = static_cast<int>(names.size()) + (multi ? 0 : 1);
    // max keeps column 0 out of this loop; its visibility follows utilizaMultiplasSelecao alone.
    for (int c = std::max(shown, 1); c <= kViewDataColumns; ++c)
        cxGrid1DBTableView1.column(c).setVisible(false);
    if (multi) grdColunSelecionado.setCaption("");
    // Counted after the activity field is removed but before SEL is; SEL, COD and NOME make three
    // names and keep the automatic width.
    columnAutoWidth = names.size() <= 3;
    if (!columnAutoWidth) sizeColumnsToContent();
    if (multi) {
        auto sel = std::find_if(names.begin(), names.end(),
                                [](const std::string& n) { return db::upperAscii(n) == "SEL"; });
        if (sel != names.end()) names.erase(sel);
    }
    ComboBox1.setItems(names);
    // DefaultField is 1-based over the list as it now stands, without the activity field or SEL.
    const int field = static_cast<int>(p.DefaultField.asInteger()) - 1;
    ComboBox1.setItemIndex(field >= 0 && field < static_cast<int>(names.size()) ? field : -1);
    ComboBox2.setItemIndex(static_cast<int>(p.DefaultOperator.asInteger()) - 1);
    tag = 1;
}

std::vector<std::string> TF_PesquisaGlobal5Report::result() {
    std::vector<std::string> keys;
    if (!Query.active() || Query.isEmpty()) return keys;
    const bool multi = parametrosPesquisa.utilizaMultiplasSelecao;
    // In multi-select mode ResultField is used unchanged as the index, so it counts from the field
    // after the first: with SEL, COD and NOME, ResultField 1 reads COD. Otherwise ResultField 1
    // reads field 0 of the current row.
    const int index = static_cast<int>(parametrosPesquisa.ResultField.asInteger()) - (multi ? 0 : 1);
    if (!multi) {
        keys.push_back(Query.field(index).asString());
        return keys;
    }
    // A lone row is returned whether or not it is checked.
    if (Query.recordCount() == 1) {
        Query.first();
        keys.push_back(Query.field(index).asString());
        return keys;
    }
    db::Field& sel = Query.fieldByName("SEL");
    for (Query.first(); !Query.eof(); Query.next())
        if (sel.asInteger() == 1) keys.push_back(Query.field(index).asString());
    return keys;
}

std::optional<std::vector<std::string>> TF_PesquisaGlobal5Report::Open() {
    // Stays empty on cancel. Only an OK close with an active query fills it, possibly with an
    // empty list when no row is checked.
    std::optional<std::vector<std::string>> keys;
    try {
        prepare();
        if (showModal() == forms::ModalResult::Ok) {
            // A failed search left no rows to read: that is a failure, not an empty choice.
            if (Query.active()) keys = result();
            // Reset only after result, which reads ResultField and utilizaMultiplasSelecao from
            // these parameters.
            parametrosPesquisa.reset();
        }
        Query.close();
    } catch (...) {
        // The caller cannot tell a failure from a cancel; nothing is shown.
        parametrosPesquisa.reset();
        try {
            Query.close();
        } catch (...) {
        }
        return std::nullopt;
    }
    return keys;
}
