/*
 * Builds the newer base window: the shared toolbar strip and its named parts, with a placeholder
 * caption.
 */
#include "framework/C_Global_Form5.h"

TF_Global_Form5::TF_Global_Form5(std::string name)
    : Form(std::move(name)),
      frame_(framework::buildToolbarFrame(*this)),
      Panel_ToolBar(frame_.toolBarPanel),
      Panel_TopToolBar(frame_.topPanel),
      ToolBar1(frame_.toolBar),
      Bevel_Panel(frame_.rule) {
    setCaption("<Inserir um Título>");
}
