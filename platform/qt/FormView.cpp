#include "platform/qt/FormView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <optional>
#include <utility>

#include "platform/db/Text.h"
#include "platform/forms/Application.h"
#include "platform/forms/Controls.h"
#include "platform/forms/CtrlGrid.h"
#include "platform/forms/DataControls.h"
#include "platform/forms/Grid.h"
#include "platform/forms/UserInput.h"
#include "platform/qt/AlignLayout.h"
#include "platform/qt/GridModel.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/ToolIcons.h"

namespace qtview {

using forms::ControlKind;
using forms::Prop;

namespace {

// The top-level window: keys and the close box go to the model.
class FormWindow : public QWidget {
  public:
    explicit FormWindow(forms::Form& form) : form_(form) { setFocusPolicy(Qt::StrongFocus); }
    // Runs when the desktop may have placed, framed or sized the window anew.
    std::function<void()> onGeometry;

  protected:
    bool event(QEvent* event) override {
        const bool done = QWidget::event(event);
        const auto type = event->type();
        if (onGeometry && (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize))
            onGeometry();
        return done;
    }
    void keyPressEvent(QKeyEvent* event) override {
        auto input = toKeyInput(*event);
        if (!input) return QWidget::keyPressEvent(event);
        if (input->key.code)
            forms::user::press(form_, input->key, input->typed);
        else
            forms::user::typeText(form_, input->text.toStdString());
    }
    bool focusNextPrevChild(bool) override { return false; }  // Tab belongs to the model
    void closeEvent(QCloseEvent* event) override {
        if (form_.visible()) {
            event->ignore();
            forms::user::closeWindow(form_);  // the model hides the window when it closes
        }
    }

  private:
    forms::Form& form_;
};

// Clicks on a control that takes the focus move the model's focus first.
class MouseFocus : public QObject {
  public:
    explicit MouseFocus(forms::Control& control, QObject* parent) : QObject(parent), control_(control) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress && control_.canFocus() && !control_.focused())
            return !forms::user::focus(control_);  // a refused exit swallows the click
        return false;
    }

  private:
    forms::Control& control_;
};

// A drop-down list that tells a choice from its list, which closes the list before the choice
// is reported, from one made with the arrow keys in the closed box.
class ComboWidget : public QComboBox {
  public:
    using QComboBox::QComboBox;
    bool takeListClosed() { return std::exchange(listClosed_, false); }
    void hidePopup() override {
        listClosed_ = true;
        QComboBox::hidePopup();
    }

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        listClosed_ = false;
        QComboBox::keyPressEvent(event);
    }
    void wheelEvent(QWheelEvent* event) override {
        listClosed_ = false;
        QComboBox::wheelEvent(event);
    }

  private:
    bool listClosed_ = false;
};

// A read-only look-alike of a template control in a panel that is not the current one.
QWidget* copyOf(const forms::Control& control, QWidget* parent) {
    QWidget* w = nullptr;
    switch (control.kind()) {
        case ControlKind::Edit:
        case ControlKind::DBEdit:
        case ControlKind::MaskEdit:
        case ControlKind::DateEdit:
        case ControlKind::DBDateEdit: {
            auto* edit = new QLineEdit(parent);
            edit->setReadOnly(true);
            w = edit;
            break;
        }
        case ControlKind::Memo:
        case ControlKind::DBMemo: {
            auto* memo = new QPlainTextEdit(parent);
            memo->setReadOnly(true);
            w = memo;
            break;
        }
        case ControlKind::ComboBox:
        case ControlKind::DBLookupComboBox: w = new QComboBox(parent); break;
        case ControlKind::CheckBox:
        case ControlKind::DBCheckBox: w = new QCheckBox(parent); break;
        default: w = new QLabel(parent); break;
    }
    w->setFocusPolicy(Qt::NoFocus);
    // The panel behind takes the click.
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    return w;
}

