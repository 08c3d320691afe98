/*
 * Implements the Qt side of text boxes and repeating panels driven by the forms model. Keys typed
 * into a LineEditWidget or MemoWidget pass through modelTakesKey first, and only keys the model
 * leaves reach the toolkit's editing. Each edit is handed back with forms::user::editText, and the
 * widget then shows whatever text the model holds. CtrlGridWidget stacks one PanelCopy per row and
 * hides the copy of the current panel, where the live container stands. The other copies hold
 * read-only look-alikes built by copyOf and filled by showCopy from the grid's panel text.
 */
#include "platform/qt/ControlWidgets.h"

#include <QCheckBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>

#include "platform/db/Text.h"
#include "platform/forms/DataControls.h"

namespace qtview {

using forms::ControlKind;

namespace {

// A read-only look-alike of a template control in a panel that is not the current one.
QWidget* copyOf(const forms::Control& control, QWidget* parent) {
    // Every kind not listed falls back to a label, so the function never returns null.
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
    // No copy takes the keyboard, so keys keep going to the live widgets or the window.
    w->setFocusPolicy(Qt::NoFocus);
    // The panel behind takes the click.
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    return w;
}

// Fills a copy according to the widget type copyOf chose; a widget of any other type is left
// unchanged.
void showCopy(QWidget* w, const forms::Control& control, const std::string& value) {
    const QString text = qs(value);
    if (auto* edit = dynamic_cast<QLineEdit*>(w)) {
        edit->setText(text);
        edit->setCursorPosition(0);
    } else if (auto* memo = dynamic_cast<QPlainTextEdit*>(w)) {
        // Comparing first avoids rebuilding the memo's document when the record shows the same
        // text.
        if (memo->toPlainText() != text) memo->setPlainText(text);
    } else if (auto* combo = dynamic_cast<QComboBox*>(w)) {
        // The copy holds at most one item, the value itself; an empty value leaves no item and
        // index -1, so the box shows blank.
        combo->clear();
        if (!text.isEmpty()) combo->addItem(text);
        combo->setCurrentIndex(text.isEmpty() ? -1 : 0);
    } else if (auto* box = dynamic_cast<QCheckBox*>(w)) {
        box->setText(qs(control.caption()));
        // A bound box is checked when the record's value matches valueChecked, ignoring case; a
        // plain box shows the template's own state in every panel.
        auto* bound = dynamic_cast<const forms::DBCheckBox*>(&control);
        box->setChecked(bound ? db::equalsNoCase(value, bound->valueChecked())
                              : static_cast<const forms::CheckBox&>(control).checked());
    } else if (auto* label = dynamic_cast<QLabel*>(w)) {
        // For a plain label, ampersands are accelerator marks: "&&" is parked on a placeholder
        // character, lone '&' marks are removed, then the placeholder becomes one '&', so "Save &&
        // &Exit" shows "Save & Exit".
        if (control.kind() == ControlKind::Label)
            label->setText(QString(text).replace("&&", "\x01").remove('&').replace("\x01", "&"));
        else
            label->setText(text);
    }
}

}  // namespace

std::string editorText(const QLineEdit& edit) {
    // Without a mask the text is taken as it stands.
    if (edit.inputMask().isEmpty()) return edit.text().toStdString();
    // The mask's blanks and separators past the last digit typed are no part of the text.
    QString shown = edit.displayText();
    while (!shown.isEmpty() && (shown.back() == ' ' || shown.back() == '/')) shown.chop(1);
    // For example, a date mask showing "12/05/    " yields "12/05", and one with nothing typed, "
    // /  /    ", yields an empty string.
    return shown.toStdString();
}

bool modelTakesKey(forms::Control& control, const QKeyEvent& event) {
    forms::Form* form = control.form();
    const std::optional<KeyInput> input = toKeyInput(event);
    if (!form || !input) return false;  // a key the model has no name for edits or does nothing
    // A key that reaches a widget the model has not focused is the model's alone.
    const bool mine = control.focused();
    // A named key goes through pressForEditor, anything else goes as typed text through
    // typeForEditor; the returned flag is true when the model left the key unhandled.
    const bool left = input->key.code ? forms::user::pressForEditor(*form, input->key, input->typed)
                                      : forms::user::typeForEditor(*form, input->text.toStdString());
    // The widget edits only when all three hold: the control had the model's focus before the key,
    // the model left the key, and the control still has the focus afterwards. A key that moved the
    // focus, such as Tab, is thus never also typed.
    return !(mine && left && control.focused());
}

LineEditWidget::LineEditWidget(forms::Edit& edit, QWidget* parent) : QLineEdit(parent), edit_(edit) {
    // textEdited fires for user edits and not for setText, so showing the model's text does not
    // loop back into the model.
    connect(this, &QLineEdit::textEdited, this, [this] { deliver(); });
}

void LineEditWidget::showText(const std::string& text) {
    // While a delivery runs, the model's echo is ignored; a text already shown is not set again,
    // which keeps the caret and the undo history.
    if (delivering_ || editorText(*this) == text) return;
    const int caret = cursorPosition();
    setText(qs(text));
    // The old caret position is restored, clamped to the new length: a caret at 8 in a text
    // shortened to 5 lands at 5. An unfocused box keeps the caret that setText gives it.
    if (hasFocus()) setCursorPosition(std::min(caret, static_cast<int>(this->text().size())));
}

void LineEditWidget::deliver() {
    // The model's handlers may destroy this widget during editText, so self is checked before any
    // member is touched.
    QPointer<LineEditWidget> self(this);
    delivering_ = true;
    forms::user::editText(edit_, editorText(*this));
    if (!self) return;
    delivering_ = false;
    showText(edit_.text());  // refused, or changed by a handler
}

void LineEditWidget::keyPressEvent(QKeyEvent* event) {
    QPointer<LineEditWidget> self(this);
    // QLineEdit's own handling runs only when the model left the key and the widget still exists
    // after the model's handlers.
    if (!modelTakesKey(edit_, *event) && self) QLineEdit::keyPressEvent(event);
    event->accept();  // never to the window, which would give it to the model again
}

MemoWidget::MemoWidget(forms::Edit& edit, QWidget* parent) : QPlainTextEdit(parent), edit_(edit) {
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // showing_ suppresses the textChanged that setPlainText raises, so only the user's edits
        // are delivered.
        if (!showing_) deliver();
    });
}

