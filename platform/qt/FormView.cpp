/*
 * Mirrors a forms::Form and its controls as Qt widgets and keeps them in step with the model.
 * FormView builds a widget for each control through buildWidget, recursively down the children,
 * and pairs it with a Binding that registers itself as the control's view. Each model change then
 * arrives as changed(Prop) and is applied to that one widget. Bindings live in bindings_, keyed by
 * control, which is how widgetOf, bindingOf and buildChildren find what already exists. Clicks and
 * keys go to the model first, through MouseFocus and the FormWindow hooks set in the constructor;
 * fitWindow turns the model's outer size into a client size.
 */
#include "platform/qt/FormView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <optional>
#include <utility>

#include "platform/forms/Application.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Grid.h"
#include "platform/forms/Menu.h"
#include "platform/forms/UserInput.h"
#include "platform/forms/Utf8.h"
#include "platform/qt/AlignLayout.h"
#include "platform/qt/ControlBuilders.h"
#include "platform/qt/ControlWidgets.h"
#include "platform/qt/GridModel.h"
#include "platform/qt/GridTable.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/ToolIcons.h"

namespace qtview {

using forms::ControlKind;
using forms::Prop;

namespace {

bool isEditor(const QWidget* w) {
    // Only the two text-box classes count; every other widget hears its keys through the window.
    return dynamic_cast<const LineEditWidget*>(w) || dynamic_cast<const MemoWidget*>(w);
}

// The control's context menu, or for a control that has none and is no text box (which has
// the toolkit's own), the nearest container's.
forms::PopupMenu* contextMenuOf(const forms::Control& control, const QWidget* widget) {
    // A control's own menu wins; a text box without one returns null, so the toolkit's built-in
    // edit menu shows instead of a container's.
    if (control.popupMenu() || isEditor(widget)) return control.popupMenu();
    // Otherwise the parents are walked upward and the first menu found is used; finding none gives
    // null.
    for (const forms::Control* c = control.parent(); c; c = c->parent())
        if (c->popupMenu()) return c->popupMenu();
    return nullptr;
}

// The model's popup menu as the desktop's context menu: the visible items, disabled ones
// greyed, each with its shortcut beside the caption; a chosen item runs as the user's command.
void showContextMenu(forms::PopupMenu& menu, const QPoint& where) {
    QMenu popup;
    // Separators are held back until a visible item follows, so leading and trailing ones vanish
    // and runs of them collapse to one.
    bool pendingSeparator = false;
    for (const auto& item : menu.items()) {
        if (!item->visible()) continue;
        if (item->isSeparator()) {
            // A separator before any item leaves nothing pending.
            pendingSeparator = !popup.actions().isEmpty();
            continue;
        }
        if (pendingSeparator) popup.addSeparator();
        pendingSeparator = false;
        QString text = qs(item->caption());
        // The tab separates the caption from the shortcut text, which QMenu shows in its own
        // column.
        if (!item->shortcut().empty()) text += '\t' + qs(item->shortcut().text());
        QAction* action = popup.addAction(text);
        action->setEnabled(item->enabled());
        // The connection's context is the popup, so it ends when the local menu is destroyed; the
        // chosen item runs as a user menu command.
        QObject::connect(action, &QAction::triggered, &popup,
                         [entry = item.get()] { forms::user::menu(*entry); });
    }
    // exec blocks until the menu closes; a menu with no visible items is not shown at all.
    if (!popup.actions().isEmpty()) popup.exec(where);
}

// Clicks on a control that takes the focus move the model's focus first; a right click or the
// menu key opens the model's context menu.
class MouseFocus : public QObject {
  public:
    MouseFocus(forms::Control& control, QWidget* widget)
        : QObject(widget), control_(control), widget_(widget) {}
    bool eventFilter(QObject*, QEvent* event) override {
        // Only a press on a control that can take the focus but lacks it is intercepted; the click
        // reaches the widget when focus succeeds.
        if (event->type() == QEvent::MouseButtonPress && control_.canFocus() && !control_.focused())
            return !forms::user::focus(control_);  // a refused exit swallows the click
        // QContextMenuEvent covers both the right click and the menu key; with no model menu, the
        // event goes on to the widget's own handling.
        if (event->type() == QEvent::ContextMenu) {
            forms::PopupMenu* menu = contextMenuOf(control_, widget_);
            if (!menu) return false;
            showContextMenu(*menu, static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        return false;
    }

  private:
    forms::Control& control_;
    QWidget* widget_;
};

// A button's picture beside its caption, or above it when the button is tall enough; a speed
// button without one shows its text alone.
void showIcon(QAbstractButton& widget, const forms::Button& button) {
    auto* tool = qobject_cast<QToolButton*>(&widget);
    // A null icon clears any picture set before.
    const QIcon icon = toolIcon(button.icon());
    if (icon.isNull()) {
        widget.setIcon(icon);
        if (tool) tool->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return;
    }
    constexpr int kIconSize = 16;
    widget.setIcon(icon);
    widget.setIconSize(QSize(kIconSize, kIconSize));
    if (tool) {
        // Text under the icon needs the icon, one line of the font and 8 pixels: with a 15-pixel
        // font the button must be at least 39 pixels high.
        const bool fitsAbove = button.height() >= kIconSize + tool->fontMetrics().height() + 8;
        // A button without a caption shows only its icon.
        if (button.caption().empty())
            tool->setToolButtonStyle(Qt::ToolButtonIconOnly);
        else
            tool->setToolButtonStyle(button.glyphAbove() && fitsAbove ? Qt::ToolButtonTextUnderIcon
                                                                      : Qt::ToolButtonTextBesideIcon);
    }
}

// An image's picture; a label without one keeps its text.
void showPicture(QLabel& label, const forms::Image& image) {
    QPixmap pixmap;
    const std::vector<unsigned char>& bytes = image.picture();
    // Empty or unreadable data leaves the label without a picture.
    if (!bytes.empty() && pixmap.loadFromData(bytes.data(), static_cast<uint>(bytes.size()))) {
        label.setPixmap(pixmap);
        // Scaled contents stretch the picture to the label's size.
        label.setScaledContents(true);
    } else if (!label.pixmap().isNull()) {
        label.setPixmap(QPixmap());
    }
}

// The window's frame and buttons; a shown window is shown again, as the desktop hides it to
// change them.
void showWindowStyle(QWidget& window, const forms::Form& form) {
    Qt::WindowFlags flags = window.windowFlags();
    flags.setFlag(Qt::WindowMaximizeButtonHint, form.maximizeButton());
    flags.setFlag(Qt::WindowMinimizeButtonHint, form.minimizeButton());
    // BorderStyle None is the only style that changes the frame here; any other style keeps the
    // desktop's frame.
    flags.setFlag(Qt::FramelessWindowHint, form.borderStyle() == forms::BorderStyle::None);
    // Unchanged flags return early, because setting them hides the window.
    if (flags == window.windowFlags()) return;
    const bool shown = window.isVisible();
    window.setWindowFlags(flags);
    if (shown) window.show();
}

// The frame the desktop draws around a shown window; unknown while it is hidden.
std::optional<QMargins> frameOf(const QWidget& window) {
    if (!window.isVisible()) return std::nullopt;
    const QRect outer = window.frameGeometry(), inner = window.geometry();
    // Example: an outer frame from (100,70) to (909,610) around a client from (108,100) to
    // (901,602) gives margins 8, 30, 8, 8.
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

}  // namespace

// One control's widget, updated on every change of the model.
class Binding : public forms::ControlView {
  public:
    Binding(FormView& owner, forms::Control& control, QWidget* widget)
        : owner_(owner), control_(control), widget_(widget) {
        // The binding becomes the control's view, so the model's changes reach changed(); the
        // destructor detaches it again.
        control_.setView(this);
    }
    ~Binding() override { control_.setView(nullptr); }

    QWidget* widget() const { return widget_; }
    // Children go into the inner widget that buildWidget reported, or else into the widget itself.
    QWidget* childParent() const { return childParent_ ? childParent_ : widget_.data(); }
    void setChildParent(QWidget* w) { childParent_ = w; }
    // These are set by build from what buildWidget returned and stay null for other kinds, which
    // is how the handlers below tell a grid, a tab control or a radio group apart.
    GridModel* model = nullptr;
    QTableView* table = nullptr;
    QWidget* footer = nullptr;
    QTabWidget* tabs = nullptr;
    QButtonGroup* radios = nullptr;

    void applyAll() {
        // The looks taken at build time come first, as a new widget has them.
        for (Prop p : {Prop::WindowStyle, Prop::Picture, Prop::Border,     Prop::Flat,      Prop::Icon,
                       Prop::Headers,     Prop::Caption, Prop::Text,       Prop::Hint,      Prop::Enabled,
                       Prop::ReadOnly,    Prop::Color,   Prop::FontColor,  Prop::FontStyle, Prop::Items,
                       Prop::ItemIndex,   Prop::Checked, Prop::ActivePage, Prop::Visible,   Prop::Cursor})
            changed(p);
        // Alignment is set directly rather than through changed(Prop::Align), which would also
        // invalidate layouts.
        alignText();
    }

    void changed(Prop prop) override {
        // The widget is held by QPointer and may already be deleted; changes are then ignored.
        if (!widget_) return;
        // A repeating panel's copies are refreshed before the widget's own update.
        templateChanged(prop);
        switch (prop) {
            case Prop::Caption: caption(); break;
            case Prop::Text: text(); break;
            case Prop::Hint: widget_->setToolTip(qs(control_.hint())); break;
            case Prop::Enabled: widget_->setEnabled(control_.enabled()); break;
            case Prop::ReadOnly: readOnly(); break;
            case Prop::Visible:
                // A form's visibility is not set here; showWindow and hideWindow show and hide its
                // window.
                if (control_.kind() != ControlKind::Form) widget_->setVisible(control_.visible());
                relayout();
                break;
            case Prop::Color:
            case Prop::FontColor: colours(); break;
            case Prop::FontStyle: font(); break;
            case Prop::Bounds:
                // A form's new size reaches the window through fitWindow; any control's new bounds
                // invalidate the layouts that place it.
                if (control_.kind() == ControlKind::Form) owner_.fitWindow();
                relayout();
                break;
            case Prop::Align:
                alignText();
                relayout();
                break;
            case Prop::Cursor:
                // A cursor with no toolkit shape falls back to the parent's cursor.
                if (auto shape = toCursorShape(control_.cursor()))
                    widget_->setCursor(*shape);
                else
                    widget_->unsetCursor();
                break;
            case Prop::Items: items(); break;
            case Prop::ItemIndex: itemIndex(); break;
            case Prop::Checked:
                if (auto* box = dynamic_cast<QCheckBox*>(widget_.data()))
                    box->setChecked(static_cast<forms::CheckBox&>(control_).checked());
                break;
            case Prop::Rows:
            case Prop::Columns:
                // A change of rows or columns rebuilds a grid's model and also refreshes a
                // repeating panel.
                gridReset();
                panels();
                break;
            case Prop::CurrentRow:
                gridCurrent();
                panels();
                break;
            case Prop::ActivePage: activePage(); break;
            case Prop::Focus: focus(); break;
            case Prop::Children:
                // Only children not bound yet are built, so existing widgets stay.
                owner_.buildChildren(control_, childParent());
                panels();
                break;
            case Prop::Flat:
                if (auto* tool = dynamic_cast<QToolButton*>(widget_.data()))
                    tool->setAutoRaise(control_.flat());
                break;
            case Prop::Icon:
                if (auto* b = dynamic_cast<QAbstractButton*>(widget_.data()); b && isButton())
                    showIcon(*b, static_cast<forms::Button&>(control_));
                break;
            case Prop::Picture:
                if (auto* l = dynamic_cast<QLabel*>(widget_.data());
                    l && control_.kind() == ControlKind::Image)
                    showPicture(*l, static_cast<forms::Image&>(control_));
                break;
            // border() may call rebuild, which erases this binding; returning at once keeps
            // anything after it from touching a destroyed object.
            case Prop::Border: return border();  // may build the widget anew, this binding with it
            case Prop::ButtonSize: relayout(); break;
            case Prop::WindowStyle:
                if (control_.kind() == ControlKind::Form)
                    showWindowStyle(*widget_, static_cast<forms::Form&>(control_));
                break;
            case Prop::Headers: headers(); break;
            case Prop::Footer:
                if (model) gridFooter(static_cast<forms::DataGrid&>(control_));
                break;
            case Prop::Styles: gridReset(); break;
            case Prop::Selection: selection(); break;
            // TabStop changes nothing here, because the focus moves only through the model.
            case Prop::TabStop: break;
        }
    }

  private:
    bool isButton() const {
        return control_.kind() == ControlKind::Button || control_.kind() == ControlKind::SpeedButton;
    }
    // A label's frame; a radio group with a frame is a group box, one without a plain widget.
    void border() {
        if (auto* l = dynamic_cast<QLabel*>(widget_.data()); l && dynamic_cast<forms::Label*>(&control_)) {
            const bool show = static_cast<forms::Label&>(control_).showBorder();
            // A one-pixel margin keeps the text off the box line.
            l->setFrameStyle(show ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
            l->setMargin(show ? 1 : 0);
        } else if (radios) {
            const bool framed = dynamic_cast<QGroupBox*>(widget_.data()) != nullptr;
            // A change of frame means a different widget type, so the radio group is built anew
            // rather than restyled.
            if (framed != static_cast<forms::RadioGroup&>(control_).showBorder()) owner_.rebuild(control_);
        }
    }
    void headers() {
        if (!table) return;
        auto& grid = static_cast<forms::DataGrid&>(control_);
        // The indicator column shows as the vertical header.
        table->verticalHeader()->setVisible(grid.showIndicator());
        table->horizontalHeader()->setVisible(grid.showHeader());
    }
    void caption() {
        const QString c = qs(control_.caption());
        // A window title marks no accelerator, so every '&' is removed.
        if (control_.kind() == ControlKind::Form) return widget_->setWindowTitle(QString(c).remove('&'));
        if (auto* b = dynamic_cast<QAbstractButton*>(widget_.data())) {
            b->setText(c);
            // The marked letter is drawn; the model's Alt+letter picks among equal letters.
            b->setShortcut(QKeySequence());
            return;
        }
        if (auto* l = dynamic_cast<QLabel*>(widget_.data())) {
            // Only a plain label marks an accelerator; a bound text shows its value as it is.
            if (control_.kind() != ControlKind::Label) return l->setText(c);
            return l->setText(QString(c).replace("&&", "\x01").remove('&').replace("\x01", "&"));
        }
        // Group box titles drop every '&'.
        if (auto* g = dynamic_cast<QGroupBox*>(widget_.data())) return g->setTitle(QString(c).remove('&'));
        if (control_.kind() == ControlKind::TabSheet) {
            if (Binding* pc = owner_.bindingOf(*control_.parent()); pc && pc->tabs) {
                // indexOf is -1 while the sheet is still being built, before buildChildren adds it
                // as a tab; addTab then gives it its caption.
                int i = pc->tabs->indexOf(widget_);
                if (i >= 0) pc->tabs->setTabText(i, c);
            }
        }
    }
    void text() {
        const std::string t = control_.text();
        if (auto* e = dynamic_cast<LineEditWidget*>(widget_.data())) {
            // The limit of the model's edit, unless the field holds a longer text already.
            const int limit = static_cast<forms::Edit&>(control_).maxLength();
            // The length is measured in UTF-8 characters, not bytes.
            const bool fits = limit > 0 && forms::utf8Length(t) <= static_cast<size_t>(limit);
            // Setting it sets the text anew, the caret at the end: only when it changes.
            if (const int wanted = fits ? limit : 32767; e->maxLength() != wanted) e->setMaxLength(wanted);
            e->showText(t);
        } else if (auto* m = dynamic_cast<MemoWidget*>(widget_.data())) {
            m->showText(t);
        }
    }
    void selection() {
        auto* edit = dynamic_cast<forms::Edit*>(&control_);
        // Select-all is shown only on the focused edit and only when the model marks the whole
        // text selected.
        if (!edit || !edit->allSelected() || !control_.focused()) return;
        if (auto* e = dynamic_cast<QLineEdit*>(widget_.data())) e->selectAll();
        if (auto* m = dynamic_cast<QPlainTextEdit*>(widget_.data())) m->selectAll();
    }
    void readOnly() {
        if (auto* e = dynamic_cast<QLineEdit*>(widget_.data())) e->setReadOnly(control_.readOnly());
        if (auto* m = dynamic_cast<QPlainTextEdit*>(widget_.data())) m->setReadOnly(control_.readOnly());
    }
    void colours() {
        QPalette pal = widget_->palette();
        const QPalette base = QApplication::palette();
        const ControlKind k = control_.kind();
        bool isPanel = control_.isContainer() || k == ControlKind::Label || k == ControlKind::StaticText ||
                       k == ControlKind::DBText || k == ControlKind::CheckBox ||
                       k == ControlKind::DBCheckBox || k == ControlKind::RadioGroup ||
                       k == ControlKind::DBRadioGroup;
        // Containers, labels, check boxes and radio groups colour their Window role; fields colour
        // Base.
        QPalette::ColorRole bg = isPanel ? QPalette::Window : QPalette::Base;
        if (!control_.color().isDefault()) {
            pal.setColor(bg, toQColor(control_.color(), base, bg));
            // Plain widgets paint no background unless auto-fill is on.
            if (isPanel) widget_->setAutoFillBackground(true);
            // The desktop's disabled grey vanishes on a grey field (a silver date): a darker one.
            if (!isPanel) pal.setColor(QPalette::Disabled, QPalette::Text, QColor(96, 96, 96));
        }
        if (!control_.fontColor().isDefault()) {
            // A disabled control keeps the desktop's grey text, so that it shows as disabled.
            QColor fg = toQColor(control_.fontColor(), base, QPalette::WindowText);
            // Only the Active and Inactive groups change; the Disabled group keeps the desktop's
            // grey.
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
                for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
                    pal.setColor(group, role, fg);
        }
        widget_->setPalette(pal);
        // The focused style sheet carries the background colour too, so it is rebuilt from the new
        // colour.
        if (control_.focused()) focus();
    }
    void font() {
        QFont f = widget_->font();
        f.setBold(control_.fontStyle().bold);
        f.setItalic(control_.fontStyle().italic);
        f.setUnderline(control_.fontStyle().underline);
        widget_->setFont(f);
    }
    void alignText() {
        Qt::Alignment h = Qt::AlignLeft;
        if (control_.alignment() == forms::Alignment::Center) h = Qt::AlignHCenter;
        if (control_.alignment() == forms::Alignment::Right) h = Qt::AlignRight;
        if (auto* l = dynamic_cast<QLabel*>(widget_.data()); l && control_.kind() != ControlKind::Image)
            l->setAlignment(h | Qt::AlignVCenter);
        else if (auto* e = dynamic_cast<QLineEdit*>(widget_.data()))
            e->setAlignment(h | Qt::AlignVCenter);
    }
    void relayout() {
        if (QWidget* p = widget_->parentWidget(); p && p->layout()) p->layout()->invalidate();
        if (widget_->layout()) widget_->layout()->invalidate();
    }
    void items() {
        if (auto* combo = dynamic_cast<QComboBox*>(widget_.data())) {
            // Signals are blocked, so clearing and refilling the list is not reported as a user
            // choice.
            QSignalBlocker block(combo);
            combo->clear();
            for (const auto& s : static_cast<forms::ComboBox&>(control_).items()) combo->addItem(qs(s));
            itemIndex();
        } else if (radios) {
            auto& group = static_cast<forms::RadioGroup&>(control_);
            // Old buttons are removed from the group and deleted, which also takes them out of the
            // grid layout.
            for (QAbstractButton* b : radios->buttons()) {
                radios->removeButton(b);
                delete b;
            }
            auto* grid = static_cast<QGridLayout*>(widget_->layout());
            const int count = static_cast<int>(group.items().size());
            const int columns = std::max(group.columns(), 1);
            // Items fill columns top to bottom: 5 items in 2 columns give 3 per column, with items
            // 0 to 2 in column 0 and 3 to 4 in column 1. Zero items still give 1 per column.
            const int perColumn = std::max((count + columns - 1) / columns, 1);
            for (int c = 0; c < columns; ++c) grid->setColumnStretch(c, 1);
            for (int i = 0; i < count; ++i) {
                auto* button = new QRadioButton(qs(group.items()[static_cast<size_t>(i)]), widget_);
                // Radio buttons never take the toolkit focus; the model moves the focus.
                button->setFocusPolicy(Qt::NoFocus);
                radios->addButton(button, i);
                grid->addWidget(button, i % perColumn, i / perColumn);  // down the first column first
            }
            itemIndex();
        }
    }
    void itemIndex() {
        if (auto* combo = dynamic_cast<QComboBox*>(widget_.data())) {
            QSignalBlocker block(combo);
            combo->setCurrentIndex(static_cast<forms::ComboBox&>(control_).itemIndex());
        } else if (radios) {
            int index = static_cast<forms::RadioGroup&>(control_).itemIndex();
            // An exclusive group would not let the checked button be cleared, so exclusivity is
            // lifted while an index of -1 unchecks every button.
            radios->setExclusive(false);
            for (QAbstractButton* b : radios->buttons()) b->setChecked(radios->id(b) == index);
            radios->setExclusive(true);
        }
    }
    void gridReset() {
        if (!model) return;
        model->reset();
        auto& grid = static_cast<forms::DataGrid&>(control_);
        QHeaderView* header = table->horizontalHeader();
        int sorted = -1;
        Qt::SortOrder order = Qt::AscendingOrder;
        // Columns that fill the rest stretch and others take the model's width; if several columns
        // carry a sort order, the last one gets the indicator.
        for (int s = 0; s < model->columnCount(); ++s) {
            forms::GridColumn* c = model->columnAt(s);
            if (!c) continue;
            header->setSectionResizeMode(s, c->fillsRest() ? QHeaderView::Stretch : QHeaderView::Interactive);
            if (!c->fillsRest()) table->setColumnWidth(s, c->width());
            if (c->sortOrder() != forms::SortOrder::None) {
                sorted = s;
                order =
                    c->sortOrder() == forms::SortOrder::Ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
            }
        }
        // Fitting runs after the model's widths are set, so it overrides them for the fitted
        // columns.
        if (grid.fitsColumns()) fitColumns();
        // The grid's own order shows as the header's indicator; the caption stays whole.
        header->setSortIndicatorShown(sorted >= 0);
        if (sorted >= 0) header->setSortIndicator(sorted, order);
        // The footer follows the widths just set, and then the current row is shown.
        gridFooter(grid);
        gridCurrent();
    }
    // Title and the first rows whole, up to a width that leaves room for the other columns.
    void fitColumns() {
        constexpr int kWidest = 420, kRowsMeasured = 200, kPadding = 12;
        QHeaderView* header = table->horizontalHeader();
        auto& grid = static_cast<forms::DataGrid&>(control_);
        const QFontMetrics metrics(table->font());
        // The first 200 rows are read in, so there is data to measure.
        grid.readRows(kRowsMeasured);
        const int rows = std::min(grid.rowCount(), kRowsMeasured);
        for (int s = 0; s < model->columnCount(); ++s) {
            forms::GridColumn* c = model->columnAt(s);
            if (!c || c->fillsRest()) continue;
            int content = header->sectionSizeHint(s);
            for (int r = 0; r < rows; ++r)
                content = std::max(content, metrics.horizontalAdvance(qs(grid.cellText(r, *c))) + kPadding);
            // Example: a header hint of 60 and a widest cell of 300 pixels plus 12 of padding give
            // 312; a 500-pixel cell is capped at 420.
            table->setColumnWidth(s, std::min(content, kWidest));
        }
    }
    void gridFooter(forms::DataGrid& grid) {
        if (!footer) return;
        footer->setVisible(grid.showFooter());
        if (!grid.showFooter()) return;
        // The old layout and every label are deleted, and the row is built fresh with one
        // right-aligned label per column at that column's width.
        delete footer->layout();
        for (QObject* child : footer->children()) delete child;
        auto* row = new QHBoxLayout(footer);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        for (int s = 0; s < model->columnCount(); ++s) {
            forms::GridColumn* c = model->columnAt(s);
            auto* label = new QLabel(qs(grid.footerText(*c)), footer);
            label->setFixedWidth(table->columnWidth(s));
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            row->addWidget(label);
        }
        // A trailing stretch keeps the labels under their columns when the table is wider.
        row->addStretch();
    }
    void gridCurrent() {
        if (!model) return;
        auto& grid = static_cast<forms::DataGrid&>(control_);
        // The current row may lie past the rows shown so far (End on a long list).
        while (grid.rowCount() > model->rowCount() && model->canFetchMore({})) model->fetchMore({});
        table->viewport()->update();
        if (auto* cells = dynamic_cast<GridTable*>(table)) cells->followCurrent();
        int row = grid.currentRow();
        // A negative row, or one still past the fetched rows, is not scrolled to.
        if (row < 0 || row >= model->rowCount()) return;
        table->scrollTo(model->index(row, 0));
        // Again once pending layouts have run: a table not laid out yet scrolls by a wrong height.
        QPersistentModelIndex index(model->index(row, 0));
        // The timer's context is the table, so the call is dropped if the table is deleted first;
        // the persistent index turns invalid if the row goes away meanwhile.
        QTimer::singleShot(0, table, [view = table, index] {
            if (index.isValid()) view->scrollTo(index);
        });
    }
    void activePage() {
        if (!tabs) return;
        auto& pc = static_cast<forms::PageControl&>(control_);
        if (forms::TabSheet* page = pc.activePage())
            if (QWidget* w = owner_.widgetOf(*page)) {
                // Blocked signals keep a page switch made by the model from being reported as the
                // user's.
                QSignalBlocker block(tabs);
                tabs->setCurrentWidget(w);
            }
    }
    void panels() {
        if (auto* grid = dynamic_cast<CtrlGridWidget*>(widget_.data())) grid->refresh();
    }
    // The copies of a repeating panel's template control follow what they copy.
    void templateChanged(Prop prop) {
        // Only a direct child of a repeating panel is a template control.
        if (!control_.parent() || control_.parent()->kind() != ControlKind::CtrlGrid) return;
        if (prop != Prop::Caption && prop != Prop::Items && prop != Prop::Enabled && prop != Prop::Visible &&
            prop != Prop::Bounds && prop != Prop::Checked)
            return;
        // The props listed are the ones the copies show; the whole panel widget refreshes.
        if (auto* grid = dynamic_cast<CtrlGridWidget*>(owner_.widgetOf(*control_.parent()))) grid->refresh();
    }
    void focus() {
        // The grid follows the current cell before the keyboard focus moves.
        if (auto* cells = dynamic_cast<GridTable*>(table)) cells->followCurrent();
        keyboard();
        // Only text boxes and tables show the focus frame.
        if (!dynamic_cast<QLineEdit*>(widget_.data()) && !dynamic_cast<QPlainTextEdit*>(widget_.data()) &&
            !dynamic_cast<QTableView*>(widget_.data()))
            return;
        // Losing the focus drops the style sheet, leaving the palette colours in force.
        if (!control_.focused()) return widget_->setStyleSheet(QString());
        // A style sheet paints over the palette: the model's colour goes into it too.
        QString sheet("border: 1px solid #0a246a;");
        if (!control_.color().isDefault())
            sheet += QString(" background-color: %1;")
                         .arg(toQColor(control_.color(), QApplication::palette(), QPalette::Base).name());
        widget_->setStyleSheet(sheet);
    }

  public:
    // The toolkit's keyboard focus follows the model's: a text box edits with it, every other
    // control hears the keys through the window.
    void keyboard() {
        if (!control_.focused() || !owner_.window_) return;
        // While a grid cell editor is open, the toolkit focus stays with it.
        if (auto* cells = dynamic_cast<GridTable*>(table); cells && cells->cellEditor()) return;  // it types
        QWidget* target = isEditor(widget_.data()) ? widget_.data() : owner_.window_.data();
        // The focus is set only when it is missing, so repeated calls raise no extra focus events.
        if (!target->hasFocus()) target->setFocus(Qt::OtherFocusReason);
    }

  private:
    FormView& owner_;
    forms::Control& control_;
    QPointer<QWidget> widget_;
    QWidget* childParent_ = nullptr;
};

FormView::FormView(forms::Form& form) : form_(form) {
    // The form's widget is built with no parent and becomes the top-level window; the static_cast
    // below relies on buildWidget making a FormWindow for a form.
    window_ = build(form, nullptr);
    fitWindow();
    auto* window = static_cast<FormWindow*>(window_.data());
    // Every show, move, resize or activation refits the window to the model's size.
    window->onGeometry = [this] { fitWindow(); };
    window->focusedEditor = [this]() -> QWidget* {
        forms::Control* focused = form_.activeControl();
        QWidget* w = focused ? widgetOf(*focused) : nullptr;
        // A grid table takes the window's keys even though it is not a text box.
        if (Binding* b = focused ? bindingOf(*focused) : nullptr; b && dynamic_cast<GridTable*>(b->table))
            return b->table;  // it opens the cell editor or gives the key to the model
        // Null lets FormWindow hand the key to the model itself.
        return isEditor(w) ? w : nullptr;
    };
    window->onFocusIn = [this] {
        if (forms::Control* focused = form_.activeControl())
            if (Binding* b = bindingOf(*focused)) b->keyboard();
    };
}

FormView::~FormView() {
    // The hooks are cleared first, so events raised while the window is torn down do not call into
    // this view during destruction.
    if (auto* window = static_cast<FormWindow*>(window_.data())) {
        window->onGeometry = nullptr;
        window->onFocusIn = nullptr;
        window->focusedEditor = nullptr;
    }
    // Bindings go before the window, detaching each control's view while the widgets still exist.
    bindings_.clear();
    // window_ is a QPointer, so data() is null if the window is already gone, and the delete then
    // does nothing.
    delete window_.data();
}

QWidget* FormView::widgetOf(const forms::Control& control) const {
    auto it = bindings_.find(&control);
    return it == bindings_.end() ? nullptr : it->second->widget();
}

Binding* FormView::bindingOf(const forms::Control& control) const {
    auto it = bindings_.find(&control);
    return it == bindings_.end() ? nullptr : it->second.get();
}

void FormView::buildChildren(forms::Control& parent, QWidget* parentWidget) {
    for (const auto& child : parent.children())
        if (!bindings_.count(child.get())) {
            QWidget* w = build(*child, parentWidget);
            if (parent.kind() == ControlKind::PageControl) {
                if (Binding* pc = bindingOf(parent); pc && pc->tabs) {
                    pc->tabs->addTab(w, qs(child->caption()));
                    // The new tab may be the model's active page, so the page is picked again.
                    bindingOf(parent)->changed(Prop::ActivePage);
                }
            } else if (auto* layout = dynamic_cast<AlignLayout*>(parentWidget->layout())) {
                // In any other container that has an AlignLayout, the child is added to it.
                layout->addControl(w, *child);
            }
        }
}

QWidget* FormView::build(forms::Control& control, QWidget* parent) {
    const BuiltWidget built = buildWidget(*this, control, parent);
    QWidget* w = built.widget;
    w->setObjectName(qs(control.name()));
    if (control.kind() != ControlKind::Form) {
        // Non-form widgets never take the toolkit focus by click or Tab; keyboard() gives the
        // focus to text boxes and to the window.
        w->setFocusPolicy(Qt::NoFocus);
        if (control.isWindowed() && !control.isContainer())
            for (QWidget* inner : w->findChildren<QWidget*>()) inner->setFocusPolicy(Qt::NoFocus);
        if (control.isWindowed()) {
            auto* filter = new MouseFocus(control, w);
            w->installEventFilter(filter);
            // Scroll areas get their mouse events on the viewport, so the filter also sits on a
            // table's viewport.
            if (built.table) built.table->viewport()->installEventFilter(filter);
            // A memo's clicks land on its viewport.
            if (auto* memo = dynamic_cast<QPlainTextEdit*>(w)) memo->viewport()->installEventFilter(filter);
        }
    }
    auto binding = std::make_unique<Binding>(*this, control, w);
    binding->model = built.model;
    binding->table = built.table;
    binding->footer = built.footer;
    binding->tabs = built.tabs;
    binding->radios = built.radios;
    if (built.childParent) binding->setChildParent(built.childParent);
    Binding& b = *binding;
    // The binding is stored before the children are built, so a child's lookup through bindingOf
    // finds this parent.
    bindings_[&control] = std::move(binding);

    if (control.isContainer() && control.kind() != ControlKind::PageControl &&
        control.kind() != ControlKind::CtrlGrid)
        new AlignLayout(w, control);
    buildChildren(control, b.childParent());
    // Properties are applied after the children exist, so ActivePage can find its tab widgets.
    b.applyAll();
    // Columns resets a grid's model and refreshes a repeating panel, which applyAll does not
    // cover.
    b.changed(Prop::Columns);
    return w;
}

void FormView::rebuild(forms::Control& control) {
    QWidget* old = widgetOf(control);
    // A form is never rebuilt, and a control with no widget has nothing to replace.
    if (!old || control.kind() == ControlKind::Form) return;
    QWidget* parent = old->parentWidget();
    // Erasing the binding detaches the old view and frees the map slot that build fills anew; when
    // called from border(), it destroys the caller's binding.
    bindings_.erase(&control);
    QWidget* fresh = build(control, parent);
    // The new widget takes the old one's place in the layout before the old one is deleted.
    if (auto* layout = parent ? dynamic_cast<AlignLayout*>(parent->layout()) : nullptr)
        layout->replaceControl(old, fresh);
    delete old;
}

void FormView::fitWindow() {
    // A maximized window keeps what the desktop gave it; the form's size returns with the restore.
    if (!window_ ||
        (window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    bool refit = false;
    const std::optional<QMargins> seen = frameOf(*window_);
    // A window shown again is framed a moment after it appears: until then it keeps its frame.
    if (seen && *seen != frame_ && !(seen->isNull() && !frame_.isNull())) {
        frame_ = *seen;
        refit = true;
        // A form sized by its client area grows by the frame; this may call here again.
        form_.setFrameMargins({frame_.left(), frame_.top(), frame_.right(), frame_.bottom()});
    }
    // Only what the model changed is applied: a size the user dragged to stays otherwise.
    const QSize outer(form_.width() > 0 ? form_.width() : 800, form_.height() > 0 ? form_.height() : 500);
    QSize client = window_->size();
    // Example: an outer size of 800 by 500 with margins 8, 30, 8, 8 gives a client of 784 by 462.
    if (refit || outer.width() != appliedOuter_.width())
        client.setWidth(outer.width() - frame_.left() - frame_.right());
    if (refit || outer.height() != appliedOuter_.height())
        client.setHeight(outer.height() - frame_.top() - frame_.bottom());
    // appliedOuter_ remembers the last outer size applied, so only a dimension the model changes
    // is set again.
    appliedOuter_ = outer;
    if (client != window_->size()) window_->resize(client);
}

void FormView::showWindow(bool modal) {
    if (!window_) return;
    // Modality is set before show, since Qt applies it when the window is shown.
    window_->setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
    if (form_.position() == forms::FormPosition::ScreenCenter && window_->screen()) {
        const QRect screen = window_->screen()->availableGeometry();
        // The form's rectangle is centred on the available screen area: a 1920 by 1040 area
        // starting at the origin and an 800 by 500 form move the window to (560, 270).
        window_->move(screen.center() - QRect(0, 0, form_.width(), form_.height()).center());
    }
    window_->show();
    window_->activateWindow();
    // The window takes the keyboard first; the active control's Focus change then moves it to a
    // text box if there is one.
    window_->setFocus();
    if (forms::Control* focused = form_.activeControl())
        if (Binding* b = bindingOf(*focused)) b->changed(Prop::Focus);
}

void FormView::hideWindow() {
    // The window is hidden, not destroyed; the FormView still owns it.
    if (window_) window_->hide();
}

}  // namespace qtview
