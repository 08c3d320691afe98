/*
 * Keeps a context menu's items and runs their commands. Each item refers back to its menu. Every
 * change to an item's caption, shortcut, enabled state or visibility calls the menu's onChanged,
 * and add and insert call it once more, so a renderer can rebuild. A key stroke is matched against
 * the shortcuts in list order, and the first non-separator match is clicked.
 */
#include "platform/forms/Menu.h"

#include <algorithm>
#include <stdexcept>

#include "platform/forms/Control.h"

namespace forms {

MenuItem::MenuItem(Form* form, std::string name, PopupMenu& menu)
    : Component(form, std::move(name)), menu_(menu) {}

void MenuItem::setCaption(std::string caption) {
    caption_ = std::move(caption);
    if (menu_.onChanged) menu_.onChanged();
}

void MenuItem::setShortcut(KeyStroke shortcut) {
    shortcut_ = shortcut;
    if (menu_.onChanged) menu_.onChanged();
}

void MenuItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (menu_.onChanged) menu_.onChanged();
}

void MenuItem::setVisible(bool visible) {
    visible_ = visible;
    if (menu_.onChanged) menu_.onChanged();
}

// An item tied to a button also follows that button's commandable(), besides its own setting.
bool MenuItem::enabled() const { return enabled_ && (!command_ || command_->commandable()); }

void MenuItem::click() {
    // Hidden items, separators, disabled items and items without a handler ignore the click.
    if (visible_ && !isSeparator() && enabled() && onClick) onClick(*this);
}

// The items refer to this menu, so they are destroyed here while the menu is still whole.
PopupMenu::~PopupMenu() { items_.clear(); }

MenuItem& PopupMenu::add(std::string name, std::string caption, KeyStroke shortcut,
                         std::function<void(MenuItem&)> onClick) {
    // The setters fire onChanged before the item is in the list; only the call after push_back
    // sees it.
    auto item = std::make_unique<MenuItem>(form(), std::move(name), *this);
    item->setCaption(std::move(caption));
    item->setShortcut(shortcut);
    item->onClick = std::move(onClick);
    items_.push_back(std::move(item));
    if (onChanged) onChanged();
    return *items_.back();
}

MenuItem& PopupMenu::addSeparator(std::string name) { return add(std::move(name), "-"); }

MenuItem& PopupMenu::insert(const MenuItem& before, std::string name, std::string caption,
                            KeyStroke shortcut) {
    auto at =
        std::find_if(items_.begin(), items_.end(), [&](const auto& item) { return item.get() == &before; });
    if (at == items_.end())
        throw std::logic_error("Menu item " + before.name() + " is not in " + this->name());
    auto item = std::make_unique<MenuItem>(form(), std::move(name), *this);
    item->setCaption(std::move(caption));
    item->setShortcut(shortcut);
    // Each item lives on the heap, so the returned reference survives later insertions that move
    // the vector's pointers.
    MenuItem& ref = **items_.insert(at, std::move(item));
    if (onChanged) onChanged();
    return ref;
}

MenuItem* PopupMenu::findShortcut(const KeyStroke& key) const {
    if (key.empty()) return nullptr;
    for (const auto& item : items_)
        if (item->shortcut() == key && !item->isSeparator()) return item.get();
    return nullptr;
}

bool PopupMenu::handleShortcut(const KeyStroke& key) {
    MenuItem* item = findShortcut(key);
    if (!item) return false;
    // Returns true once an item matches, even when click did nothing because the item was disabled
    // or hidden.
    item->click();
    return true;
}

}  // namespace forms
