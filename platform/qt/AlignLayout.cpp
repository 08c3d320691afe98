/*
 * A QLayout whose entries pair each layout item with the model control it shows. setGeometry
 * places the entries from each control's alignment, size and visibility instead of from widget
 * size hints. Entries added through Qt's addItem carry no control and are never placed. The layout
 * owns its items: it deletes them when it is destroyed or when their widget is replaced, and
 * takeAt hands an item back to the caller.
 */
#include "platform/qt/AlignLayout.h"

#include <QWidget>
#include <QWidgetItem>
#include <algorithm>

#include "platform/forms/Controls.h"

namespace qtview {

AlignLayout::~AlignLayout() {
    for (Entry& e : items_) delete e.item;
}

void AlignLayout::addControl(QWidget* widget, const forms::Control& control) {
    // invalidate makes Qt call setGeometry again so the new widget gets placed.
    items_.push_back({new QWidgetItem(widget), &control});
    invalidate();
}

void AlignLayout::replaceControl(QWidget* from, QWidget* to) {
    for (Entry& e : items_)
        if (e.item->widget() == from) {
            // Every entry showing the old widget gets a fresh item for the new one and keeps its
            // control, so the new widget takes the same slot.
            delete e.item;
            e.item = new QWidgetItem(to);
        }
    invalidate();
}

// With no control the entry is skipped by every placement pass.
void AlignLayout::addItem(QLayoutItem* item) { items_.push_back({item, nullptr}); }

QLayoutItem* AlignLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? items_[static_cast<size_t>(index)].item : nullptr;
}

QLayoutItem* AlignLayout::takeAt(int index) {
    if (index < 0 || index >= count()) return nullptr;
    QLayoutItem* item = items_[static_cast<size_t>(index)].item;
    // Once erased from items_, the item belongs to the caller and the destructor no longer deletes
    // it.
    items_.erase(items_.begin() + index);
    return item;
}

// The hint is the owner's model size, not a sum of the children's hints.
QSize AlignLayout::sizeHint() const { return {owner_.width(), owner_.height()}; }

void AlignLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    if (owner_.kind() == forms::ControlKind::ToolBar) {
        const auto& bar = static_cast<const forms::ToolBar&>(owner_);
        // Tool bar buttons start 2 pixels in and 1 pixel down, and follow one another with no gap.
        int x = rect.left() + 2;
        for (const Entry& e : items_) {
            if (!e.control || !e.control->visible()) continue;
            // A zero size falls back to the bar's button size; for example, width 0 with
            // buttonWidth 23 gives 23.
            int w = e.control->width() > 0 ? e.control->width() : bar.buttonWidth();
            int h = e.control->height() > 0 ? e.control->height() : bar.buttonHeight();
            // A button widens to show its whole caption beside its picture.
            const auto kind = e.control->kind();
            if (kind == forms::ControlKind::SpeedButton || kind == forms::ControlKind::Button)
                w = std::max(w, e.item->sizeHint().width());
            e.item->setGeometry(QRect(x, rect.top() + 1, w, h));
            x += w;
        }
        // A tool bar ignores its controls' align values entirely.
        return;
    }
    // free is the part of the rect not yet taken by aligned strips; each strip shrinks it from its
    // own side.
    QRect free = rect;
    auto place = [&](forms::Align align) {
        for (const Entry& e : items_) {
            if (!e.control || !e.control->visible() || e.control->align() != align) continue;
            const forms::Control& c = *e.control;
            QRect r;
            switch (align) {
                case forms::Align::Top:
                    r = QRect(free.left(), free.top(), free.width(), c.height());
                    free.setTop(free.top() + c.height());
                    break;
                case forms::Align::Bottom:
                    // QRect's bottom is inclusive. With free rows 0..99 and height 20, the strip
                    // spans 80..99 and free ends at 79.
                    r = QRect(free.left(), free.bottom() - c.height() + 1, free.width(), c.height());
                    free.setBottom(free.bottom() - c.height());
                    break;
                case forms::Align::Left:
                    r = QRect(free.left(), free.top(), c.width(), free.height());
                    free.setLeft(free.left() + c.width());
                    break;
                case forms::Align::Right:
                    r = QRect(free.right() - c.width() + 1, free.top(), c.width(), free.height());
                    free.setRight(free.right() - c.width());
                    break;
                // Each Client control gets the whole remaining rect, so several Client controls
                // would overlap.
                case forms::Align::Client: r = free; break;
                case forms::Align::None:
                    // Placed from the container's corner, also in a group box whose caption
                    // takes room from the aligned ones: the form's design counts so.
                    r = QRect(c.left(), c.top(), c.width(), c.height());
                    break;
            }
            e.item->setGeometry(r);
        }
    };
    // The order sets who takes room first. A Top strip spans the full width, while a Left strip
    // placed later only spans the height left below and above the top and bottom strips.
    for (auto a : {forms::Align::Top, forms::Align::Bottom, forms::Align::Left, forms::Align::Right,
                   forms::Align::Client, forms::Align::None})
        place(a);
}

}  // namespace qtview
