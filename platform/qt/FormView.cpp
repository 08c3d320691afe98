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
#include <QPixmap>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/forms/Application.h"
#include "platform/forms/Controls.h"
#include "platform/forms/DataControls.h"
#include "platform/forms/Grid.h"
#include "platform/forms/UserInput.h"
#include "platform/qt/AlignLayout.h"
#include "platform/qt/GridModel.h"
#include "platform/qt/QtConvert.h"

namespace qtview {

using forms::ControlKind;
using forms::Prop;

namespace {

// The top-level window: keys and the close box go to the model.
class FormWindow : public QWidget {
  public:
    explicit FormWindow(forms::Form& form) : form_(form) { setFocusPolicy(Qt::StrongFocus); }

  protected:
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
                       Prop::ActivePage, Prop::Visible})
            changed(p);
    }

    void changed(Prop prop) override {
        if (!widget_) return;
        switch (prop) {
            case Prop::Caption:
                caption();
                break;
            case Prop::Text:
                text();
                break;
            case Prop::Hint:
                widget_->setToolTip(qs(control_.hint()));
                break;
            case Prop::Enabled:
                widget_->setEnabled(control_.enabled());
                break;
            case Prop::ReadOnly:
                readOnly();
                break;
            case Prop::Visible:
                if (control_.kind() != ControlKind::Form) widget_->setVisible(control_.visible());
                relayout();
                break;
            case Prop::Color:
            case Prop::FontColor:
                colours();
                break;
            case Prop::FontStyle:
                font();
                break;
            case Prop::Bounds:
            case Prop::Align:
                relayout();
                break;
            case Prop::Cursor:
                widget_->setCursor(control_.cursor() == forms::Cursor::Hourglass ? Qt::WaitCursor
                                                                                 : Qt::ArrowCursor);
                break;
            case Prop::Items:
                items();
                break;
            case Prop::ItemIndex:
                itemIndex();
                break;
            case Prop::Checked:
                if (auto* box = dynamic_cast<QCheckBox*>(widget_.data()))
                    box->setChecked(static_cast<forms::CheckBox&>(control_).checked());
                break;
            case Prop::Rows:
            case Prop::Columns:
                gridReset();
                break;
            case Prop::CurrentRow:
                gridCurrent();
                break;
            case Prop::ActivePage:
                activePage();
                break;
            case Prop::Focus:
                focus();
                break;
            case Prop::Children:
                owner_.buildChildren(control_, childParent());
                break;
            case Prop::TabStop:
                break;
        }
    }

  private:
    void caption() {
        const QString c = qs(control_.caption());
        if (control_.kind() == ControlKind::Form) return widget_->setWindowTitle(QString(c).remove('&'));
        if (auto* b = dynamic_cast<QAbstractButton*>(widget_.data())) return b->setText(c);
        if (auto* l = dynamic_cast<QLabel*>(widget_.data()))
            return l->setText(QString(c).replace("&&", "\x01").remove('&').replace("\x01", "&"));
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
        bool isPanel = control_.isContainer() || control_.kind() == ControlKind::Label ||
                       control_.kind() == ControlKind::DBText || control_.kind() == ControlKind::CheckBox ||
                       control_.kind() == ControlKind::DBCheckBox;
        QPalette::ColorRole bg = isPanel ? QPalette::Window : QPalette::Base;
        if (!control_.color().isDefault()) {
            pal.setColor(bg, toQColor(control_.color(), base, bg));
            if (isPanel) widget_->setAutoFillBackground(true);
        }
        if (!control_.fontColor().isDefault()) {
            QColor fg = toQColor(control_.fontColor(), base, QPalette::WindowText);
            pal.setColor(QPalette::WindowText, fg);
            pal.setColor(QPalette::ButtonText, fg);
            pal.setColor(QPalette::Text, fg);
        }
        widget_->setPalette(pal);
    }
    void font() {
        QFont f = widget_->font();
        f.setBold(control_.fontStyle().bold);
        f.setItalic(control_.fontStyle().italic);
        f.setUnderline(control_.fontStyle().underline);
        widget_->setFont(f);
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
            int columns = std::max(group.columns, 1);
            for (int i = 0; i < static_cast<int>(group.items.size()); ++i) {
                auto* button = new QRadioButton(qs(group.items[static_cast<size_t>(i)]), widget_);
                button->setFocusPolicy(Qt::NoFocus);
                radios->addButton(button, i);
                grid->addWidget(button, i / columns, i % columns);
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
        for (int s = 0; s < model->columnCount(); ++s)
            if (forms::GridColumn* c = model->columnAt(s)) table->setColumnWidth(s, c->width);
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
        if (grid.rowCount() > model->rowCount() && model->canFetchMore({})) model->fetchMore({});
        table->viewport()->update();
        int row = grid.currentRow();
        if (row >= 0 && row < model->rowCount()) table->scrollTo(model->index(row, 0));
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
    void focus() {
        bool has = control_.focused();
        if (dynamic_cast<QLineEdit*>(widget_.data()) || dynamic_cast<QPlainTextEdit*>(widget_.data()) ||
            dynamic_cast<QTableView*>(widget_.data()))
            widget_->setStyleSheet(has ? QString("border: 1px solid #0a246a;") : QString());
    }

    FormView& owner_;
    forms::Control& control_;
    QPointer<QWidget> widget_;
    QWidget* childParent_ = nullptr;
};

FormView::FormView(forms::Form& form) : form_(form) {
    window_ = build(form, nullptr);
    int w = form.width() > 0 ? form.width() : 800, h = form.height() > 0 ? form.height() : 500;
    window_->resize(w, h);
    if (!form.maximizeButton) window_->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    if (!form.minimizeButton) window_->setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    if (form.borderStyle == forms::BorderStyle::None) window_->setWindowFlag(Qt::FramelessWindowHint, true);
}

FormView::~FormView() {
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

QWidget* FormView::build(forms::Control& control, QWidget* parent) {
    QWidget* w = nullptr;
    QWidget* childParent = nullptr;
    GridModel* model = nullptr;
    QTableView* table = nullptr;
    QWidget* footer = nullptr;
    QTabWidget* tabs = nullptr;
    QButtonGroup* radios = nullptr;
    switch (control.kind()) {
        case ControlKind::Form:
            w = new FormWindow(static_cast<forms::Form&>(control));
            break;
        case ControlKind::Panel:
        case ControlKind::TabSheet:
        case ControlKind::ToolBar:
            w = new QWidget(parent);
            break;
        case ControlKind::GroupBox:
            w = new QGroupBox(parent);
            break;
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
        case ControlKind::Image: {
            auto* label = new QLabel(parent);
            const auto& picture = static_cast<forms::Image&>(control).picture;
            QPixmap pixmap;
            if (!picture.empty() && pixmap.loadFromData(picture.data(), static_cast<uint>(picture.size()))) {
                label->setPixmap(pixmap);
                label->setScaledContents(true);
            }
            w = label;
            break;
        }
        case ControlKind::Edit:
        case ControlKind::DBEdit:
        case ControlKind::MaskEdit:
        case ControlKind::DateEdit:
        case ControlKind::DBDateEdit:
            w = new QLineEdit(parent);
            break;
        case ControlKind::Memo:
        case ControlKind::DBMemo:
            w = new QPlainTextEdit(parent);
            break;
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
        case ControlKind::DBRadioGroup: {
            auto* g = new QGroupBox(parent);
            new QGridLayout(g);
            radios = new QButtonGroup(g);
            QObject::connect(radios, &QButtonGroup::idClicked, g, [this, &control](int id) {
                forms::user::choose(control, id);
                if (Binding* b = bindingOf(control)) b->changed(Prop::ItemIndex);
            });
            w = g;
            break;
        }
        case ControlKind::ComboBox:
        case ControlKind::DBLookupComboBox: {
            auto* combo = new QComboBox(parent);
            QObject::connect(combo, qOverload<int>(&QComboBox::activated), combo, [this, &control](int i) {
                forms::user::choose(control, i);
                if (Binding* b = bindingOf(control)) b->changed(Prop::ItemIndex);
            });
            w = combo;
            break;
        }
        case ControlKind::Button: {
            auto* b = new QPushButton(parent);
            QObject::connect(b, &QPushButton::clicked, b, [&control] { forms::user::click(control); });
            w = b;
            break;
        }
        case ControlKind::SpeedButton: {
            auto* b = new QToolButton(parent);
            b->setAutoRaise(control.flat);
            b->setToolButtonStyle(Qt::ToolButtonTextOnly);
            QObject::connect(b, &QToolButton::clicked, b, [&control] { forms::user::click(control); });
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

    if (control.isContainer() && control.kind() != ControlKind::PageControl) new AlignLayout(w, control);
    buildChildren(control, b.childParent());
    b.applyAll();
    b.changed(Prop::Columns);
    return w;
}

void FormView::showWindow(bool modal) {
    if (!window_) return;
    window_->setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
    if (form_.position == forms::FormPosition::ScreenCenter && window_->screen()) {
        QRect screen = window_->screen()->availableGeometry();
        window_->move(screen.center() - window_->rect().center());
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
