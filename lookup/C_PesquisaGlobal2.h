#pragma once

#include <string>

#include "lookup/C_PesquisaGlobalBase.h"
#include "platform/forms/Grid.h"

// The second generation of the search dialog: no initial ordering, "Contendo" first among the
// comparisons, a ROWID column shown like any other and no confirmation by the search itself.
class TF_PesquisaGlobal2 : public lookup::SearchDialog {
  public:
    TF_PesquisaGlobal2();

    forms::DataGrid& DBGrid1;
    forms::Button& B_Pesquisa;

    db::Variant Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator,
                     pgStyle Style);

    void B_PesquisaClick(forms::Control& sender);
    void DBGrid1TitleClick(forms::DataGrid& sender, forms::GridColumn& column);
    void FormShow(forms::Form& sender);
};

extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
