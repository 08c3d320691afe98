#pragma once

#include <QWidget>

#include "platform/forms/Control.h"

class QButtonGroup;
class QTabWidget;
class QTableView;

namespace qtview {

class FormView;
class GridModel;

// What a builder made: the control's widget and the parts of it its binding keeps up to date.
struct BuiltWidget {
    QWidget* widget = nullptr;
    QWidget* childParent = nullptr;  // where child controls go; null: the widget itself
    GridModel* model = nullptr;
    QTableView* table = nullptr;
    QWidget* footer = nullptr;
    QTabWidget* tabs = nullptr;
    QButtonGroup* radios = nullptr;
};

// A new widget for the control, of the class its kind takes, with the user's actions wired to
// the model. The control's properties are left to its binding, which applies them all.
BuiltWidget buildWidget(FormView& view, forms::Control& control, QWidget* parent);

}  // namespace qtview
