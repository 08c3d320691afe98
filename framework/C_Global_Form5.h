#pragma once

#include "framework/ToolbarFrame.h"

// The newer base window: the same white toolbar strip.
class TF_Global_Form5 : public forms::Form {
    framework::ToolbarFrame frame_;  // built before the members that name its parts

  public:
    explicit TF_Global_Form5(std::string name = "F_Global_Form5");

    forms::Panel& Panel_ToolBar;
    forms::Panel& Panel_TopToolBar;
    forms::ToolBar& ToolBar1;
    forms::Bevel& Bevel_Panel;
};
