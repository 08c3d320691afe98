#pragma once

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/Form.h"
#include "platform/forms/Types.h"

namespace report {
class Report;
}

namespace forms {

class LangDispatcher;

struct FileDialogOptions {
    std::string title;
    std::string filter;  // empty: any file
    std::string initialDir;
};

// Everything that leaves the form model for the desktop: modal runs, message boxes, the busy
// cursor, clipboard, file dialog, shell "open", the temporary folder. One instance serves the
// process (the application object); the desktop one is Qt's, tests and scripted runs use the
// headless one.
class Application {
  public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Errors escaping an event handler end here. Abort is silent; anything else goes to the
    // installed handler (the error dialog), or is shown as an error message when none is.
    void handleException(std::exception_ptr error);
    std::function<void(std::exception_ptr error)> onException;
    // Runs `action` as an event of the user: errors go to handleException.
    bool dispatch(const std::function<void()>& action);

    // Message boxes; titles and button words come from the dispatcher's active language.
    ModalResult messageBox(MessageKind kind, const std::string& text,
                           MessageButtons buttons = MessageButtons::Ok);
    void setDispatcher(const LangDispatcher* dispatcher) { dispatcher_ = dispatcher; }
    const LangDispatcher* dispatcher() const { return dispatcher_; }

    // Runs a form modally until its modal result is set; the form calls this from showModal.
    virtual void runModal(Form& form) = 0;
    // The renderer learns of windows shown and hidden.
    virtual void formShown(Form&) {}
    virtual void formHidden(Form&) {}
    virtual void formDestroyed(Form&) {}

    // Lets pending window messages run (repaints, deferred releases).
    virtual void processMessages();

    void setCursor(Cursor cursor);
    Cursor cursor() const { return cursor_; }

    virtual void setClipboardText(const std::string& text) = 0;
    virtual std::string clipboardText() const = 0;
    // The chosen path, or nullopt when the user cancelled.
    virtual std::optional<std::string> openFileDialog(const FileDialogOptions& options) = 0;
    // Asks the desktop to "open" the file with the program associated with its type; false
    // when no program opens files of its type.
    virtual bool shellOpen(const std::string& path) = 0;
    // The workstation's temporary folder, ending with a separator.
    virtual std::string tempFolder() const;
    // How the workstation writes numbers; the desktop application reads its regional settings.
    NumberSeparators numberSeparators;

    // Shows a report's print preview modally. The report layer sits above this one, so the
    // desktop application installs it; `title` is the report's title. Unset, previewing raises.
    std::function<void(report::Report& report, const std::string& title)> previewReport;
    void preview(report::Report& report, const std::string& title);
    // Sends a report to the printer; installed like the preview. Unset, printing raises.
    std::function<void(report::Report& report, const std::string& title)> printReport;
    void print(report::Report& report, const std::string& title);

    // Scripted runs: the next modal run of the form named `formName` runs `action` once the
    // window shows, and the window is closed afterwards when it is still open.
    void answerModal(std::string formName, std::function<void(Form&)> action);
    bool modalAnswersPending() const { return !modalAnswers_.empty(); }
    void clearModalAnswers() { modalAnswers_.clear(); }
    // Saves a picture of the window as the desktop shows it (PNG); without a desktop nothing
    // is drawn and nothing is saved.
    virtual void saveScreenshot(Form& form, const std::string& path);

    // The event loop's watches (ApplicationWatch.cpp): `changed` runs as an event of the user
    // when one of the files changes, or when the socket has something to read. No thread and no
    // timer: the desktop's loop wakes for them. The watch lasts as long as the returned handle.
    class Watch {
      public:
        virtual ~Watch() = default;
    };
    virtual std::unique_ptr<Watch> watchFiles(const std::vector<std::string>& paths,
                                              std::function<void()> changed);
    virtual std::unique_ptr<Watch> watchSocket(int socket, std::function<void()> readable);
    // A message of the desktop's tray; `clicked` runs when the user clicks it. False when the
    // desktop has no tray (nothing is shown then).
    virtual bool trayMessage(const std::string& title, const std::string& text,
                             std::function<void()> clicked);

    // Forms the application owns (modeless windows that free themselves on close).
    void adoptForm(FormPtr<Form> form);
    void scheduleRelease(Form& form);

  protected:
    struct MessageTexts {
        std::string title;
        std::vector<std::string> buttons;  // in the order of `results`
        std::vector<ModalResult> results;
    };
    MessageTexts messageTexts(MessageKind kind, MessageButtons buttons) const;
    virtual ModalResult showMessage(MessageKind kind, const std::string& text, const MessageTexts& texts) = 0;
    virtual void cursorChanged(Cursor) {}
    // An error on its way to the error dialog, as its text.
    virtual void errorShown(const std::string&) {}
    // The answer given for this form's modal run, taken from the queue; none when there is none.
    std::optional<std::function<void(Form&)>> takeModalAnswer(const Form& form);

  private:
    void freeReleased();

    struct ModalAnswer {
        std::string formName;
        std::function<void(Form&)> action;
    };
    std::deque<ModalAnswer> modalAnswers_;
    std::vector<FormPtr<Form>> owned_;
    std::vector<Form*> releasing_;
    const LangDispatcher* dispatcher_ = nullptr;
    Cursor cursor_ = Cursor::Default;
    int dispatchDepth_ = 0;
};

// The process's application object; null until one is installed.
Application& application();
bool hasApplication();
// Installs `app` as the process's application object for the lifetime of this guard.
class ApplicationScope {
  public:
    explicit ApplicationScope(Application& app);
    ~ApplicationScope();
    ApplicationScope(const ApplicationScope&) = delete;
    ApplicationScope& operator=(const ApplicationScope&) = delete;

  private:
    Application* previous_;
};

// Hourglass until the end of the scope, the default cursor restored also on failure.
class BusyCursor {
  public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace forms