void MemoWidget::showText(const std::string& text) {
    // An equal text returns early, which keeps the caret and the undo history.
    if (toPlainText().toStdString() == text) return;
    showing_ = true;
    setPlainText(qs(text));
    // After a replacement the caret goes to the end of the text.
    moveCursor(QTextCursor::End);
    showing_ = false;
}

int MemoWidget::room() const {
    // A maxLength of zero or less means no limit.
    if (edit_.maxLength() <= 0) return -1;
    const QTextCursor cursor = textCursor();
    // Lengths are counted in code points, so a character outside the basic plane counts once. With
    // limit 10, 8 characters and 3 selected, kept is 5 and room is 5; a text already longer than
    // the limit gives 0.
    const qsizetype kept = toPlainText().toUcs4().size() - cursor.selectedText().toUcs4().size();
    return std::max(0, edit_.maxLength() - static_cast<int>(kept));
}

void MemoWidget::deliver() {
    QPointer<MemoWidget> self(this);
    forms::user::editText(edit_, toPlainText().toStdString());
    if (self) showText(edit_.text());
}

void MemoWidget::keyPressEvent(QKeyEvent* event) {
    QPointer<MemoWidget> self(this);
    // The key is accepted up front, so no path passes it on to the window.
    event->accept();
    if (modelTakesKey(edit_, *event) || !self) return;
    const QString typed = event->text();
    // Only printable characters and Enter count as adding text; Backspace, Delete and the arrow
    // keys still work in a full memo.
    const bool adds = !typed.isEmpty() && (typed.at(0).isPrint() || typed.at(0) == '\r');
    if (adds && room() == 0) return;  // full: the key types nothing
    QPlainTextEdit::keyPressEvent(event);
    // The key is accepted again, because the base handler may ignore keys it does not use.
    event->accept();
}

