/*
 * Builds the search dialog that confirms by itself: each search command goes through
 * searchAndConfirm, which clicks OK when exactly one row matches. Open wraps the caller's
 * statement between the WHERE and ORDER markers, with an optional initial ORDER BY after the order
 * marker, opens it and shows it modally. A title click reorders through orderBy. A ROWID column,
 * matched in any letter case, is hidden after every open and left out of the column list.
 */
#include "lookup/C_PesquisaGlobal5.h"

#include "framework/StatementText.h"
#include "platform/db/Text.h"

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

TF_PesquisaGlobal5::TF_PesquisaGlobal5()
    : SearchDialog("F_PesquisaGlobal5", lookup::comparisons5()),
      DBGrid1(add<forms::DataGrid>("DBGrid1", forms::ControlKind::DataGrid)) {
    setClientSize(540, 438);
    setUpResultGrid(DBGrid1);

    B_Localiza.onClick = [this](forms::Control& s) { B_LocalizaClick(s); };
    Pesquisar1.onClick = [this](forms::MenuItem&) { search(); };
    Localizar1.onClick = [this](forms::MenuItem& s) { Localizar1Click(s); };
    // Reached only when the search box's menu did not take Enter.
    Word_Search.onKeyDown = [this](forms::Control&, forms::KeyStroke& key) {
        if (key.code == forms::vk::Return) {
            key.code = 0;
            search();
        }
    };
    DBGrid1.onDblClick = [this](forms::Control&) { B_OK.click(); };
    DBGrid1.onTitleClick = [this](forms::DataGrid& g, forms::GridColumn& c) { DBGrid1TitleClick(g, c); };
    // Hooked to afterOpen so ROWID is hidden again after each open, whether it comes from Open, a
    // search or a title click.
    Query.afterOpen = [this](db::Dataset&) { hideRowId(); };
    onShow = [this](forms::Form& s) { FormShow(s); };
}

void TF_PesquisaGlobal5::hideRowId() {
    for (int i = 0; i < DBGrid1.columnCount(); ++i)
        if (db::upperAscii(DBGrid1.column(i).fieldName()) == "ROWID") DBGrid1.column(i).setVisible(false);
}

bool TF_PesquisaGlobal5::search() { return searchAndConfirm(); }

void TF_PesquisaGlobal5::B_LocalizaClick(forms::Control&) { search(); }

void TF_PesquisaGlobal5::Localizar1Click(forms::MenuItem&) {
    // searchAndConfirm returns true only when nothing matched; a single match has already clicked
    // OK.
    if (search()) DBGrid1.setFocus();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(forms::DataGrid&, forms::GridColumn& column) {
    orderBy(column.fieldName());
}

void TF_PesquisaGlobal5::FormShow(forms::Form&) {
    if (tag == 1) {
        Word_Search.setFocus();
        Word_Search.selectAll();
    } else {
        DBGrid1.setFocus();
    }
}

db::Variant TF_PesquisaGlobal5::Open(const std::string& SQL, int ResultField, int DefaultField,
                                     int DefaultOperator, pgStyle Style, const std::string& OrderField) {
    std::vector<std::string> lines{"SELECT * FROM (", SQL, ")", lookup::kWhereMarker, lookup::kOrderMarker};
    const std::string order = db::trimBlanks(OrderField);
    // Placed after the order marker, so runSearch, which removes only lines before that marker,
    // keeps this ordering.
    if (!order.empty()) lines.push_back("ORDER BY " + framework::quotedIdentifier(order));
    setStatement(lines);
    Query.open();

    const bool words = Style == pgWordSearch;
    B_Localiza.setVisible(words);
    Panel1.setVisible(words);
    Pesquisar1.setEnabled(words);
    if (words) {
        std::vector<std::string> names;
        int rowId = -1;
        for (int i = 0; i < Query.fieldCount(); ++i) {
            names.push_back(Query.fieldDefs()[i].name);
            if (db::upperAscii(names.back()) == "ROWID") rowId = i;
        }
        int selected = DefaultField - 1;
        // The ROWID column counts for DefaultField but is not offered.
        if (rowId >= 0) {
            names.erase(names.begin() + rowId);
            // Example: with fields ROWID, CODIGO and NOME, DefaultField 3 gives selected 2.
            // Removing ROWID lowers it to 1, so NOME is chosen.
            if (selected > rowId) --selected;
        }
        ComboBox1.setItems(names);
        ComboBox1.setItemIndex(selected >= 0 && selected < static_cast<int>(names.size()) ? selected : -1);
        ComboBox2.setItemIndex(DefaultOperator - 1);
        tag = 1;
    } else {
        tag = 0;
    }

    // ResultField still counts ROWID, because it indexes the query's fields and not the list.
    return showAndTakeResult(ResultField);
}
