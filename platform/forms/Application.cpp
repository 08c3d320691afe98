/*
 * Holds the process's one installed Application in a file-level pointer that ApplicationScope sets
 * and restores, and supplies the shared, non-virtual half of the application object. User events
 * run through dispatch, which counts nesting depth and sends escaping errors to handleException.
 * handleException drops Abort, rewords conversion failures in the dispatcher's language, then
 * hands the error to onException or to a plain error message box. Forms scheduled for release are
 * freed only when the dispatch depth is back at zero, so a form is never destroyed while one of
 * its own handlers is still running.
 */
#include "platform/forms/Application.h"

#include <algorithm>
#include <filesystem>

#include "platform/db/ConversionError.h"
#include "platform/db/Error.h"
#include "platform/db/Text.h"
#include "platform/forms/Translation.h"

namespace forms {

namespace {
// Set and restored only by ApplicationScope, so nested scopes unwind in reverse order of
// installation.
Application* current = nullptr;

// The engine words conversion failures in English; the user reads them in the screen's language.
std::exception_ptr inScreenLanguage(std::exception_ptr error, const LangDispatcher* words) {
    try {
        std::rethrow_exception(error);
    } catch (const db::ConversionError& e) {
        // With no dispatcher set, a default-constructed LangDispatcher words the message.
        const std::string text = words ? words->conversionMessage(e) : LangDispatcher().conversionMessage(e);
        // The rebuilt error keeps the wanted type, the value and the field, and replaces only the
        // text.
        return std::make_exception_ptr(db::ConversionError(e.wanted(), e.value(), e.field(), text));
    } catch (...) {
    }
    // Anything other than a conversion failure comes back as the same exception_ptr, untouched.
    return error;
}

}  // namespace

// An unlisted value falls through to "none".
const char* modalResultName(ModalResult r) {
    switch (r) {
        case ModalResult::None: return "none";
        case ModalResult::Ok: return "ok";
        case ModalResult::Cancel: return "cancel";
        case ModalResult::Abort: return "abort";
        case ModalResult::Retry: return "retry";
        case ModalResult::Ignore: return "ignore";
        case ModalResult::Yes: return "yes";
        case ModalResult::No: return "no";
    }
    return "none";
}

const char* messageKindName(MessageKind k) {
    switch (k) {
        case MessageKind::Error: return "error";
        case MessageKind::Warning: return "warning";
        case MessageKind::Information: return "information";
        case MessageKind::Confirmation: return "confirmation";
    }
    return "information";
}

// Throws a usage error rather than returning a reference through a null pointer.
Application& application() {
    if (!current) db::throwUsage("No application object is installed");
    return *current;
}

bool hasApplication() { return current != nullptr; }

// Remembers the previously installed application so that the destructor can put it back.
ApplicationScope::ApplicationScope(Application& app) : previous_(current) { current = &app; }
ApplicationScope::~ApplicationScope() { current = previous_; }

Application::Application() = default;

// Forms are popped from the back, so the most recently adopted form is destroyed first.
Application::~Application() {
    // Owned forms are freed while the application still answers their handlers.
    while (!owned_.empty()) owned_.pop_back();
}

void Application::handleException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const db::Abort&) {
        return;
    } catch (...) {
    }
    error = inScreenLanguage(error, dispatcher_);
    // Kept when the error is not a std::exception.
    std::string text = "Unknown error";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        text = e.what();
    } catch (...) {
    }
    // The hook sees the text whichever display path follows.
    errorShown(text);
    if (onException) {
        try {
            // A handler that returns normally has shown the error, so no message box follows; a
            // handler that throws falls through to the message box.
            onException(error);
            return;
        } catch (...) {
            // The error dialog itself failed: fall back to the plain message.
        }
    }
    messageBox(MessageKind::Error, text);
}

// Returns false whenever the action threw, even though the error was handled. Nested dispatches
// move the depth from 1 to 2 and back to 1, and released forms are freed only when the outermost
// dispatch brings it back to 0.
bool Application::dispatch(const std::function<void()>& action) {
    ++dispatchDepth_;
    bool ok = true;
    try {
        action();
    } catch (...) {
        ok = false;
        handleException(std::current_exception());
    }
    if (--dispatchDepth_ == 0) freeReleased();
    return ok;
}

