/*
 * The newer single window: an exit button with its caption below the picture, and an Escape entry
 * in the context menu that clicks it. Its events reach the virtual handlers below.
 */
#include "framework/C_Form5.h"

#include "framework/SingleWindow.h"

TF_Single_Form5::TF_Single_Form5(std::string name)
    : TF_Global_Form5(std::move(name)),
      B_Sair(ToolBar1.add<forms::SpeedButton>("B_Sair")),
      PopupMenu3(addComponent<forms::PopupMenu>("PopupMenu3")),
      Sair1(PopupMenu3.add("Sair1", "&Sair", {forms::vk::Escape, forms::NoModifier})) {
    B_Sair.setCaption("&Sair");
    B_Sair.setHint("Fechar a tela");
    B_Sair.setGlyphAbove(true);
    framework::styleToolButton(B_Sair, 65, 26);
    Sair1.setCommand(&B_Sair);
    framework::setUpSingleWindow(*this, PopupMenu3);
    framework::routeSingleWindowEvents(*this);
}

// The newer base window has no exit handler of its own, so closing is the whole action.
void TF_Single_Form5::B_SairClick(forms::Control&) { close(); }

void TF_Single_Form5::Sair1Click(forms::MenuItem&) { B_Sair.click(); }

void TF_Single_Form5::FormCreate(forms::Form&) { framework::repaintOpener(); }

void TF_Single_Form5::FormShow(forms::Form&) {}

void TF_Single_Form5::FormDestroy(forms::Form&) {}

void TF_Single_Form5::FormKeyPress(forms::Control&, char32_t& key) {
    framework::enterMovesOn(*this, key, true);
}
