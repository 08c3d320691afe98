#include "framework/C_Form5.h"

#include "platform/forms/Application.h"

TF_Single_Form5::TF_Single_Form5(std::string name)
    : TF_Global_Form5(std::move(name)),
      B_Sair(ToolBar1.add<forms::SpeedButton>("B_Sair")),
      PopupMenu3(addComponent<forms::PopupMenu>("PopupMenu3")),
      Sair1(PopupMenu3.add("Sair1", "&Sair", {forms::vk::Escape, forms::NoModifier})) {
    B_Sair.setCaption("&Sair");
    B_Sair.setHint("Fechar a tela");
    B_Sair.glyphAbove = true;
    framework::styleToolButton(B_Sair, 65, 26);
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

void TF_Single_Form5::B_SairClick(forms::Control&) { close(); }

void TF_Single_Form5::Sair1Click(forms::MenuItem&) { B_Sair.click(); }

// The window that opened this one repaints before this one loads its data.
void TF_Single_Form5::FormCreate(forms::Form&) {
    if (forms::hasApplication()) forms::application().processMessages();
}

void TF_Single_Form5::FormShow(forms::Form&) {}

void TF_Single_Form5::FormDestroy(forms::Form&) {}

void TF_Single_Form5::FormKeyPress(forms::Control&, char32_t& key) {
    framework::enterMovesOn(*this, key, true);
}
