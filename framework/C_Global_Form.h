#pragma once

#include "framework/ToolbarFrame.h"

// The older base window: the white toolbar strip, single border, centred on the screen.
class TF_Global_Form : public forms::Form {
    framework::ToolbarFrame frame_;  // built before the members that name its parts

  public:
    explicit TF_Global_Form(std::string name = "F_Global_Form");

    forms::Panel& Panel_ToolBar;
    forms::Panel& Panel_TopToolBar;
    forms::ToolBar& ToolBar1;
    forms::Bevel& Bevel_Panel;

    virtual void B_SairClick(forms::Control& sender);
};