void showCopy(QWidget* w, const forms::Control& control, const std::string& value) {
    const QString text = qs(value);
    if (auto* edit = dynamic_cast<QLineEdit*>(w)) {
        edit->setText(text);
        edit->setCursorPosition(0);
    } else if (auto* memo = dynamic_cast<QPlainTextEdit*>(w)) {
        if (memo->toPlainText() != text) memo->setPlainText(text);
    } else if (auto* combo = dynamic_cast<QComboBox*>(w)) {
        combo->clear();
        if (!text.isEmpty()) combo->addItem(text);
        combo->setCurrentIndex(text.isEmpty() ? -1 : 0);
    } else if (auto* box = dynamic_cast<QCheckBox*>(w)) {
        box->setText(qs(control.caption()));
        auto* bound = dynamic_cast<const forms::DBCheckBox*>(&control);
        box->setChecked(bound ? db::equalsNoCase(value, bound->valueChecked)
                              : static_cast<const forms::CheckBox&>(control).checked());
    } else if (auto* label = dynamic_cast<QLabel*>(w)) {
        if (control.kind() == ControlKind::Label)
            label->setText(QString(text).replace("&&", "\x01").remove('&').replace("\x01", "&"));
        else
            label->setText(text);
    }
}

// A panel of a repeating panel other than the current one: copies of the template controls
// showing the panel's record. A click on it makes its record current.
class PanelCopy : public QWidget {
  public:
    PanelCopy(forms::CtrlGrid& grid, int panel, QWidget* parent)
        : QWidget(parent), grid_(grid), panel_(panel) {
        setObjectName(qs(grid.name() + "#" + std::to_string(panel)));
    }

    void sync() {
        const auto& templ = grid_.children();
        bool same = copies_.size() == templ.size();
        for (size_t i = 0; same && i < templ.size(); ++i) same = copies_[i].first == templ[i].get();
        if (!same) {
            for (auto& [control, copy] : copies_) delete copy;
            copies_.clear();
            for (const auto& child : templ) {
                QWidget* copy = copyOf(*child, this);
                copy->setObjectName(qs(child->name() + "#" + std::to_string(panel_)));
                copies_.emplace_back(child.get(), copy);
            }
        }
        const bool hasRecord = grid_.recordAt(panel_) >= 0;
        for (auto& [control, copy] : copies_) {
            const int w = control->width() > 0 ? control->width() : copy->sizeHint().width();
            const int h = control->height() > 0 ? control->height() : copy->sizeHint().height();
            copy->setGeometry(control->left(), control->top(), w, h);
            copy->setEnabled(control->enabled());
            copy->setVisible(hasRecord && control->visible());
            if (hasRecord) showCopy(copy, *control, grid_.panelText(panel_, *control));
        }
    }

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) forms::user::clickPanel(grid_, panel_);
    }

  private:
    forms::CtrlGrid& grid_;
    int panel_;
    std::vector<std::pair<const forms::Control*, QWidget*>> copies_;
};

// The repeating panel: panels stacked from the top, the current record's one holding the live
// widgets of the template controls, every other one a copy showing its own record.
class CtrlGridWidget : public QWidget {
  public:
    CtrlGridWidget(forms::CtrlGrid& grid, QWidget* parent) : QWidget(parent), grid_(grid) {
        live_ = new QWidget(this);
        live_->setObjectName(qs(grid.name() + "#live"));
    }
    QWidget* live() const { return live_; }

    void refresh() {
        const int rows = grid_.rowCount();
        while (static_cast<int>(copies_.size()) < rows)
            copies_.push_back(new PanelCopy(grid_, static_cast<int>(copies_.size()), this));
        while (static_cast<int>(copies_.size()) > rows) {
            delete copies_.back();
            copies_.pop_back();
        }
        const int h = panelHeight(), current = currentPanel();
        for (int p = 0; p < rows; ++p) {
            PanelCopy* copy = copies_[static_cast<size_t>(p)];
            copy->setGeometry(0, p * h, width(), h);
            copy->setVisible(p != current);
            if (p != current) copy->sync();
        }
        live_->setGeometry(0, current * h, width(), h);
        update();
    }

  protected:
    void resizeEvent(QResizeEvent*) override { refresh(); }
    void showEvent(QShowEvent*) override { refresh(); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const int h = panelHeight();
        painter.setPen(palette().color(QPalette::Mid));
        for (int p = 1; p < grid_.rowCount(); ++p) painter.drawLine(0, p * h - 1, width(), p * h - 1);
        if (grid_.panelIndex() < 0) return;
        painter.setPen(palette().color(QPalette::Highlight));
        painter.drawRect(0, currentPanel() * h, width() - 1, h - 2);
    }

