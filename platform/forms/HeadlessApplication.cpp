/*
 * A desktop-free Application that answers each dialog from queues a test fills in advance and
 * records each visible event as one transcript line. Message and file answers sit in this class's
 * own queues, while modal answers go through the base class's queue. showMessage, runModal and
 * openFileDialog each take their answer from the front of its queue. When no usable answer is
 * queued, a usage error is raised, so a script stops at the dialog it did not foresee. formShown,
 * formHidden and formDestroyed keep the list of modal forms currently shown, which openModalForms
 * reports.
 */
#include "platform/forms/HeadlessApplication.h"

#include <algorithm>

#include "platform/db/Error.h"
#include "platform/db/Text.h"
#include "platform/forms/Form.h"

namespace forms {

// A preview shows nothing here; a test that wants the pages replaces the hook.
HeadlessApplication::HeadlessApplication() {
    // Preview and print only append their title to the transcript; the report object itself is not
    // read.
    previewReport = [this](report::Report&, const std::string& title) {
        transcript_.push_back("preview " + title);
    };
    printReport = [this](report::Report&, const std::string& title) {
        transcript_.push_back("print " + title);
    };
}
HeadlessApplication::~HeadlessApplication() = default;

void HeadlessApplication::answerMessage(ModalResult answer) { messageAnswers_.push_back(answer); }

void HeadlessApplication::answerModal(std::string formName, ModalResult result) {
    // The result is wrapped as an action for the base queue: the next modal run of that form sets
    // the result, and runModal then closes the form if it is still visible.
    answerModal(std::move(formName), [result](Form& form) { form.setModalResult(result); });
}

void HeadlessApplication::answerFileDialog(std::optional<std::string> path) {
    fileAnswers_.push_back(std::move(path));
}

void HeadlessApplication::clearAnswers() {
    messageAnswers_.clear();
    clearModalAnswers();
    fileAnswers_.clear();
}

std::vector<HeadlessApplication::Message> HeadlessApplication::takeMessages() {
    // A moved-from vector is valid but unspecified, so it is cleared explicitly before new
    // messages are recorded; the same holds for the transcript below.
    auto out = std::move(messages_);
    messages_.clear();
    return out;
}

std::vector<std::string> HeadlessApplication::takeTranscript() {
    auto out = std::move(transcript_);
    transcript_.clear();
    return out;
}

ModalResult HeadlessApplication::showMessage(MessageKind kind, const std::string& text,
                                             const MessageTexts& texts) {
    ModalResult answer;
    // A queued answer is used first, in the order given, even for a box with one button. With none
    // queued, a one-result box takes that result. Any other box is written down as unanswered and
    // raises a usage error.
    if (!messageAnswers_.empty()) {
        answer = messageAnswers_.front();
        messageAnswers_.pop_front();
    } else if (texts.results.size() == 1) {
        answer = texts.results.front();  // a box with one button needs no answer
    } else {
        transcript_.push_back(std::string("message ") + messageKindName(kind) + ": " + text +
                              " (unanswered)");
        unanswered_.push_back(text);
        db::throwUsage("No answer was given for the message \"" + text + "\"");
    }
    // The answer must be one the box offers: Yes queued for a box with only Ok is a usage error,
    // and that answer has already left the queue.
    if (std::find(texts.results.begin(), texts.results.end(), answer) == texts.results.end())
        db::throwUsage(std::string("The message \"") + text + "\" has no button " + modalResultName(answer));
    messages_.push_back({kind, texts.title, text, texts.buttons, answer});
    std::string line = std::string("message ") + messageKindName(kind) + ": " + text;
    // The chosen result is written only when the user had a choice, matching the line that
    // Scenario's messageLine builds.
    if (texts.results.size() > 1) line += std::string(" -> ") + modalResultName(answer);
    transcript_.push_back(line);
    return answer;
}

void HeadlessApplication::runModal(Form& form) {
    transcript_.push_back("modal " + form.name());
    // The answer must have been queued before showModal; without one, the form is never shown.
    std::optional<std::function<void(Form&)>> action = takeModalAnswer(form);
    if (!action) db::throwUsage("No answer was given for the modal window '" + form.name() + "'");
    form.show();
    // If showing left the form hidden (a handler closed it while opening), the answer's action is
    // not run.
    if (!form.visible()) return;
    // An empty action is allowed: the form is then just closed below.
    if (*action) (*action)(form);
    // The form may refuse to close; a form still visible after that is an error, so no modal
    // window outlives its run.
    if (form.visible()) form.close();
    if (form.visible()) db::throwUsage("The modal window '" + form.name() + "' refused to close");
}

void HeadlessApplication::formShown(Form& form) {
    // Modal forms already got a "modal NAME" line from runModal. They are tracked here until
    // hidden or destroyed.
    if (!form.isModal()) transcript_.push_back("show " + form.name());
    if (form.isModal()) modalShown_.push_back(&form);
}

void HeadlessApplication::formHidden(Form& form) {
    transcript_.push_back("close " + form.name());
    forgetModal(form);
}

// Dropping a destroyed form keeps modalShown_ free of pointers to forms that no longer exist.
void HeadlessApplication::formDestroyed(Form& form) { forgetModal(form); }

void HeadlessApplication::forgetModal(const Form& form) {
    modalShown_.erase(std::remove(modalShown_.begin(), modalShown_.end(), &form), modalShown_.end());
}

void HeadlessApplication::processMessages() {
    ++processCalls_;
    Application::processMessages();
}

void HeadlessApplication::setClipboardText(const std::string& text) {
    clipboard_ = text;
    transcript_.push_back("clipboard " + text);
}

std::optional<std::string> HeadlessApplication::openFileDialog(const FileDialogOptions&) {
    if (fileAnswers_.empty()) db::throwUsage("No answer was given for the file dialog");
    auto answer = std::move(fileAnswers_.front());
    fileAnswers_.pop_front();
    transcript_.push_back("file dialog -> " + (answer ? *answer : std::string("cancel")));
    return answer;
}

bool HeadlessApplication::shellOpen(const std::string& path) {
    opened_.push_back(path);
    transcript_.push_back("open " + path);
    // The path is recorded whatever the result. The result is the last value given to
    // setShellOpens, true unless a test changed it.
    return shellOpens_;
}

void HeadlessApplication::saveScreenshot(Form&, const std::string& path) {
    transcript_.push_back("screenshot " + path);
}

void HeadlessApplication::cursorChanged(Cursor cursor) {
    transcript_.push_back(cursor == Cursor::Hourglass ? "cursor hourglass" : "cursor default");
}

}  // namespace forms
