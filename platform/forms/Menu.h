#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/Component.h"
#include "platform/forms/Key.h"

namespace forms {

class Control;
class PopupMenu;

class MenuItem : public Component {
  public:
    MenuItem(Form* form, std::string name, PopupMenu& menu);

    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption);
    const KeyStroke& shortcut() const { return shortcut_; }
    void setShortcut(KeyStroke shortcut);
    // Enabled as set and, for an item that clicks a button, while a user could click that button.
    bool enabled() const;
    // The item's own setting, whatever its button.
    bool ownEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // The button the item clicks: the item is disabled whenever the button cannot be clicked.
    void setCommand(const Control* button) { command_ = button; }
    bool visible() const { return visible_; }
    void setVisible(bool visible);
    bool isSeparator() const { return caption_ == "-"; }
    PopupMenu& menu() const { return menu_; }

    // Runs the handler when the item is enabled and visible, as the desktop's menu item does.
    void click();
    std::function<void(MenuItem& sender)> onClick;

  private:
    PopupMenu& menu_;
    std::string caption_;
    KeyStroke shortcut_;
    const Control* command_ = nullptr;
    bool enabled_ = true, visible_ = true;
};

// A context menu; its items' shortcuts act while the focus is on a control that has it (or on
// a child of such a control).
class PopupMenu : public Component {
  public:
    PopupMenu(Form* form, std::string name) : Component(form, std::move(name)) {}
    ~PopupMenu() override;

    MenuItem& add(std::string name, std::string caption, KeyStroke shortcut = {},
                  std::function<void(MenuItem&)> onClick = {});
    MenuItem& addSeparator(std::string name);
    // As add, placed before `before` (a derived screen adds items among the inherited ones).
    MenuItem& insert(const MenuItem& before, std::string name, std::string caption, KeyStroke shortcut = {});
    const std::vector<std::unique_ptr<MenuItem>>& items() const { return items_; }
    // The item with this shortcut, or null. An item found consumes the key even when it is
    // disabled: a disabled command does nothing rather than reaching the control.
    MenuItem* findShortcut(const KeyStroke& key) const;
    bool handleShortcut(const KeyStroke& key);
    std::function<void()> onChanged;  // a renderer rebuilds its menu

  private:
    std::vector<std::unique_ptr<MenuItem>> items_;
};

}  // namespace forms
