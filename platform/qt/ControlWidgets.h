#pragma once

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "platform/forms/Controls.h"
#include "platform/forms/CtrlGrid.h"
#include "platform/forms/Form.h"
#include "platform/forms/UserInput.h"
#include "platform/qt/QtConvert.h"

// The widgets of our own that stand for controls; the rest are Qt's as they come.
namespace qtview {

// The top-level window: keys and the close box go to the model.
class FormWindow : public QWidget {
  public:
    explicit FormWindow(forms::Form& form) : form_(form) { setFocusPolicy(Qt::StrongFocus); }
    // Runs when the desktop may have placed, framed or sized the window anew.
    std::function<void()> onGeometry;
    // Runs when the window itself took the keyboard (a click beside the controls): the
    // control that has the model's focus takes it back.
    std::function<void()> onFocusIn;
    // The text box that has the model's focus, which takes the keys the window hears.
    std::function<QWidget*()> focusedEditor;

  protected:
    bool event(QEvent* event) override {
        const bool done = QWidget::event(event);
        const auto type = event->type();
        // A window manager may frame a window without moving it: the frame shows by the activation.
        if (onGeometry && (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize ||
                           type == QEvent::WindowActivate))
            onGeometry();
        return done;
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (QWidget* editor = focusedEditor ? focusedEditor() : nullptr) {
            QCoreApplication::sendEvent(editor, event);
            return;
        }
        auto input = toKeyInput(*event);
        if (!input) return QWidget::keyPressEvent(event);
        if (input->key.code)
            forms::user::press(form_, input->key, input->typed);
        else
            forms::user::typeText(form_, input->text.toStdString());
    }
    void focusInEvent(QFocusEvent* event) override {
        QWidget::focusInEvent(event);
        if (onFocusIn) onFocusIn();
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

// The model's text of a single-line widget: a date mask with no digit typed is empty.
std::string editorText(const QLineEdit& edit);

// A text box that the toolkit edits. Every key goes to the model first (menu shortcuts, Tab,
// the handlers); only the keys it leaves reach the editing, and the text the editing makes
// goes back to the model as the user's edit. A text the model refuses or changes is shown
// as the model holds it.
class LineEditWidget : public QLineEdit {
  public:
    LineEditWidget(forms::Edit& edit, QWidget* parent);
    // The model's text, unless the widget shows it already (the caret and the undo steps stay).
    void showText(const std::string& text);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void deliver();
    forms::Edit& edit_;
    bool delivering_ = false;
};

// The multi-line text box, likewise; its length limit holds for typing, pasting and input
// methods alike.
class MemoWidget : public QPlainTextEdit {
  public:
    MemoWidget(forms::Edit& edit, QWidget* parent);
    void showText(const std::string& text);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

  private:
    // Characters that may still be added in place of the selection (-1: no limit).
    int room() const;
    void deliver();
    forms::Edit& edit_;
    bool showing_ = false;
};

// True when the model took the key typed into the control's widget; false leaves it to the
// widget's own editing.
bool modelTakesKey(forms::Control& control, const QKeyEvent& event);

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

class PanelCopy;

// The repeating panel: panels stacked from the top, the current record's one holding the live
// widgets of the template controls, every other one a copy showing its own record.
class CtrlGridWidget : public QWidget {
  public:
    CtrlGridWidget(forms::CtrlGrid& grid, QWidget* parent);
    QWidget* live() const { return live_; }
    void refresh();

  protected:
    void resizeEvent(QResizeEvent*) override { refresh(); }
    void showEvent(QShowEvent*) override { refresh(); }
    void paintEvent(QPaintEvent*) override;

  private:
    int panelHeight() const { return std::max(height() / grid_.rowCount(), 1); }
    // With no current record the live controls stand in the first panel.
    int currentPanel() const { return std::clamp(grid_.panelIndex(), 0, grid_.rowCount() - 1); }

    forms::CtrlGrid& grid_;
    QWidget* live_;
    std::vector<PanelCopy*> copies_;
};

}  // namespace qtview
