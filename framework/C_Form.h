#pragma once

#include "framework/C_Global_Form.h"
#include "platform/forms/Menu.h"

// The older single window: "&Sair" on the toolbar, Escape closes, Enter moves to the next field
// (also out of a multi-line text box).
class TF_Single_Form : public TF_Global_Form {
  public:
    explicit TF_Single_Form(std::string name = "F_Single_Form");

    forms::SpeedButton& B_Sair;
    forms::PopupMenu& PopupMenu3;
    forms::MenuItem& Sair1;

    void B_SairClick(forms::Control& sender) override;
    virtual void Sair1Click(forms::MenuItem& sender);
    virtual void FormCreate(forms::Form& sender);
    virtual void FormShow(forms::Form& sender);
    virtual void FormDestroy(forms::Form& sender);
    virtual void FormKeyPress(forms::Control& sender, char32_t& key);
};
