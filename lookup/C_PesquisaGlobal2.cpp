/*
 * Builds the second search dialog on the shared SearchDialog base. Open wraps the caller's
 * statement between the WHERE and ORDER markers, opens it, fills the column list for a word search
 * and shows the dialog modally through showAndTakeResult. The search button, Pesquisar1 and
 * Localizar1 all call runSearch and ignore its result, so a single match is not confirmed on its
 * own; OK, OK1 or a grid double click confirm. tag, set by Open, tells FormShow where focus
 * starts.
 */
#include "lookup/C_PesquisaGlobal2.h"

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2()
    : SearchDialog("F_PesquisaGlobal2", lookup::comparisons2()),
      DBGrid1(add<forms::DataGrid>("DBGrid1", forms::ControlKind::DataGrid)),
      B_Pesquisa(Panel1.add<forms::Button>("B_Pesquisa")) {
    setClientSize(705, 440);
    B_Localiza.setVisible(false);
    B_Pesquisa.setCaption("&Pesquisar");
    B_Pesquisa.setBounds(530, 5, 90, 25);
    B_Pesquisa.setTabStop(true);
    Pesquisar1.setCaption("&Pesquisar");
    Localizar1.setCaption("&Localizar");
    // The Enter menu belongs to the whole search panel here.
    Word_Search.setPopupMenu(nullptr);
    Panel1.setPopupMenu(&PopupMenu2);
    setUpResultGrid(DBGrid1);

    B_Pesquisa.onClick = [this](forms::Control& s) { B_PesquisaClick(s); };
    Pesquisar1.onClick = [this](forms::MenuItem&) { runSearch(); };
    Localizar1.onClick = [this](forms::MenuItem&) {
        runSearch();
        DBGrid1.setFocus();
    };
    DBGrid1.onDblClick = [this](forms::Control&) { B_OK.click(); };
    DBGrid1.onTitleClick = [this](forms::DataGrid& g, forms::GridColumn& c) { DBGrid1TitleClick(g, c); };
    onShow = [this](forms::Form& s) { FormShow(s); };
}

void TF_PesquisaGlobal2::B_PesquisaClick(forms::Control&) { runSearch(); }

void TF_PesquisaGlobal2::DBGrid1TitleClick(forms::DataGrid&, forms::GridColumn& column) {
    orderBy(column.fieldName());
}

void TF_PesquisaGlobal2::FormShow(forms::Form&) {
    // canFocus covers a search box that cannot take focus; focus then falls to the grid instead.
    if (tag == 1 && Word_Search.canFocus()) {
        Word_Search.setFocus();
        Word_Search.selectAll();
    } else {
        DBGrid1.setFocus();
    }
}

db::Variant TF_PesquisaGlobal2::Open(const std::string& SQL, int ResultField, int DefaultField,
                                     int DefaultOperator, pgStyle Style) {
    setStatement({"SELECT * FROM (", SQL, ")", lookup::kWhereMarker, lookup::kOrderMarker});
    Query.open();
    const bool words = Style == pgWordSearch;
    Panel1.setVisible(words);
    Pesquisar1.setEnabled(words);
    if (words) {
        std::vector<std::string> names;
        for (int i = 0; i < Query.fieldCount(); ++i) names.push_back(Query.fieldDefs()[i].name);
        ComboBox1.setItems(names);
        // DefaultField is 1-based over every field, ROWID included; a value out of range selects
        // nothing, e.g. 0 or 7 with six fields gives -1.
        ComboBox1.setItemIndex(
            DefaultField >= 1 && DefaultField <= static_cast<int>(names.size()) ? DefaultField - 1 : -1);
        // Indexes comparisons2, where 1 is Contendo, so one number picks a different comparison
        // than in the fifth dialog: 3 is Finalizado here and Contendo there.
        ComboBox2.setItemIndex(DefaultOperator - 1);
        tag = 1;
    } else {
        tag = 0;
    }
    return showAndTakeResult(ResultField);
}