// buttons and results are filled in the same order, so buttons[i] is the word for results[i].
Application::MessageTexts Application::messageTexts(MessageKind kind, MessageButtons buttons) const {
    MessageTexts t;
    switch (buttons) {
        case MessageButtons::Ok: t.results = {ModalResult::Ok}; break;
        case MessageButtons::OkCancel: t.results = {ModalResult::Ok, ModalResult::Cancel}; break;
        case MessageButtons::YesNo: t.results = {ModalResult::Yes, ModalResult::No}; break;
        case MessageButtons::YesNoCancel:
            t.results = {ModalResult::Yes, ModalResult::No, ModalResult::Cancel};
            break;
    }
    LangDispatcher fallback;
    // The fallback lives only for this call, so words must not outlive it.
    const LangDispatcher& words = dispatcher_ ? *dispatcher_ : fallback;
    t.title = words.messageTitle(kind);
    for (ModalResult r : t.results) t.buttons.push_back(words.buttonWord(r));
    return t;
}

ModalResult Application::messageBox(MessageKind kind, const std::string& text, MessageButtons buttons) {
    return showMessage(kind, text, messageTexts(kind, buttons));
}

void Application::processMessages() {
    // Inside a dispatch the release waits for the end of the outermost dispatch.
    if (dispatchDepth_ == 0) freeReleased();
}

void Application::setCursor(Cursor cursor) {
    // Only a real change reaches cursorChanged.
    if (cursor_ == cursor) return;
    cursor_ = cursor;
    cursorChanged(cursor);
}

std::string Application::tempFolder() const {
    std::string dir = std::filesystem::temp_directory_path().string();
    // Appends the separator when it is missing, so on POSIX "/tmp" becomes "/tmp/".
    if (dir.empty() || dir.back() != std::filesystem::path::preferred_separator)
        dir += std::filesystem::path::preferred_separator;
    return dir;
}

void Application::print(report::Report& report, const std::string& title) {
    // With no print function installed, this raises a usage error instead of printing.
    if (!printReport) db::throwUsage("Nenhuma impressora está disponível para o relatório.");
    printReport(report, title);
}

void Application::preview(report::Report& report, const std::string& title) {
    if (!previewReport) db::throwUsage("No report preview is installed");
    previewReport(report, title);
}

// The form stays alive until it is released or until the application itself is destroyed.
void Application::adoptForm(FormPtr<Form> form) { owned_.push_back(std::move(form)); }

void Application::scheduleRelease(Form& form) {
    // A form scheduled twice is listed once.
    if (std::find(releasing_.begin(), releasing_.end(), &form) == releasing_.end())
        releasing_.push_back(&form);
    if (dispatchDepth_ == 0) freeReleased();
}

void Application::freeReleased() {
    // The loop runs over a detached list, so releases scheduled while forms are being destroyed
    // cannot disturb it; clear leaves the moved-from vector in a known empty state.
    auto pending = std::move(releasing_);
    releasing_.clear();
    for (Form* form : pending) {
        auto it =
            std::find_if(owned_.begin(), owned_.end(), [form](const auto& p) { return p.get() == form; });
        // A form missing from owned_ is skipped here.
        if (it != owned_.end()) owned_.erase(it);  // forms owned elsewhere are freed by their owner
    }
}

BusyCursor::BusyCursor() {
    // Without an installed application, no cursor is changed.
    if (hasApplication()) application().setCursor(Cursor::Hourglass);
}

BusyCursor::~BusyCursor() {
    if (hasApplication()) application().setCursor(Cursor::Default);
}

void Application::answerModal(std::string formName, std::function<void(Form&)> action) {
    // Answers queue in the order they are given.
    modalAnswers_.push_back({std::move(formName), std::move(action)});
}

std::optional<std::function<void(Form&)>> Application::takeModalAnswer(const Form& form) {
    // The first queued answer whose form name matches, ignoring case, is taken and removed, so two
    // answers for one form serve its next two modal runs.
    auto it = std::find_if(modalAnswers_.begin(), modalAnswers_.end(),
                           [&](const ModalAnswer& a) { return db::equalsNoCase(a.formName, form.name()); });
    if (it == modalAnswers_.end()) return std::nullopt;
    std::function<void(Form&)> action = std::move(it->action);
    modalAnswers_.erase(it);
    return action;
}

// The base draws nothing and saves no file.
void Application::saveScreenshot(Form&, const std::string&) {}

}  // namespace forms