  private:
    int panelHeight() const { return std::max(height() / grid_.rowCount(), 1); }
    // With no current record the live controls stand in the first panel.
    int currentPanel() const { return std::clamp(grid_.panelIndex(), 0, grid_.rowCount() - 1); }

    forms::CtrlGrid& grid_;
    QWidget* live_;
    std::vector<PanelCopy*> copies_;
};

// Labels share the widget; only an image control carries a picture. Texts show as they are,
// never as markup.
QWidget* buildLabel(const forms::Control& control, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    if (const auto* image = dynamic_cast<const forms::Image*>(&control)) {
        QPixmap pixmap;
        if (!image->picture.empty() &&
            pixmap.loadFromData(image->picture.data(), static_cast<uint>(image->picture.size()))) {
            label->setPixmap(pixmap);
            label->setScaledContents(true);
        }
    }
    if (const auto* text = dynamic_cast<const forms::Label*>(&control); text && text->showBorder) {
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setMargin(1);
    }
    return label;
}

// The date edit shows where the day, month and year go; the model keeps the typing.
QWidget* buildDateEdit(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setInputMask("99/99/9999; ");
    return edit;
}

// A button's picture beside its caption, or above it when the button is tall enough.
void showIcon(QAbstractButton& widget, const forms::Button& button) {
    const QIcon icon = toolIcon(button.icon);
    if (icon.isNull()) return;
    constexpr int kIconSize = 16;
    widget.setIcon(icon);
    widget.setIconSize(QSize(kIconSize, kIconSize));
    if (auto* tool = qobject_cast<QToolButton*>(&widget)) {
        const bool fitsAbove = button.height() >= kIconSize + tool->fontMetrics().height() + 8;
        if (button.caption().empty())
            tool->setToolButtonStyle(Qt::ToolButtonIconOnly);
        else
            tool->setToolButtonStyle(button.glyphAbove && fitsAbove ? Qt::ToolButtonTextUnderIcon
                                                                    : Qt::ToolButtonTextBesideIcon);
    }
}

// The frame the desktop draws around a shown window; unknown while it is hidden.
std::optional<QMargins> frameOf(const QWidget& window) {
    if (!window.isVisible()) return std::nullopt;
    const QRect outer = window.frameGeometry(), inner = window.geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

}  // namespace

// One control's widget, updated on every change of the model.
class Binding : public forms::ControlView {
  public:
    Binding(FormView& owner, forms::Control& control, QWidget* widget)
        : owner_(owner), control_(control), widget_(widget) {
        control_.setView(this);
    }
    ~Binding() override { control_.setView(nullptr); }

    QWidget* widget() const { return widget_; }
    QWidget* childParent() const { return childParent_ ? childParent_ : widget_.data(); }
    void setChildParent(QWidget* w) { childParent_ = w; }
    GridModel* model = nullptr;
    QTableView* table = nullptr;
    QWidget* footer = nullptr;
    QTabWidget* tabs = nullptr;
    QButtonGroup* radios = nullptr;

    void applyAll() {
        for (Prop p : {Prop::Caption, Prop::Text, Prop::Hint, Prop::Enabled, Prop::ReadOnly, Prop::Color,
                       Prop::FontColor, Prop::FontStyle, Prop::Items, Prop::ItemIndex, Prop::Checked,
                       Prop::ActivePage, Prop::Visible, Prop::Cursor})
            changed(p);
        alignText();
    }

    void changed(Prop prop) override {
        if (!widget_) return;
        templateChanged(prop);
        switch (prop) {
            case Prop::Caption: caption(); break;
            case Prop::Text: text(); break;
            case Prop::Hint: widget_->setToolTip(qs(control_.hint())); break;
            case Prop::Enabled: widget_->setEnabled(control_.enabled()); break;
            case Prop::ReadOnly: readOnly(); break;
            case Prop::Visible:
                if (control_.kind() != ControlKind::Form) widget_->setVisible(control_.visible());
                relayout();
                break;
            case Prop::Color:
            case Prop::FontColor: colours(); break;
            case Prop::FontStyle: font(); break;
            case Prop::Bounds:
                if (control_.kind() == ControlKind::Form) owner_.fitWindow();
                relayout();
                break;
            case Prop::Align:
                alignText();
                relayout();
                break;
            case Prop::Cursor:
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
                owner_.buildChildren(control_, childParent());
                panels();
                break;
            case Prop::TabStop: break;
        }
    }

