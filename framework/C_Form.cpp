/*
 * Adds to the older base window an exit button on the tool bar and a context-menu entry bound to
 * Escape. The button, menu and window events then reach the virtual handlers below, which screens
 * override.
 */
#include "framework/C_Form.h"

#include "framework/SingleWindow.h"

// Sair1 is created inside PopupMenu3, so PopupMenu3 must stay declared before Sair1.
TF_Single_Form::TF_Single_Form(std::string name)
    : TF_Global_Form(std::move(name)),
      B_Sair(ToolBar1.add<forms::SpeedButton>("B_Sair")),
      PopupMenu3(addComponent<forms::PopupMenu>("PopupMenu3")),
      Sair1(PopupMenu3.add("Sair1", "&Salir", {forms::vk::Escape, forms::NoModifier})) {
    B_Sair.setCaption("&Sair");
    B_Sair.setHint("Cerra la pantalla");  // Spanish in the template itself
    framework::styleToolButton(B_Sair, 80, 26);
    Sair1.setCommand(&B_Sair);
    framework::setUpSingleWindow(*this, PopupMenu3);
    framework::routeSingleWindowEvents(*this);
}

void TF_Single_Form::B_SairClick(forms::Control& sender) {
    TF_Global_Form::B_SairClick(sender);
    close();
}

void TF_Single_Form::Sair1Click(forms::MenuItem&) { B_Sair.click(); }

void TF_Single_Form::FormCreate(forms::Form&) { framework::repaintOpener(); }

void TF_Single_Form::FormShow(forms::Form&) {}

void TF_Single_Form::FormDestroy(forms::Form&) {}

void TF_Single_Form::FormKeyPress(forms::Control&, char32_t& key) {
    // Passing false makes Enter leave a multi-line text box too, instead of starting a new line in
    // it.
    framework::enterMovesOn(*this, key, false);
}
