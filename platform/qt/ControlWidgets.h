#pragma once

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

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