  private:
    void caption() {
        const QString c = qs(control_.caption());
        if (control_.kind() == ControlKind::Form) return widget_->setWindowTitle(QString(c).remove('&'));
        if (auto* b = dynamic_cast<QAbstractButton*>(widget_.data())) return b->setText(c);
        if (auto* l = dynamic_cast<QLabel*>(widget_.data())) {
            // Only a plain label marks an accelerator; a bound text shows its value as it is.
            if (control_.kind() != ControlKind::Label) return l->setText(c);
            return l->setText(QString(c).replace("&&", "\x01").remove('&').replace("\x01", "&"));
        }
        if (auto* g = dynamic_cast<QGroupBox*>(widget_.data())) return g->setTitle(QString(c).remove('&'));
        if (control_.kind() == ControlKind::TabSheet) {
            if (Binding* pc = owner_.bindingOf(*control_.parent()); pc && pc->tabs) {
                int i = pc->tabs->indexOf(widget_);
                if (i >= 0) pc->tabs->setTabText(i, c);
            }
        }
    }
    void text() {
        const QString t = qs(control_.text());
        if (auto* e = dynamic_cast<QLineEdit*>(widget_.data())) {
            if (e->text() != t) e->setText(t);
        } else if (auto* m = dynamic_cast<QPlainTextEdit*>(widget_.data())) {
            if (m->toPlainText() != t) {
                m->setPlainText(t);
                m->moveCursor(QTextCursor::End);
            }
        }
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
        QPalette::ColorRole bg = isPanel ? QPalette::Window : QPalette::Base;
        if (!control_.color().isDefault()) {
            pal.setColor(bg, toQColor(control_.color(), base, bg));
            if (isPanel) widget_->setAutoFillBackground(true);
            // The desktop's disabled grey vanishes on a grey field (a silver date): a darker one.
            if (!isPanel) pal.setColor(QPalette::Disabled, QPalette::Text, QColor(96, 96, 96));
        }
        if (!control_.fontColor().isDefault()) {
            // A disabled control keeps the desktop's grey text, so that it shows as disabled.
            QColor fg = toQColor(control_.fontColor(), base, QPalette::WindowText);
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
                for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
                    pal.setColor(group, role, fg);
        }
        widget_->setPalette(pal);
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
            QSignalBlocker block(combo);
            combo->clear();
            for (const auto& s : static_cast<forms::ComboBox&>(control_).items) combo->addItem(qs(s));
            itemIndex();
        } else if (radios) {
            auto& group = static_cast<forms::RadioGroup&>(control_);
            for (QAbstractButton* b : radios->buttons()) {
                radios->removeButton(b);
                delete b;
            }
            auto* grid = static_cast<QGridLayout*>(widget_->layout());
            const int count = static_cast<int>(group.items.size());
            const int columns = std::max(group.columns, 1);
            const int perColumn = std::max((count + columns - 1) / columns, 1);
            for (int c = 0; c < columns; ++c) grid->setColumnStretch(c, 1);
            for (int i = 0; i < count; ++i) {
                auto* button = new QRadioButton(qs(group.items[static_cast<size_t>(i)]), widget_);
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
        for (int s = 0; s < model->columnCount(); ++s) {
            forms::GridColumn* c = model->columnAt(s);
            if (!c) continue;
            header->setSectionResizeMode(s, c->fillsRest ? QHeaderView::Stretch : QHeaderView::Interactive);
            if (!c->fillsRest) table->setColumnWidth(s, c->width);
        }
        gridFooter(grid);
        gridCurrent();
    }
    void gridFooter(forms::DataGrid& grid) {
        if (!footer) return;
        footer->setVisible(grid.showFooter);
        if (!grid.showFooter) return;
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
        row->addStretch();
    }
    void gridCurrent() {
        if (!model) return;
        auto& grid = static_cast<forms::DataGrid&>(control_);
        // The current row may lie past the rows shown so far (End on a long list).
        while (grid.rowCount() > model->rowCount() && model->canFetchMore({})) model->fetchMore({});
        table->viewport()->update();
        int row = grid.currentRow();
        if (row < 0 || row >= model->rowCount()) return;
        table->scrollTo(model->index(row, 0));
        // Again once pending layouts have run: a table not laid out yet scrolls by a wrong height.
        QPersistentModelIndex index(model->index(row, 0));
        QTimer::singleShot(0, table, [view = table, index] {
            if (index.isValid()) view->scrollTo(index);
        });
    }
    void activePage() {
        if (!tabs) return;
        auto& pc = static_cast<forms::PageControl&>(control_);
        if (forms::TabSheet* page = pc.activePage())
            if (QWidget* w = owner_.widgetOf(*page)) {
                QSignalBlocker block(tabs);
                tabs->setCurrentWidget(w);
            }
    }
    void panels() {
        if (auto* grid = dynamic_cast<CtrlGridWidget*>(widget_.data())) grid->refresh();
    }
    // The copies of a repeating panel's template control follow what they copy.
    void templateChanged(Prop prop) {
        if (!control_.parent() || control_.parent()->kind() != ControlKind::CtrlGrid) return;
        if (prop != Prop::Caption && prop != Prop::Items && prop != Prop::Enabled && prop != Prop::Visible &&
            prop != Prop::Bounds && prop != Prop::Checked)
            return;
        if (auto* grid = dynamic_cast<CtrlGridWidget*>(owner_.widgetOf(*control_.parent()))) grid->refresh();
    }
    void focus() {
        if (!dynamic_cast<QLineEdit*>(widget_.data()) && !dynamic_cast<QPlainTextEdit*>(widget_.data()) &&
            !dynamic_cast<QTableView*>(widget_.data()))
            return;
        if (!control_.focused()) return widget_->setStyleSheet(QString());
        // A style sheet paints over the palette: the model's colour goes into it too.
        QString sheet("border: 1px solid #0a246a;");
        if (!control_.color().isDefault())
            sheet += QString(" background-color: %1;")
                         .arg(toQColor(control_.color(), QApplication::palette(), QPalette::Base).name());
        widget_->setStyleSheet(sheet);
    }

    FormView& owner_;
    forms::Control& control_;
    QPointer<QWidget> widget_;
    QWidget* childParent_ = nullptr;
};

FormView::FormView(forms::Form& form) : form_(form) {
    window_ = build(form, nullptr);
    fitWindow();
    static_cast<FormWindow*>(window_.data())->onGeometry = [this] { fitWindow(); };
    if (!form.maximizeButton) window_->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    if (!form.minimizeButton) window_->setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    if (form.borderStyle == forms::BorderStyle::None) window_->setWindowFlag(Qt::FramelessWindowHint, true);
}

FormView::~FormView() {
    if (auto* window = static_cast<FormWindow*>(window_.data())) window->onGeometry = nullptr;
    bindings_.clear();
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
                    bindingOf(parent)->changed(Prop::ActivePage);
                }
            } else if (auto* layout = dynamic_cast<AlignLayout*>(parentWidget->layout())) {
                layout->addControl(w, *child);
            }
        }
}

