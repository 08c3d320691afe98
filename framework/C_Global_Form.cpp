/*
 * Builds the older base window: the shared toolbar strip, whose parts the public references name,
 * a fixed single border, and a place at the screen's centre.
 */
#include "framework/C_Global_Form.h"

TF_Global_Form::TF_Global_Form(std::string name)
    : Form(std::move(name)),
      frame_(framework::buildToolbarFrame(*this)),
      Panel_ToolBar(frame_.toolBarPanel),
      Panel_TopToolBar(frame_.topPanel),
      ToolBar1(frame_.toolBar),
      Bevel_Panel(frame_.rule) {
    setCaption("<Inserir um Título>");
    setBorderStyle(forms::BorderStyle::Single);
    setPosition(forms::FormPosition::ScreenCenter);
}

void TF_Global_Form::B_SairClick(forms::Control&) { close(); }
