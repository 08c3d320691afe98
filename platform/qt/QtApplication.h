#pragma once

#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>

#include "platform/forms/Application.h"

class QEventLoop;
class QSystemTrayIcon;

namespace qtview {

class FormView;

// The application object on the desktop: each shown form becomes a Qt window, a modal form
// runs a nested event loop, and message boxes, the file dialog, the clipboard and the shell
// "open" are Qt's. A QApplication must exist for its lifetime.
class QtApplication : public forms::Application {
  public:
    QtApplication();
    ~QtApplication() override;

    void runModal(forms::Form& form) override;
    void formShown(forms::Form& form) override;
    void formHidden(forms::Form& form) override;
    void formDestroyed(forms::Form& form) override;
    void processMessages() override;
    void setClipboardText(const std::string& text) override;
    std::string clipboardText() const override;
    std::optional<std::string> openFileDialog(const forms::FileDialogOptions& options) override;
    bool shellOpen(const std::string& path) override;
    void saveScreenshot(forms::Form& form, const std::string& path) override;

    // QFileSystemWatcher, QSocketNotifier and QSystemTrayIcon (QtWatch.cpp).
    std::unique_ptr<Watch> watchFiles(const std::vector<std::string>& paths,
                                      std::function<void()> changed) override;
    std::unique_ptr<Watch> watchSocket(int socket, std::function<void()> readable) override;
    bool trayMessage(const std::string& title, const std::string& text,
                     std::function<void()> clicked) override;

    // The window of a form, built on first use.
    FormView& viewOf(forms::Form& form);
    FormView* findView(const forms::Form& form) const;

  protected:
    forms::ModalResult showMessage(forms::MessageKind kind, const std::string& text,
                                   const MessageTexts& texts) override;
    void cursorChanged(forms::Cursor cursor) override;

  private:
    std::map<const forms::Form*, std::unique_ptr<FormView>> views_;
    std::map<const forms::Form*, QEventLoop*> loops_;
    // The window that was active when a form showed: it takes the keyboard back when the form
    // hides, as a desktop gives it back to the window a dialog was opened from.
    std::map<const forms::Form*, QPointer<QWidget>> openers_;
    std::unique_ptr<QSystemTrayIcon> tray_;
    std::function<void()> trayClicked_;
};

}  // namespace qtview
