#pragma once

#include "framework/C_Global_Form5.h"
#include "platform/forms/Menu.h"

// The newer single window: "&Sair" on the toolbar, Escape closes, Enter moves to the next field
// except in a multi-line text box, where it starts a new line.
class TF_Single_Form5 : public TF_Global_Form5 {
  public:
    explicit TF_Single_Form5(std::string name = "F_Single_Form5");

    forms::SpeedButton& B_Sair;
    forms::PopupMenu& PopupMenu3;
    forms::MenuItem& Sair1;

    virtual void B_SairClick(forms::Control& sender);
    virtual void Sair1Click(forms::MenuItem& sender);
    virtual void FormCreate(forms::Form& sender);
    virtual void FormShow(forms::Form& sender);
    virtual void FormDestroy(forms::Form& sender);
    virtual void FormKeyPress(forms::Control& sender, char32_t& key);
};
