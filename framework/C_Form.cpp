#include "framework/C_Form.h"

#include "platform/forms/Application.h"

TF_Single_Form::TF_Single_Form(std::string name)
    : TF_Global_Form(std::move(name)),
      B_Sair(ToolBar1.add<forms::SpeedButton>("B_Sair")),
      PopupMenu3(addComponent<forms::PopupMenu>("PopupMenu3")),
      Sair1(PopupMenu3.add("Sair1", "&Salir", {forms::vk::Escape, forms::NoModifier})) {
    B_Sair.setCaption("&Sair");
    B_Sair.setHint("Cerra la pantalla");  // Spanish in the template itself
    framework::styleToolButton(B_Sair, 80, 26);
    setPopupMenu(&PopupMenu3);
    borderStyle = forms::BorderStyle::Sizeable;
    systemMenu = true;
    minimizeButton = true;
    maximizeButton = false;
    keyPreview = true;

    B_Sair.onClick = [this](forms::Control& sender) { B_SairClick(sender); };
    Sair1.onClick = [this](forms::MenuItem& sender) { Sair1Click(sender); };
    onCreate = [this](forms::Form& sender) { FormCreate(sender); };
    onShow = [this](forms::Form& sender) { FormShow(sender); };
    onDestroy = [this](forms::Form& sender) { FormDestroy(sender); };
    onKeyPress = [this](forms::Control& sender, char32_t& key) { FormKeyPress(sender, key); };
}

void TF_Single_Form::B_SairClick(forms::Control& sender) {
    TF_Global_Form::B_SairClick(sender);
    close();
}

void TF_Single_Form::Sair1Click(forms::MenuItem&) { B_Sair.click(); }

// The window that opened this one repaints before this one loads its data.
void TF_Single_Form::FormCreate(forms::Form&) {
    if (forms::hasApplication()) forms::application().processMessages();
}

void TF_Single_Form::FormShow(forms::Form&) {}

void TF_Single_Form::FormDestroy(forms::Form&) {}

void TF_Single_Form::FormKeyPress(forms::Control&, char32_t& key) {
    framework::enterMovesOn(*this, key, false);
}
