/*
 * Creates a Qt widget for a model control according to its kind and wires the widget's signals
 * back to the model through forms::user actions. builderFor picks the builder and buildWidget
 * calls it. After an action, many handlers reset the widget from the model (check state, item
 * index, active page), because the model may have refused or changed the choice. Each builder
 * returns a BuiltWidget naming the parts the binding must later update.
 */
#include "platform/qt/ControlBuilders.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>

#include "platform/forms/Application.h"
#include "platform/forms/Controls.h"
#include "platform/forms/CtrlGrid.h"
#include "platform/forms/Grid.h"
#include "platform/forms/UserInput.h"
#include "platform/qt/AlignLayout.h"
#include "platform/qt/ControlWidgets.h"
#include "platform/qt/FormView.h"
#include "platform/qt/GridModel.h"
#include "platform/qt/GridTable.h"

namespace qtview {

using forms::ControlKind;
using forms::Prop;

namespace {

using Builder = BuiltWidget (*)(FormView& view, forms::Control& control, QWidget* parent);

// A choice the model refused or snapped back shows what the model holds.
void showItemIndex(forms::Control& control) {
    // A control with no view has nothing to refresh.
    if (forms::ControlView* v = control.view()) v->changed(Prop::ItemIndex);
}

BuiltWidget buildForm(FormView&, forms::Control& control, QWidget*) {
    // A form becomes its own top-level window, so the parent argument is not used.
    return {.widget = new FormWindow(static_cast<forms::Form&>(control))};
}

BuiltWidget buildContainer(FormView&, forms::Control&, QWidget* parent) {
    return {.widget = new QWidget(parent)};
}

BuiltWidget buildGroupBox(FormView&, forms::Control&, QWidget* parent) {
    return {.widget = new QGroupBox(parent)};
}

// A rule: upright between the buttons of a tool bar, level elsewhere.
BuiltWidget buildBevel(FormView&, forms::Control& control, QWidget* parent) {
    auto* f = new QFrame(parent);
    // A bevel with no parent, or with a parent that is not a tool bar, gets a horizontal line.
    bool inBar = control.parent() && control.parent()->kind() == ControlKind::ToolBar;
    f->setFrameShape(inBar ? QFrame::VLine : QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return {.widget = f};
}

// Labels and images share the widget. Texts show as they are, never as markup.
BuiltWidget buildLabel(FormView&, forms::Control&, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Plain text makes a caption such as "<b>" show literally instead of as bold.
    label->setTextFormat(Qt::PlainText);
    return {.widget = label};
}

// The characters the model's edit takes (a number field's digits, sign and decimal separator),
// refused as they are typed or pasted.
class ModelCharacters : public QValidator {
  public:
    ModelCharacters(const forms::Edit& edit, QObject* parent) : QValidator(parent), edit_(edit) {}
    State validate(QString& input, int&) const override {
        // The whole proposed text is checked character by character, so a single refused character
        // makes Qt drop the entire typed or pasted change.
        for (char32_t ch : input.toUcs4())
            if (!edit_.acceptsChar(ch)) return Invalid;
        return Acceptable;
    }

  private:
    const forms::Edit& edit_;
};

BuiltWidget buildLineEdit(FormView&, forms::Control& control, QWidget* parent) {
    auto& edit = static_cast<forms::Edit&>(control);
    auto* widget = new LineEditWidget(edit, parent);
    widget->setValidator(new ModelCharacters(edit, widget));
    return {.widget = widget};
}

// The date edit shows where the day, month and year go.
BuiltWidget buildDateEdit(FormView&, forms::Control& control, QWidget* parent) {
    auto& edit = static_cast<forms::Edit&>(control);
    auto* widget = new LineEditWidget(edit, parent);
    // Each 9 in the mask takes one digit; the part after ';' makes unfilled positions show as
    // spaces.
    widget->setInputMask("99/99/9999; ");
    return {.widget = widget};
}

BuiltWidget buildMemo(FormView&, forms::Control& control, QWidget* parent) {
    auto& edit = static_cast<forms::Edit&>(control);
    return {.widget = new MemoWidget(edit, parent)};
}

BuiltWidget buildCheckBox(FormView&, forms::Control& control, QWidget* parent) {
    auto* box = new QCheckBox(parent);
    // After the model handles the click, the box is set to the model's checked state, so a refused
    // click shows the unchanged value.
    QObject::connect(box, &QCheckBox::clicked, box, [&control, box] {
        forms::user::click(control);
        box->setChecked(static_cast<forms::CheckBox&>(control).checked());
    });
    return {.widget = box};
}

// Without a border the items stand alone, caption and frame left out.
BuiltWidget buildRadioGroup(FormView&, forms::Control& control, QWidget* parent) {
    auto& group = static_cast<forms::RadioGroup&>(control);
    // The buttons and the grid go into whichever holder is chosen.
    QWidget* holder = group.showBorder() ? new QGroupBox(parent) : new QWidget(parent);
    auto* grid = new QGridLayout(holder);
    if (!group.showBorder()) grid->setContentsMargins(0, 0, 0, 0);
    auto* radios = new QButtonGroup(holder);
    // The button's id in the group is passed to the model as the item index.
    QObject::connect(radios, &QButtonGroup::idClicked, holder, [&group](int id) {
        forms::user::choose(group, id);
        showItemIndex(group);
    });
    return {.widget = holder, .radios = radios};
}

BuiltWidget buildComboBox(FormView&, forms::Control& control, QWidget* parent) {
    auto* combo = new ComboWidget(parent);
    QObject::connect(combo, qOverload<int>(&QComboBox::activated), combo, [&control, combo](int i) {
        // The combo's takeListClosed() supplies whether the entry was picked from the list.
        forms::user::choose(control, i, combo->takeListClosed());
        showItemIndex(control);
    });
    return {.widget = combo};
}

BuiltWidget buildButton(FormView&, forms::Control& control, QWidget* parent) {
    auto* b = new QPushButton(parent);
    // A push button takes no focus before clicking here; user::click moves it in the model.
    QObject::connect(b, &QPushButton::clicked, b, [&control] { forms::user::click(control); });
    return {.widget = b};
}

BuiltWidget buildSpeedButton(FormView&, forms::Control& control, QWidget* parent) {
    auto* b = new QToolButton(parent);
    // The model's size, not the hint.
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QObject::connect(b, &QToolButton::clicked, b, [&control] { forms::user::click(control); });
    return {.widget = b};
}

// The pages are the tabs' widgets; the children go there.
BuiltWidget buildPageControl(FormView& view, forms::Control& control, QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* box = new QVBoxLayout(holder);
    box->setContentsMargins(0, 0, 0, 0);
    auto* tabs = new QTabWidget(holder);
    box->addWidget(tabs);
    auto& pc = static_cast<forms::PageControl&>(control);
    // The new tab's widget is matched to its page, and the page is activated in the model as one
    // event.
    QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [&view, &pc, tabs](int index) {
        for (forms::TabSheet* page : pc.pages())
            if (view.widgetOf(*page) == tabs->widget(index))
                forms::application().dispatch([&] { pc.setActivePage(page); });
        // Afterwards the view is told the active page changed, so a refused change brings the
        // model's page back into the tabs.
        if (forms::ControlView* v = pc.view()) v->changed(Prop::ActivePage);
    });
    return {.widget = holder, .childParent = tabs, .tabs = tabs};
}

// The template controls live in the current record's panel.
BuiltWidget buildCtrlGrid(FormView&, forms::Control& control, QWidget* parent) {
    auto* panels = new CtrlGridWidget(static_cast<forms::CtrlGrid&>(control), parent);
    // An AlignLayout on the live panel places the template controls as the CtrlGrid aligns them;
    // childParent sends them there.
    new AlignLayout(panels->live(), control);
    return {.widget = panels, .childParent = panels->live()};
}

// The table shows the model's rows; the model keeps the current row, the selected column and
// the cells' values, the table reports clicks and edits a cell in its editor.
BuiltWidget buildGrid(FormView&, forms::Control& control, QWidget* parent) {
    auto& grid = static_cast<forms::DataGrid&>(control);
    auto* holder = new QWidget(parent);
    auto* box = new QVBoxLayout(holder);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    auto* table = new GridTable(grid, holder);
    // No focus, no selection and no edit triggers leave the current row, the focus and the editing
    // to the model; an editor opens only through openEditor.
    table->setFocusPolicy(Qt::NoFocus);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows are 18 pixels high.
    table->verticalHeader()->setDefaultSectionSize(18);
    table->horizontalHeader()->setHighlightSections(false);
    auto* model = new GridModel(grid, QApplication::palette(), table);
    table->setGridModel(model);
    auto* footer = new QWidget(holder);
    footer->setAutoFillBackground(true);
    // The footer starts hidden.
    footer->setVisible(false);
    box->addWidget(table);
    box->addWidget(footer);
    QObject::connect(table, &QTableView::clicked, table, [&grid, model, table](const QModelIndex& index) {
        // Whether the clicked cell was already current must be worked out before selectRow moves
        // the current row.
        forms::GridColumn* column = model->columnAt(index.column());
        // A click on the current cell opens its editor, as the desktop's grids do.
        const bool current =
            column && grid.currentRow() == index.row() && grid.focusedColumn() == column->index();
        // A refused row change, or a click with no column, ends the click here.
        if (!forms::user::selectRow(grid, index.row()) || !column) return;
        // A second click on the current cell opens its editor. Otherwise the focused column moves
        // to the one clicked, and a check box column toggles its cell.
        if (current && !column->checkBox()) {
            table->openEditor();
            return;
        }
        grid.setFocusedColumn(column->index());
        if (column->checkBox()) forms::user::toggleCheck(grid, index.row(), *column);
    });
    QObject::connect(table, &QTableView::doubleClicked, table,
                     [&grid](const QModelIndex&) { forms::user::doubleClick(grid); });
    QObject::connect(table->horizontalHeader(), &QHeaderView::sectionClicked, table, [&grid, model](int s) {
        // A section with no column behind it is ignored.
        if (forms::GridColumn* column = model->columnAt(s)) forms::user::titleClick(grid, *column);
    });
    return {.widget = holder, .model = model, .table = table, .footer = footer};
}

Builder builderFor(ControlKind kind) {
    switch (kind) {
        case ControlKind::Form: return buildForm;
        case ControlKind::Panel:
        case ControlKind::TabSheet:
        case ControlKind::ToolBar: return buildContainer;
        case ControlKind::GroupBox: return buildGroupBox;
        case ControlKind::Bevel: return buildBevel;
        case ControlKind::Label:
        case ControlKind::StaticText:
        case ControlKind::DBText:
        case ControlKind::Image: return buildLabel;
        case ControlKind::Edit:
        case ControlKind::DBEdit:
        case ControlKind::MaskEdit: return buildLineEdit;
        case ControlKind::DateEdit:
        case ControlKind::DBDateEdit: return buildDateEdit;
        case ControlKind::Memo:
        case ControlKind::DBMemo: return buildMemo;
        case ControlKind::CheckBox:
        case ControlKind::DBCheckBox: return buildCheckBox;
        case ControlKind::RadioGroup:
        case ControlKind::DBRadioGroup: return buildRadioGroup;
        case ControlKind::ComboBox:
        case ControlKind::DBLookupComboBox: return buildComboBox;
        case ControlKind::Button: return buildButton;
        case ControlKind::SpeedButton: return buildSpeedButton;
        case ControlKind::PageControl: return buildPageControl;
        case ControlKind::CtrlGrid: return buildCtrlGrid;
        case ControlKind::DataGrid:
        case ControlKind::GridView:
        case ControlKind::BandedGridView: return buildGrid;
    }
    // A kind not listed falls back to a plain container widget.
    return buildContainer;
}

}  // namespace

BuiltWidget buildWidget(FormView& view, forms::Control& control, QWidget* parent) {
    // The builder is chosen on each call from the control's current kind.
    return builderFor(control.kind())(view, control, parent);
}

}  // namespace qtview
