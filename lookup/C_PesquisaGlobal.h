#pragma once

#include <string>
#include <vector>

#include "framework/C_Global_Form.h"
#include "lookup/C_PesquisaGlobalBase.h"
#include "platform/forms/Grid.h"

namespace lookup::detail {
struct FirstQuery {
    db::Query query{db::kDataBase};
};
}  // namespace lookup::detail

// The first generation of the search dialog: the caller fills `Query` (with a parameter
// WordSearch when it wants the search), `ResultField` and `WordSearch`, then calls Open.
class TF_PesquisaGlobal : private lookup::detail::FirstQuery, public TF_Global_Form {
  public:
    TF_PesquisaGlobal();

    db::Query& Query;
    forms::DataSource& DataSource1;
    forms::SpeedButton& B_OK;
    forms::SpeedButton& B_Cancela;
    forms::Panel& Panel1;
    forms::Edit& Word_Search;
    forms::Label& Label1;  // "Modo de Pesquisa:"
    lookup::RadioButton& RadioConteudo;
    lookup::RadioButton& RadioIniciado;
    lookup::RadioButton& RadioFinalizado;
    forms::Button& B_Pesquisa;
    forms::DataGrid& DBGrid1;
    forms::PopupMenu& PopupMenu1;  // the grid's
    forms::MenuItem& Pesquisar1;
    forms::MenuItem& OK1;
    forms::MenuItem& Cancela1;
    forms::PopupMenu& PopupMenu2;  // the search panel's
    forms::MenuItem& Pesquisar2;

    int ResultField = 1;
    bool WordSearch = false;
    forms::Form* TableForm = nullptr;

    db::Variant Open();
    // Column `index` (1-based) of the last confirmed row.
    db::Variant GetResults(int index) const;

    void B_PesquisaClick(forms::Control& sender);
    void DBGrid1TitleClick(forms::DataGrid& sender, forms::GridColumn& column);
    void FormShow(forms::Form& sender);

  private:
    void reopen(const std::vector<db::Param>& params);
    std::vector<db::Variant> results_;
};

extern TF_PesquisaGlobal* F_PesquisaGlobal;
