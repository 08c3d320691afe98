#include "platform/qt/ControlWidgets.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>

#include "platform/db/Text.h"
#include "platform/forms/DataControls.h"

namespace qtview {

using forms::ControlKind;

namespace {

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
        box->setChecked(bound ? db::equalsNoCase(value, bound->valueChecked())
                              : static_cast<const forms::CheckBox&>(control).checked());
    } else if (auto* label = dynamic_cast<QLabel*>(w)) {
        if (control.kind() == ControlKind::Label)
            label->setText(QString(text).replace("&&", "\x01").remove('&').replace("\x01", "&"));
        else
            label->setText(text);
    }
}

}  // namespace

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

CtrlGridWidget::CtrlGridWidget(forms::CtrlGrid& grid, QWidget* parent) : QWidget(parent), grid_(grid) {
    live_ = new QWidget(this);
    live_->setObjectName(qs(grid.name() + "#live"));
}

void CtrlGridWidget::refresh() {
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

void CtrlGridWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int h = panelHeight();
    painter.setPen(palette().color(QPalette::Mid));
    for (int p = 1; p < grid_.rowCount(); ++p) painter.drawLine(0, p * h - 1, width(), p * h - 1);
    if (grid_.panelIndex() < 0) return;
    painter.setPen(palette().color(QPalette::Highlight));
    painter.drawRect(0, currentPanel() * h, width() - 1, h - 2);
}

}  // namespace qtview
