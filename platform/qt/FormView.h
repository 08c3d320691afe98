#pragma once

#include <QMargins>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <map>
#include <memory>

#include "platform/forms/Form.h"

namespace qtview {

class Binding;

// The Qt window of one model form: a widget for every control, kept in step both ways. The
// model keeps the focus and the keyboard: keys reach the model, which updates the widgets.
class FormView {
  public:
    explicit FormView(forms::Form& form);
    ~FormView();
    FormView(const FormView&) = delete;
    FormView& operator=(const FormView&) = delete;

    forms::Form& form() const { return form_; }
    QWidget* window() const { return window_; }
    QWidget* widgetOf(const forms::Control& control) const;
    Binding* bindingOf(const forms::Control& control) const;

    // Builds the widgets of controls added since (a container's Children change).
    void buildChildren(forms::Control& parent, QWidget* parentWidget);
    // A new widget for a control whose look needs another class of widget, in the old one's
    // place; the control's binding goes with the old widget.
    void rebuild(forms::Control& control);
    void showWindow(bool modal);
    void hideWindow();
    // The form's size is the window's outer size: the window takes it, frame included, when it
    // is built, whenever the form's size changes and when the desktop frames it.
    void fitWindow();

  private:
    friend class Binding;
    QWidget* build(forms::Control& control, QWidget* parent);

    forms::Form& form_;
    QPointer<QWidget> window_;
    QMargins frame_;      // the frame last seen around the window
    QSize appliedOuter_;  // the form's size the window last took
    std::map<const forms::Control*, std::unique_ptr<Binding>> bindings_;
};

}  // namespace qtview
