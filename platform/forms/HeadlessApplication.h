#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/Application.h"

namespace forms {

// The application object of tests and scripted runs: no window appears. Each modal form,
// message box and file dialog is answered by what the test said in advance, and everything
// the user would have seen is recorded in order.
class HeadlessApplication : public Application {
  public:
    struct Message {
        MessageKind kind;
        std::string title, text;
        std::vector<std::string> buttons;
        ModalResult answer;
    };

    HeadlessApplication();
    ~HeadlessApplication() override;

    // Answers, consumed in order.
    void answerMessage(ModalResult answer);
    // The next modal run of the form named `formName` performs `action` (clicks, typing); a
    // form still open afterwards is closed as by its close box.
    using Application::answerModal;
    void answerModal(std::string formName, ModalResult result);
    void answerFileDialog(std::optional<std::string> path);
    void clearAnswers();
    bool allAnswersUsed() const {
        return messageAnswers_.empty() && !modalAnswersPending() && fileAnswers_.empty();
    }

    // What the user saw.
    const std::vector<Message>& messages() const { return messages_; }
    std::vector<Message> takeMessages();
    // One line per event: "message warning: text", "modal F_X", "show F_X", "hide F_X",
    // "cursor hourglass", "file dialog -> path", "open path", "clipboard text", "preview title", "print
    // title", "screenshot path".
    const std::vector<std::string>& transcript() const { return transcript_; }
    std::vector<std::string> takeTranscript();
    const std::vector<std::string>& openedFiles() const { return opened_; }
    // What a scripted run must not leave behind, in order: messages shown without an answer
    // given, errors that reached the error dialog; and the modal windows shown now.
    const std::vector<std::string>& unansweredMessages() const { return unanswered_; }
    const std::vector<std::string>& errorsShown() const { return errors_; }
    std::vector<const Form*> openModalForms() const { return modalShown_; }
    int processMessagesCalls() const { return processCalls_; }

    void runModal(Form& form) override;
    void formShown(Form& form) override;
    void formHidden(Form& form) override;
    void formDestroyed(Form& form) override;
    void processMessages() override;
    void setClipboardText(const std::string& text) override;
    std::string clipboardText() const override { return clipboard_; }
    std::optional<std::string> openFileDialog(const FileDialogOptions& options) override;
    bool shellOpen(const std::string& path) override;
    // Whether the workstation has a program for the files opened next (it has, unless told).
    void setShellOpens(bool opens) { shellOpens_ = opens; }
    void saveScreenshot(Form& form, const std::string& path) override;
    // A test's own temporary folder (ending with a separator); empty: the system's.
    void setTempFolder(std::string folder) { tempFolder_ = std::move(folder); }
    std::string tempFolder() const override {
        return tempFolder_.empty() ? Application::tempFolder() : tempFolder_;
    }

    // The event loop's watches (HeadlessWatch.cpp): a test makes the desktop's wake-up happen
    // itself. Each fires every live watch of its kind, as an event of the user; the count fired.
    std::unique_ptr<Watch> watchFiles(const std::vector<std::string>& paths,
                                      std::function<void()> changed) override;
    std::unique_ptr<Watch> watchSocket(int socket, std::function<void()> readable) override;
    int fireFileWatches();
    int fireSocketWatches();
    int liveWatches() const { return static_cast<int>(watches_->size()); }
    std::vector<std::string> watchedFiles() const;
    // The tray: absent unless a test gives one; its messages recorded, clickable by index.
    struct TrayMessage {
        std::string title, text;
        std::function<void()> clicked;
    };
    void setTray(bool present) { tray_ = present; }
    bool trayMessage(const std::string& title, const std::string& text,
                     std::function<void()> clicked) override;
    const std::vector<TrayMessage>& trayMessages() const { return trayMessages_; }
    void clickTrayMessage(std::size_t index);

  protected:
    ModalResult showMessage(MessageKind kind, const std::string& text, const MessageTexts& texts) override;
    void cursorChanged(Cursor cursor) override;
    void errorShown(const std::string& text) override { errors_.push_back(text); }

  private:
    void forgetModal(const Form& form);

    std::deque<ModalResult> messageAnswers_;
    std::deque<std::optional<std::string>> fileAnswers_;
    std::vector<Message> messages_;
    std::vector<std::string> transcript_, opened_, unanswered_, errors_;
    std::vector<const Form*> modalShown_;
    std::string clipboard_, tempFolder_;
    int processCalls_ = 0;
    bool shellOpens_ = true;
    struct WatchEntry {
        int id;
        bool socket;
        std::vector<std::string> files;
        std::function<void()> wake;
    };
    class HeadlessWatch;
    int fire(bool socket);
    // Shared with the watch handles, which may outlive this object's members (forms it owns go
    // last, with the base class).
    std::shared_ptr<std::vector<WatchEntry>> watches_ = std::make_shared<std::vector<WatchEntry>>();
    int nextWatch_ = 0;
    bool tray_ = false;
    std::vector<TrayMessage> trayMessages_;
};

}  // namespace forms
