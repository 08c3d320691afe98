/*
 * Builds the white toolbar strip of the base windows, styles toolbar buttons with the picture of
 * their command, and gives Enter its meaning in those windows. Buttons are matched to pictures
 * only by name.
 */
#include "framework/ToolbarFrame.h"

#include "platform/db/Text.h"
#include "platform/forms/Grid.h"

namespace framework {

namespace {

// The picture of each toolbar command, by the button's name in every template and screen.
struct CommandIcon {
    const char* button;
    const char* icon;
};
// The table is searched case-insensitively from the top, so the first matching name wins; B_Print
// and B_Imprime share one picture.
const CommandIcon kCommandIcons[] = {
    {"B_Novo", "new"},
    {"B_Altera", "edit"},
    {"B_Exclui", "delete"},
    {"B_Grava", "save"},
    {"B_Sair", "exit"},
    {"B_Localiza", "find"},
    {"B_Pesquisa_Principal", "search"},
    {"B_Filtro", "filter"},
    {"B_Print", "print"},
    {"B_Imprime", "print"},
    {"b_detalhe", "details"},
    {"b_legenda", "help"},
};

}  // namespace

const char* commandIcon(const std::string& buttonName) {
    for (const CommandIcon& c : kCommandIcons)
        if (db::equalsNoCase(buttonName, c.button)) return c.icon;
    return "";
}

ToolbarFrame buildToolbarFrame(forms::Form& form) {
    // Inside the 37-pixel panel, the 5-pixel margin takes the top, the 2-pixel rule the bottom,
    // and the client-aligned tool bar what is left.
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
    toolBar.setButtonSize(70, 26);
    auto& rule = toolBarPanel.add<forms::Bevel>("Bevel_Panel");
    rule.setAlign(forms::Align::Bottom);
    rule.setHeight(2);
    return {toolBarPanel, topPanel, toolBar, rule};
}

forms::SpeedButton& addToolButton(forms::ToolBar& bar, const char* name, const char* caption,
                                  const char* hint) {
    auto& b = bar.add<forms::SpeedButton>(name);
    b.setCaption(caption);
    b.setHint(hint);
    b.setGlyphAbove(true);
    styleToolButton(b, 65, 26);
    return b;
}

void styleToolButton(forms::Control& button, int width, int height) {
    // Only a button without a picture gets its command's picture, so a picture set earlier is
    // kept; an unknown name sets the empty one.
    if (auto* b = dynamic_cast<forms::Button*>(&button); b && b->icon().empty())
        b->setIcon(commandIcon(b->name()));
    button.setSize(width, height);
    button.setFlat(true);
    button.setFontColor(forms::colors::Navy);
    button.setFontStyle({.bold = true, .italic = false, .underline = false});
}

void enterMovesOn(forms::Form& form, char32_t& key, bool memoKeepsEnter) {
    if (key != U'\r') return;
    forms::Control* focused = form.activeControl();
    if (focused && focused->kind() == forms::ControlKind::DataGrid) {
        auto& grid = static_cast<forms::DataGrid&>(*focused);
        // With 4 columns and the last one (index 3) focused, next is 4, which is not below 4, so
        // the focus wraps to column 0.
        int next = grid.focusedColumn() + 1;
        grid.setFocusedColumn(next < grid.columnCount() ? next : 0);
        key = 0;
        return;
    }
    // Returning before the key is cleared lets the multi-line box take Enter as a new line.
    if (focused && memoKeepsEnter && focused->isMultiLine()) return;
    key = 0;
    form.selectNext(focused);
}

}  // namespace framework
