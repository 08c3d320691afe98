#pragma once

#include "framework/C_Form5.h"
#include "platform/forms/Grid.h"

// The consultation window: search, details, print and chart commands, and re-sorting of the
// query behind a plain data grid when a column title is clicked.
class TF_Consult_Form5 : public TF_Single_Form5 {
  public:
    explicit TF_Consult_Form5(std::string name = "F_Consult_Form5");

    forms::Bevel& ToolButton1;  // divider
    forms::SpeedButton& B_Localiza;
    forms::SpeedButton& b_detalhe;
    forms::SpeedButton& b_imprime;
    forms::SpeedButton& b_grafico;

    // Takes the focus away from the focused control; derived windows then run their search.
    virtual void B_LocalizaClick(forms::Control& sender);
    // Re-sorts the query behind the column's grid by the column's field.
    virtual void CliqueTitulo(forms::GridColumn& column);
};
