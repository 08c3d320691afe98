/*
 * Connects the forms model's application calls to Qt windows and dialogs. Each form gets a
 * FormView, built on first use in views_ and freed by formDestroyed. runModal spins a nested
 * QEventLoop kept in loops_, and formHidden quits it. formShown remembers the window that was
 * active so that formHidden can give it the keyboard back. Message boxes, the file dialog, the
 * clipboard, shell open and the wait cursor go through Qt's own facilities.
 */
#include "platform/qt/QtApplication.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>

#include "platform/db/Error.h"
#include "platform/qt/FormView.h"
#include "platform/qt/QtConvert.h"
#include "platform/report/qt/ReportOutput.h"
#include "platform/report/qt/ReportPreview.h"

namespace qtview {

namespace {

// Finds the index of the answer Escape gives: the first Cancel, else the first No, else the last
// entry. For example {Yes, No} gives 1, and {Ok} gives 0.
size_t escapeAnswer(const std::vector<forms::ModalResult>& results) {
    for (forms::ModalResult wanted : {forms::ModalResult::Cancel, forms::ModalResult::No})
        for (size_t i = 0; i < results.size(); ++i)
            if (results[i] == wanted) return i;
    return results.size() - 1;
}

}  // namespace

QtApplication::QtApplication() {
    const QLocale regional = QLocale::system();
    // Number formatting follows the workstation's regional settings, taken once at construction.
    numberSeparators = {regional.decimalPoint().toStdString(), regional.groupSeparator().toStdString()};
    previewReport = [](report::Report& report, const std::string&) { report::previewReport(report); };
    printReport = [](report::Report& report, const std::string&) {
        QPrinter printer;  // the workstation's default printer
        report::printReport(report, printer);
    };
}

// The views go first, while the application still exists; at most one override cursor is pushed
// (see cursorChanged), so one restore clears it.
QtApplication::~QtApplication() {
    views_.clear();
    if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

// operator[] inserts an empty entry on first use, and that entry is filled here; later calls
// return the same view.
FormView& QtApplication::viewOf(forms::Form& form) {
    auto& view = views_[&form];
    if (!view) view = std::make_unique<FormView>(form);
    return *view;
}

// Unlike viewOf, this never creates a view; it gives null for a form that never showed.
FormView* QtApplication::findView(const forms::Form& form) const {
    auto it = views_.find(&form);
    return it == views_.end() ? nullptr : it->second.get();
}

void QtApplication::runModal(forms::Form& form) {
    QEventLoop loop;
    // The loop is registered before show so that formHidden can quit it, and Forget erases the
    // entry on every way out, exceptions included, so formHidden never reaches a loop that has
    // gone.
    loops_[&form] = &loop;
    struct Forget {
        std::map<const forms::Form*, QEventLoop*>& loops;
        const forms::Form* form;
        ~Forget() { loops.erase(form); }
    } forget{loops_, &form};
    form.show();
    // A form hidden again during its own show needs no loop: entering one would wait for a hide
    // that has already happened.
    if (!form.visible()) return;
    // A scripted answer acts once the window is on the screen, then closes it.
    if (std::optional<std::function<void(forms::Form&)>> answer = takeModalAnswer(form)) {
        // A zero timer fires only once the nested loop runs; with the loop as context it is
        // dropped if the loop ends first. Pending messages are handled first so the window is
        // really shown, then the scripted action runs, then the form is closed or hidden, which
        // quits the loop through formHidden.
        QTimer::singleShot(0, &loop, [this, &form, action = std::move(*answer)] {
            processMessages();
            dispatch([&] {
                if (action) action(form);
            });
            if (form.visible()) dispatch([&] { form.close(); });
            if (form.visible()) form.hide();  // a script must not leave a window waiting for a user
        });
    }
    loop.exec(QEventLoop::DialogExec);
}

// Pending messages are processed first so the picture holds the latest painting; a missing or
// hidden window, or a file that cannot be written, raises a usage error.
void QtApplication::saveScreenshot(forms::Form& form, const std::string& path) {
    FormView* view = findView(form);
    if (!view || !form.visible()) db::throwUsage("The window '" + form.name() + "' is not shown");
    processMessages();
    if (!view->window()->grab().save(qs(path), "PNG")) db::throwUsage("Cannot write the picture " + path);
}

void QtApplication::formShown(forms::Form& form) {
    FormView& view = viewOf(form);
    // Only another window counts as the opener; the QPointer in openers_ turns null if that widget
    // is deleted before the form hides.
    if (QWidget* active = QApplication::activeWindow(); active && active != view.window())
        openers_[&form] = active;
    view.showWindow(form.isModal());
}

void QtApplication::formHidden(forms::Form& form) {
    // The opener is reactivated only if it still exists and is visible; its entry is removed
    // either way, and a modal loop running for the form is ended.
    if (FormView* view = findView(form)) view->hideWindow();
    if (auto opener = openers_.find(&form); opener != openers_.end()) {
        if (opener->second && opener->second->isVisible()) opener->second->activateWindow();
        openers_.erase(opener);
    }
    if (auto it = loops_.find(&form); it != loops_.end()) it->second->quit();
}

void QtApplication::formDestroyed(forms::Form& form) {
    // Hiding first settles the opener and loop entries before the view is freed.
    formHidden(form);
    views_.erase(&form);
}

void QtApplication::processMessages() {
    // Qt's queued events are handled before the model's own pending work.
    QCoreApplication::processEvents();
    Application::processMessages();
}

void QtApplication::setClipboardText(const std::string& text) {
    QGuiApplication::clipboard()->setText(qs(text));
}

std::string QtApplication::clipboardText() const {
    return QGuiApplication::clipboard()->text().toStdString();
}

std::optional<std::string> QtApplication::openFileDialog(const forms::FileDialogOptions& options) {
    QString path = QFileDialog::getOpenFileName(QApplication::activeWindow(), qs(options.title),
                                                qs(options.initialDir), qs(options.filter));
    // An empty path is what the dialog returns when the user cancels.
    if (path.isEmpty()) return std::nullopt;
    return path.toStdString();
}

bool QtApplication::shellOpen(const std::string& path) {
#ifdef Q_OS_UNIX
    // The desktop's launcher starts even when no program takes the type, and says nothing: ask
    // the desktop's table of programs first.
    const QString type = QMimeDatabase().mimeTypeForFile(qs(path)).name();
    // Without that table (no xdg-utils) the launcher's own answer stands.
    QProcess query;
    // If xdg-mime cannot start, the launcher is tried directly; a query that runs longer than five
    // seconds, fails, or names no default program makes the open fail.
    query.start("xdg-mime", {"query", "default", type});
    if (query.waitForStarted() && (!query.waitForFinished(5000) || query.exitCode() != 0 ||
                                   query.readAllStandardOutput().trimmed().isEmpty()))
        return false;
#endif
    return QDesktopServices::openUrl(QUrl::fromLocalFile(qs(path)));
}

forms::ModalResult QtApplication::showMessage(forms::MessageKind kind, const std::string& text,
                                              const MessageTexts& texts) {
    // Parented to the active window so the box is modal over it.
    QMessageBox box(QApplication::activeWindow());
    switch (kind) {
        case forms::MessageKind::Error: box.setIcon(QMessageBox::Critical); break;
        case forms::MessageKind::Warning: box.setIcon(QMessageBox::Warning); break;
        case forms::MessageKind::Information: box.setIcon(QMessageBox::Information); break;
        case forms::MessageKind::Confirmation: box.setIcon(QMessageBox::Question); break;
    }
    box.setWindowTitle(qs(texts.title));
    // Line breaks inside messages are single carriage returns.
    box.setText(qs(text).replace("\r\n", "\n").replace('\r', '\n'));
    std::vector<QAbstractButton*> buttons;
    // Cancel and No buttons take the reject role, every other answer the accept role;
    // texts.buttons is indexed alongside results.
    for (size_t i = 0; i < texts.results.size(); ++i) {
        auto role =
            texts.results[i] == forms::ModalResult::Cancel || texts.results[i] == forms::ModalResult::No
                ? QMessageBox::RejectRole
                : QMessageBox::AcceptRole;
        buttons.push_back(box.addButton(qs(texts.buttons[i]), role));
    }
    // The first button is the one Enter presses.
    box.setDefaultButton(static_cast<QPushButton*>(buttons.front()));
    // Escape and the close box give the cancelling answer: Cancel where there is one, else No,
    // else the only button.
    const size_t escape = escapeAnswer(texts.results);
    box.setEscapeButton(buttons[escape]);
    box.exec();
    // The window asked from takes the keyboard back, in the text box it had.
    if (QWidget* owner = box.parentWidget()) owner->activateWindow();
    // A click matched to its button gives that answer; when no button was clicked, the escape
    // answer is returned.
    for (size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i]) return texts.results[i];
    return texts.results[escape];
}

void QtApplication::cursorChanged(forms::Cursor cursor) {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    if (cursor == forms::Cursor::Hourglass) QApplication::setOverrideCursor(Qt::WaitCursor);
}

}  // namespace qtview