QWidget* FormView::buildRadioGroup(forms::RadioGroup& group, QWidget* parent, QButtonGroup*& radios) {
    // Without a border the items stand alone, caption and frame left out.
    QWidget* holder = group.showBorder ? new QGroupBox(parent) : new QWidget(parent);
    auto* grid = new QGridLayout(holder);
    if (!group.showBorder) grid->setContentsMargins(0, 0, 0, 0);
    radios = new QButtonGroup(holder);
    QObject::connect(radios, &QButtonGroup::idClicked, holder, [this, &group](int id) {
        forms::user::choose(group, id);
        // A refused or snapped-back choice shows what the model holds.
        if (Binding* b = bindingOf(group)) b->changed(Prop::ItemIndex);
    });
    return holder;
}

QWidget* FormView::build(forms::Control& control, QWidget* parent) {
    QWidget* w = nullptr;
    QWidget* childParent = nullptr;
    GridModel* model = nullptr;
    QTableView* table = nullptr;
    QWidget* footer = nullptr;
    QTabWidget* tabs = nullptr;
    QButtonGroup* radios = nullptr;
    switch (control.kind()) {
        case ControlKind::Form: w = new FormWindow(static_cast<forms::Form&>(control)); break;
        case ControlKind::Panel:
        case ControlKind::TabSheet:
        case ControlKind::ToolBar: w = new QWidget(parent); break;
        case ControlKind::GroupBox: w = new QGroupBox(parent); break;
        case ControlKind::Bevel: {
            auto* f = new QFrame(parent);
            bool inBar = control.parent() && control.parent()->kind() == ControlKind::ToolBar;
            f->setFrameShape(inBar ? QFrame::VLine : QFrame::HLine);
            f->setFrameShadow(QFrame::Sunken);
            w = f;
            break;
        }
        case ControlKind::Label:
        case ControlKind::StaticText:
        case ControlKind::DBText:
        case ControlKind::Image: w = buildLabel(control, parent); break;
        case ControlKind::Edit:
        case ControlKind::DBEdit:
        case ControlKind::MaskEdit: w = new QLineEdit(parent); break;
        case ControlKind::DateEdit:
        case ControlKind::DBDateEdit: w = buildDateEdit(parent); break;
        case ControlKind::Memo:
        case ControlKind::DBMemo: w = new QPlainTextEdit(parent); break;
        case ControlKind::CheckBox:
        case ControlKind::DBCheckBox: {
            auto* box = new QCheckBox(parent);
            QObject::connect(box, &QCheckBox::clicked, box, [this, &control, box] {
                forms::user::click(control);
                box->setChecked(static_cast<forms::CheckBox&>(control).checked());
            });
            w = box;
            break;
        }
        case ControlKind::RadioGroup:
        case ControlKind::DBRadioGroup:
            w = buildRadioGroup(static_cast<forms::RadioGroup&>(control), parent, radios);
            break;
        case ControlKind::ComboBox:
        case ControlKind::DBLookupComboBox: {
            auto* combo = new ComboWidget(parent);
            QObject::connect(combo, qOverload<int>(&QComboBox::activated), combo,
                             [this, &control, combo](int i) {
                                 forms::user::choose(control, i, combo->takeListClosed());
                                 if (Binding* b = bindingOf(control)) b->changed(Prop::ItemIndex);
                             });
            w = combo;
            break;
        }
        case ControlKind::Button: {
            auto* b = new QPushButton(parent);
            QObject::connect(b, &QPushButton::clicked, b, [&control] { forms::user::click(control); });
            showIcon(*b, static_cast<forms::Button&>(control));
            w = b;
            break;
        }
        case ControlKind::SpeedButton: {
            auto* b = new QToolButton(parent);
            // The model's size, not the hint.
            b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
            b->setAutoRaise(control.flat);
            b->setToolButtonStyle(Qt::ToolButtonTextOnly);
            QObject::connect(b, &QToolButton::clicked, b, [&control] { forms::user::click(control); });
            showIcon(*b, static_cast<forms::Button&>(control));
            w = b;
            break;
        }
        case ControlKind::PageControl: {
            auto* holder = new QWidget(parent);
            auto* box = new QVBoxLayout(holder);
            box->setContentsMargins(0, 0, 0, 0);
            tabs = new QTabWidget(holder);
            box->addWidget(tabs);
            auto& pc = static_cast<forms::PageControl&>(control);
            QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [this, &pc, tabs](int index) {
                for (forms::TabSheet* page : pc.pages())
                    if (widgetOf(*page) == tabs->widget(index))
                        forms::application().dispatch([&] { pc.setActivePage(page); });
                if (Binding* b = bindingOf(pc)) b->changed(Prop::ActivePage);
            });
            w = holder;
            childParent = tabs;
            break;
        }
        case ControlKind::CtrlGrid: {
            auto* panels = new CtrlGridWidget(static_cast<forms::CtrlGrid&>(control), parent);
            new AlignLayout(panels->live(), control);
            childParent = panels->live();
            w = panels;
            break;
        }
        case ControlKind::DataGrid:
        case ControlKind::GridView:
        case ControlKind::BandedGridView: {
            auto& grid = static_cast<forms::DataGrid&>(control);
            auto* holder = new QWidget(parent);
            auto* box = new QVBoxLayout(holder);
            box->setContentsMargins(0, 0, 0, 0);
            box->setSpacing(0);
            table = new QTableView(holder);
            table->setFocusPolicy(Qt::NoFocus);
            table->setSelectionMode(QAbstractItemView::NoSelection);
            table->setEditTriggers(QAbstractItemView::NoEditTriggers);
            table->verticalHeader()->setVisible(grid.showIndicator);
            table->verticalHeader()->setDefaultSectionSize(18);
            table->horizontalHeader()->setVisible(grid.showHeader);
            table->horizontalHeader()->setHighlightSections(false);
            model = new GridModel(grid, QApplication::palette(), table);
            table->setModel(model);
            footer = new QWidget(holder);
            footer->setAutoFillBackground(true);
            footer->setVisible(false);
            box->addWidget(table);
            box->addWidget(footer);
            QObject::connect(table, &QTableView::clicked, table, [&grid, model](const QModelIndex& index) {
                forms::GridColumn* column = model->columnAt(index.column());
                if (!forms::user::selectRow(grid, index.row()) || !column) return;
                grid.setFocusedColumn(column->index());
                if (column->checkBox) forms::user::toggleCheck(grid, index.row(), *column);
            });
            QObject::connect(table, &QTableView::doubleClicked, table,
                             [&grid](const QModelIndex&) { forms::user::doubleClick(grid); });
            QObject::connect(table->horizontalHeader(), &QHeaderView::sectionClicked, table,
                             [&grid, model](int s) {
                                 if (forms::GridColumn* column = model->columnAt(s))
                                     forms::user::titleClick(grid, *column);
                             });
            w = holder;
            break;
        }
    }
    w->setObjectName(qs(control.name()));
    if (control.kind() != ControlKind::Form) {
        w->setFocusPolicy(Qt::NoFocus);
        if (control.isWindowed() && !control.isContainer())
            for (QWidget* inner : w->findChildren<QWidget*>()) inner->setFocusPolicy(Qt::NoFocus);
        if (control.isWindowed()) {
            auto* filter = new MouseFocus(control, w);
            w->installEventFilter(filter);
            if (table) table->viewport()->installEventFilter(filter);
        }
    }
    auto binding = std::make_unique<Binding>(*this, control, w);
    binding->model = model;
    binding->table = table;
    binding->footer = footer;
    binding->tabs = tabs;
    binding->radios = radios;
    if (childParent) binding->setChildParent(childParent);
    Binding& b = *binding;
    bindings_[&control] = std::move(binding);

    if (control.isContainer() && control.kind() != ControlKind::PageControl &&
        control.kind() != ControlKind::CtrlGrid)
        new AlignLayout(w, control);
    buildChildren(control, b.childParent());
    b.applyAll();
    b.changed(Prop::Columns);
    return w;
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
    if (refit || outer.width() != appliedOuter_.width())
        client.setWidth(outer.width() - frame_.left() - frame_.right());
    if (refit || outer.height() != appliedOuter_.height())
        client.setHeight(outer.height() - frame_.top() - frame_.bottom());
    appliedOuter_ = outer;
    if (client != window_->size()) window_->resize(client);
}

void FormView::showWindow(bool modal) {
    if (!window_) return;
    window_->setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
    if (form_.position == forms::FormPosition::ScreenCenter && window_->screen()) {
        const QRect screen = window_->screen()->availableGeometry();
        window_->move(screen.center() - QRect(0, 0, form_.width(), form_.height()).center());
    }
    window_->show();
    window_->activateWindow();
    window_->setFocus();
    if (forms::Control* focused = form_.activeControl())
        if (Binding* b = bindingOf(*focused)) b->changed(Prop::Focus);
}

void FormView::hideWindow() {
    if (window_) window_->hide();
}

}  // namespace qtview
