#include "framework/ToolbarFrame.h"

#include "platform/forms/Grid.h"

namespace framework {

ToolbarFrame buildToolbarFrame(forms::Form& form) {
    auto& toolBarPanel = form.add<forms::Panel>("Panel_ToolBar");
    toolBarPanel.setAlign(forms::Align::Top);
    toolBarPanel.setHeight(37);
    toolBarPanel.setColor(forms::colors::White);
    auto& topPanel = toolBarPanel.add<forms::Panel>("Panel_TopToolBar");
    topPanel.setAlign(forms::Align::Top);
    topPanel.setHeight(5);
    topPanel.setColor(forms::colors::White);
    auto& toolBar = toolBarPanel.add<forms::ToolBar>("ToolBar1");
    toolBar.setAlign(forms::Align::Client);
    toolBar.setColor(forms::colors::White);
    toolBar.buttonWidth = 70;
    toolBar.buttonHeight = 26;
    auto& rule = toolBarPanel.add<forms::Bevel>("Bevel_Panel");
    rule.setAlign(forms::Align::Bottom);
    rule.setHeight(2);
    return {toolBarPanel, topPanel, toolBar, rule};
}

forms::SpeedButton& addToolButton(forms::ToolBar& bar, const char* name, const char* caption, const char* hint) {
    auto& b = bar.add<forms::SpeedButton>(name);
    b.setCaption(caption);
    b.setHint(hint);
    b.glyphAbove = true;
    styleToolButton(b, 65, 26);
    return b;
}

void styleToolButton(forms::Control& button, int width, int height) {
    button.setSize(width, height);
    button.flat = true;
    button.setFontColor(forms::colors::Navy);
    button.setFontStyle({.bold = true, .italic = false, .underline = false});
}

void enterMovesOn(forms::Form& form, char32_t& key, bool memoKeepsEnter) {
    if (key != U'\r') return;
    forms::Control* focused = form.activeControl();
    if (focused && focused->kind() == forms::ControlKind::DataGrid) {
        auto& grid = static_cast<forms::DataGrid&>(*focused);
        int next = grid.focusedColumn() + 1;
        grid.setFocusedColumn(next < grid.columnCount() ? next : 0);
        key = 0;
        return;
    }
    if (focused && memoKeepsEnter && focused->isMultiLine()) return;
    key = 0;
    form.selectNext(focused);
}

}  // namespace framework
