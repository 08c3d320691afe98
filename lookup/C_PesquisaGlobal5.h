#pragma once

#include <string>

#include "lookup/C_PesquisaGlobalBase.h"
#include "platform/forms/Grid.h"

// The search dialog in use: the caller's statement in a grid, narrowed by a search word on a
// chosen column or reordered by a title click; returns one column of the confirmed row.
class TF_PesquisaGlobal5 : public lookup::SearchDialog {
  public:
    TF_PesquisaGlobal5();

    forms::DataGrid& DBGrid1;

    // Modal; the value of column `ResultField` (1-based) of the confirmed row, or Null.
    db::Variant Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator,
                     pgStyle Style, const std::string& OrderField);

    void B_LocalizaClick(forms::Control& sender);
    void Localizar1Click(forms::MenuItem& sender);
    void DBGrid1TitleClick(forms::DataGrid& sender, forms::GridColumn& column);
    void FormShow(forms::Form& sender);

  private:
    // The search of every command; false when the command must end there.
    bool search();
    void hideRowId();
};

extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