void MemoWidget::insertFromMimeData(const QMimeData* source) {
    const int left = room();
    // With no limit, or with data that carries no text, the toolkit's normal insertion runs.
    if (left < 0 || !source->hasText()) return QPlainTextEdit::insertFromMimeData(source);
    const QList<uint> chars = source->text().toUcs4();
    // The pasted text is cut to the room left, in code points; with room 0 an empty string is
    // inserted, so a full memo takes nothing.
    insertPlainText(QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()),
                                      std::min<qsizetype>(chars.size(), left)));
}

void MemoWidget::inputMethodEvent(QInputMethodEvent* event) {
    const int left = room();
    // Only the committed text is cut; the preedit string and attributes pass as they are. With
    // room 2, a commit of 5 characters commits the first 2 over the same replacement range.
    if (left >= 0 && event->commitString().toUcs4().size() > left) {
        const QList<uint> chars = event->commitString().toUcs4();
        QInputMethodEvent cut(event->preeditString(), event->attributes());
        cut.setCommitString(QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), left),
                            event->replacementStart(), event->replacementLength());
        return QPlainTextEdit::inputMethodEvent(&cut);
    }
    QPlainTextEdit::inputMethodEvent(event);
}

// A panel of a repeating panel other than the current one: copies of the template controls
// showing the panel's record. A click on it makes its record current.
class PanelCopy : public QWidget {
  public:
    PanelCopy(forms::CtrlGrid& grid, int panel, QWidget* parent)
        : QWidget(parent), grid_(grid), panel_(panel) {
        // The object name joins the grid's name and the panel index: a grid named G and panel 2
        // give "G#2".
        setObjectName(qs(grid.name() + "#" + std::to_string(panel)));
    }

    void sync() {
        const auto& templ = grid_.children();
        // Copies are rebuilt only when the template's children differ in count, order or identity;
        // otherwise the existing widgets are reused.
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
        // A panel with no record (recordAt below zero) hides all its copies and skips filling
        // them.
        const bool hasRecord = grid_.recordAt(panel_) >= 0;
        for (auto& [control, copy] : copies_) {
            // A size of zero or less in the model falls back to the copy's size hint.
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
        // Other buttons do nothing here.
        if (event->button() == Qt::LeftButton) forms::user::clickPanel(grid_, panel_);
    }

  private:
    forms::CtrlGrid& grid_;
    int panel_;
    std::vector<std::pair<const forms::Control*, QWidget*>> copies_;
};

CtrlGridWidget::CtrlGridWidget(forms::CtrlGrid& grid, QWidget* parent) : QWidget(parent), grid_(grid) {
    // The template controls' real widgets go into this container, reached through live().
    live_ = new QWidget(this);
    live_->setObjectName(qs(grid.name() + "#live"));
}

void CtrlGridWidget::refresh() {
    const int rows = grid_.rowCount();
    // There is one PanelCopy per row, indexed by panel; surplus copies are deleted when the row
    // count shrinks.
    while (static_cast<int>(copies_.size()) < rows)
        copies_.push_back(new PanelCopy(grid_, static_cast<int>(copies_.size()), this));
    while (static_cast<int>(copies_.size()) > rows) {
        delete copies_.back();
        copies_.pop_back();
    }
    // Example: a height of 300 and 3 rows give panels 100 high, so with current panel 1 the live
    // container covers y 100 to 199, and copies 0 and 2 are shown.
    const int h = panelHeight(), current = currentPanel();
    for (int p = 0; p < rows; ++p) {
        PanelCopy* copy = copies_[static_cast<size_t>(p)];
        copy->setGeometry(0, p * h, width(), h);
        // The copy at the current panel stays hidden behind the live widgets and is not synced.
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
    // A separator sits on the last pixel row of each panel except the last panel.
    for (int p = 1; p < grid_.rowCount(); ++p) painter.drawLine(0, p * h - 1, width(), p * h - 1);
    // With no current record no highlight is drawn, although the live widgets still stand in the
    // first panel.
    if (grid_.panelIndex() < 0) return;
    painter.setPen(palette().color(QPalette::Highlight));
    painter.drawRect(0, currentPanel() * h, width() - 1, h - 2);
}

}  // namespace qtview
