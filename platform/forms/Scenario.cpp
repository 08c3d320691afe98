/*
 * Runs plain-text scenario scripts against forms. run splits the text into numbered lines with
 * their indent. runLines takes each line's first word, finds it in the command table, and runs it
 * as a simulated user action or a check. A failing command is recorded as a failure and the script
 * goes on. With a HeadlessApplication, answers are queued ahead of dialogs, and checkLeftovers
 * reports unanswered messages, errors that reached the error dialog, and modal windows left open.
 * An "answer modal" block runs later, as a nested runLines, when its window opens. depth_ tells
 * top-level commands from such nested ones.
 */
#include "platform/forms/Scenario.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/db/Error.h"
#include "platform/db/Text.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "platform/forms/Grid.h"
#include "platform/forms/HeadlessApplication.h"
#include "platform/forms/Menu.h"
#include "platform/forms/UserInput.h"

namespace forms {

namespace {

// Splits off the first word; the rest keeps its inner blanks.
std::string_view nextWord(std::string_view& s) {
    // Only spaces separate words. "  type Name  hi" yields "type" and leaves "Name  hi", keeping
    // the double blank.
    size_t start = s.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        s = {};
        return {};
    }
    s.remove_prefix(start);
    size_t end = s.find(' ');
    std::string_view word = s.substr(0, end);
    s = end == std::string_view::npos ? std::string_view() : s.substr(end + 1);
    return word;
}

// The rest of a line as a value: surrounding double quotes are removed ("" stands for empty).
std::string valueOf(std::string_view rest) {
    std::string v = db::trimBlanks(rest);
    // One pair of quotes is removed: "\"a b\"" gives a b, "\"\"" gives empty, and a lone quote
    // stays.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return v;
}

bool parseBool(std::string_view s) {
    // Case is ignored; yes and no are accepted too. Any other word is a usage error.
    if (db::equalsNoCase(s, "true") || db::equalsNoCase(s, "yes")) return true;
    if (db::equalsNoCase(s, "false") || db::equalsNoCase(s, "no")) return false;
    db::throwUsage("Expected true or false, not '" + std::string(s) + "'");
}

// A row or item number, counted from 0; whether there is such a row or item is checked after.
std::int64_t parseIndex(std::string_view s, const char* what) {
    std::int64_t v = 0;
    // Text that is not an integer, and negative numbers, are rejected.
    if (!db::tryParseInteger(s, v) || v < 0)
        db::throwUsage(std::string("Expected ") + what + " number (0 for the first), not '" + std::string(s) +
                       "'");
    return v;
}

int gridRow(DataGrid& grid, std::string_view text) {
    std::int64_t row = parseIndex(text, "a row");
    // Asks for row + 1 rows so a lazily filled grid fetches far enough to hold the row. The min
    // keeps a huge row number from overflowing int. "select G 4" reads 5 rows; if only 3 exist,
    // the error says it shows 3.
    grid.readRows(static_cast<int>(std::min<std::int64_t>(row + 1, std::numeric_limits<int>::max())));
    if (row >= grid.rowCount())
        db::throwUsage("Row " + std::to_string(row) + " is past the last row of " + grid.name() +
                       ", which shows " + std::to_string(grid.rowCount()) + " (the first is row 0)");
    return static_cast<int>(row);
}

int listItem(Control& c, std::string_view text) {
    std::int64_t index = parseIndex(text, "an item");
    size_t count = 0;
    // Only radio groups and drop-down lists have items here; any other control kind is a usage
    // error.
    if (auto* r = dynamic_cast<RadioGroup*>(&c))
        count = r->items().size();
    else if (auto* b = dynamic_cast<ComboBox*>(&c))
        count = b->items().size();
    else
        db::throwUsage("'" + c.name() + "' is a " + kindName(c.kind()) +
                       ", not a radio group or drop-down list");
    // index is known to be non-negative, so the unsigned comparison is exact.
    if (static_cast<std::uint64_t>(index) >= count)
        db::throwUsage("Item " + std::to_string(index) + " is past the last item of " + c.name() +
                       ", which has " + std::to_string(count) + " (the first is item 0)");
    return static_cast<int>(index);
}

// The user cannot put the cursor into a label, a hidden or a disabled control: say which.
Control& focusable(Control& c) {
    // Checked in this order, so the message names the first reason the user could not reach the
    // control.
    if (!c.isWindowed())
        db::throwUsage("'" + c.name() + "' is a " + kindName(c.kind()) + " and cannot take the focus");
    if (!c.showing()) db::throwUsage("'" + c.name() + "' is not visible and cannot take the focus");
    if (!c.enabledInChain()) db::throwUsage("'" + c.name() + "' is disabled and cannot take the focus");
    return c;
}

// The length of the UTF-8 character at `i`, or 0 when the byte there starts none (a stray byte,
// a cut sequence, an overlong form, a surrogate or a code point past U+10FFFF).
size_t utf8Length(std::string_view s, size_t i) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80                   ? 1
                 : (c >= 0xC2 && c <= 0xDF) ? 2
                 : (c >= 0xE0 && c <= 0xEF) ? 3
                 : (c >= 0xF0 && c <= 0xF4) ? 4
                                            : 0;
    // A sequence cut by the end of the string, or with a byte that is not a continuation byte,
    // starts no character.
    if (len == 0 || i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    auto c1 = static_cast<unsigned char>(len > 1 ? s[i + 1] : 0);
    // The second byte decides the leftover cases: E0 80 80 is rejected because 0x80 < 0xA0.
    // Two-byte C3 A9 passes with length 2.
    if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0) || (c == 0xF0 && c1 < 0x90) ||
        (c == 0xF4 && c1 >= 0x90))
        return 0;
    return len;
}

// The column of the first byte that does not belong to UTF-8 text, or 0 when all do.
size_t badUtf8Column(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        size_t len = utf8Length(s, i);
        // Columns count from 1, so 0 can mean "all good": "ab" followed by byte FF gives 3.
        if (len == 0) return i + 1;
        i += len;
    }
    return 0;
}

// The line as it may be printed: bytes that are not UTF-8 written as \xHH.
std::string printable(std::string_view s) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < s.size();) {
        size_t len = utf8Length(s, i);
        if (len == 0) {
            // Each bad byte is written separately as two upper-case hex digits; byte FF becomes
            // \xFF.
            auto c = static_cast<unsigned char>(s[i++]);
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out.append(s.substr(i, len));
            i += len;
        }
    }
    return out;
}

ModalResult parseResult(std::string_view s) {
    // Names are matched ignoring case, and None is accepted as an answer too.
    for (ModalResult r : {ModalResult::Ok, ModalResult::Cancel, ModalResult::Yes, ModalResult::No,
                          ModalResult::Abort, ModalResult::Retry, ModalResult::Ignore, ModalResult::None})
        if (db::equalsNoCase(s, modalResultName(r))) return r;
    db::throwUsage("Unknown answer '" + std::string(s) + "'");
}

std::string messageLine(const HeadlessApplication::Message& m) {
    std::string line = std::string(messageKindName(m.kind)) + ": " + m.text;
    // Same form as the headless transcript line without its "message " prefix. The arrow appears
    // only when the box had more than one button.
    if (m.buttons.size() > 1) line += std::string(" -> ") + modalResultName(m.answer);
    return line;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += "    " + l + "\n";
    return out;
}

}  // namespace

std::string ScenarioRunner::Result::report() const {
    std::ostringstream out;
    // Each failure gives its script line and command, then its message indented; the total count
    // of commands and failures ends the report.
    for (const Failure& f : failures)
        out << "line " << f.line << ": " << f.command << "\n  " << f.message << "\n";
    if (!error.empty()) out << "error: " << error << "\n";
    out << commands << " commands, " << failures.size() << " failed\n";
    return out.str();
}

// headless_ is null for a desktop application; the commands that need answers then fail through
// headless().
ScenarioRunner::ScenarioRunner(Application& app)
    : app_(app), headless_(dynamic_cast<HeadlessApplication*>(&app)) {}

HeadlessApplication& ScenarioRunner::headless() {
    if (!headless_) db::throwUsage("Answers and message checks need the application without a desktop");
    return *headless_;
}

void ScenarioRunner::addForm(Form& form) { forms_[form.name()] = &form; }

Form* ScenarioRunner::findForm(std::string_view name) const {
    // Registered names are compared ignoring case in a linear scan. resolveForm, when set, is
    // asked only after that.
    for (const auto& [key, form] : forms_)
        if (db::equalsNoCase(key, name)) return form;
    return resolveForm ? resolveForm(name) : nullptr;
}

ScenarioRunner::Result ScenarioRunner::runFile(const std::string& path, const std::function<void()>& then) {
    std::error_code ec;
    std::ifstream in;
    // Only a regular file is opened, so a folder gives the error below instead of an empty script.
    // The error_code overloads report failure without throwing.
    if (std::filesystem::is_regular_file(path, ec)) in.open(path, std::ios::binary);
    if (!in.is_open()) {
        Result r;
        r.error = "The scenario file " + path + " cannot be read" +
                  (std::filesystem::is_directory(path, ec) ? ": it is a folder" : "");
        return r;
    }
    std::stringstream text;
    // Binary mode keeps every byte; run strips the \r of CRLF line ends itself.
    text << in.rdbuf();
    return run(text.str(), path, then);
}

ScenarioRunner::Result ScenarioRunner::run(std::string_view script, std::string_view source,
                                           const std::function<void()>& then) {
    source_ = source;
    std::vector<Line> lines;
    int number = 0;
    // The <= bound and break give every text at least one line. A script ending in "\n" gets a
    // last empty line, so numbers match the file's lines.
    for (size_t pos = 0; pos <= script.size();) {
        size_t nl = script.find('\n', pos);
        std::string_view raw =
            script.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        ++number;
        // Indent counts spaces only. A blank or all-space line becomes empty text with indent 0,
        // and runLines skips it.
        size_t indent = raw.find_first_not_of(' ');
        lines.push_back({number, indent == std::string_view::npos ? 0 : static_cast<int>(indent),
                         indent == std::string_view::npos ? std::string() : std::string(raw.substr(indent))});
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
    Result result;
    // A script of only blank and comment lines is an error, not an empty success.
    if (std::none_of(lines.begin(), lines.end(),
                     [](const Line& l) { return !l.text.empty() && l.text[0] != '#'; })) {
        result.error = "The scenario " + source_ + " holds no commands";
        return result;
    }
    // Messages, unanswered boxes and errors from before this run are not blamed on it.
    messagesChecked_ = headless_ ? headless_->messages().size() : 0;
    unansweredSeen_ = headless_ ? headless_->unansweredMessages().size() : 0;
    errorsSeen_ = headless_ ? headless_->errorsShown().size() : 0;
    depth_ = 0;
    runLines(lines, 0, lines.size(), nullptr, result);
    if (then) {
        // The answer blocks it runs are not lines of the script itself.
        ++depth_;
        // The guard restores depth_ even when then() throws.
        struct Depth {
            int& depth;
            ~Depth() { --depth; }
        } leaving{depth_};
        try {
            then();
        } catch (...) {
            // The answers left refer to this script's lines.
            if (headless_) headless_->clearAnswers();
            // The queued answers are cleared before the exception leaves, because modal answers
            // hold references to this run's lines and result.
            app_.clearModalAnswers();
            throw;
        }
        // Leftovers from then() are charged to the last line, as a top-level check.
        checkLeftovers(number, "(end)", true, result);
    }
    // Unused answers are a failure. They are cleared so none reaches a later run with references
    // to lines that no longer exist.
    if ((headless_ && !headless_->allAnswersUsed()) || app_.modalAnswersPending()) {
        result.failures.push_back({number, "(end)", "Answers given in the script were never asked for"});
        if (headless_) headless_->clearAnswers();  // they refer to this script's lines
        app_.clearModalAnswers();
    }
    return result;
}

// What one command line works on. A command that reads a block of lines moves `index` to the
// block's last line.
struct ScenarioRunner::Context {
    ScenarioRunner& runner;
    const std::vector<Line>& lines;
    // The loop counter of runLines itself, so a block-reading command makes the loop resume after
    // its block.
    size_t& index;
    size_t end;
    // Also the caller's variable: "form NAME" changes the window for every later line of the same
    // runLines call.
    Form*& form;
    Result& result;
    // Set by showmodal and read by "expect modal", within one runLines call.
    ModalResult& lastModal;
    const Line& line;
    std::string_view rest;
    std::vector<std::string> expected;

    Form& need() const {
        if (!form) db::throwUsage("No window chosen (use: form NAME)");
        return *form;
    }
    // A control of the window, or the window itself by its own name (its caption, its state).
    Control& control(std::string_view name) const {
        Form& f = need();
        // A component named like the form wins; the form itself is returned only when no component
        // has that name.
        if (name == f.name() && !f.findComponent(name)) return f;
        return f.component<Control>(name);
    }
    void fail(const std::string& message) const {
        result.failures.push_back({line.number, line.text, message});
    }
    void check(const std::string& actual, const std::string& want) const {
        // Exact byte comparison: case and blanks count.
        if (actual != want) fail("expected \"" + want + "\", got \"" + actual + "\"");
    }
    // A grid column named by its field or by its component name.
    GridColumn& column(DataGrid& grid, const std::string& name) const {
        // A field name is tried first; a component name is the fallback.
        if (GridColumn* c = grid.columnByField(name)) return *c;
        return need().component<GridColumn>(name);
    }
};

namespace {

template <class Command>
using CommandTable = std::map<std::string, Command, std::less<>>;

}  // namespace

// The commands of a script, by their first word.
const std::map<std::string, void (*)(ScenarioRunner::Context&), std::less<>>& ScenarioRunner::commands() {
    // Built once on first use; keys are the command's first word, compared exactly.
    static const CommandTable<void (*)(Context&)> table = {
        {"form",
         [](Context& c) {
             std::string name = valueOf(c.rest);
             c.form = c.runner.findForm(name);
             if (!c.form) db::throwUsage("No window named '" + name + "'");
         }},
        {"show", [](Context& c) { c.runner.app_.dispatch([&] { c.need().show(); }); }},
        {"showmodal",
         [](Context& c) {
             Form& f = c.need();
             // showModal returns only after the modal answer has run, so the result is stored for
             // a later "expect modal".
             c.runner.app_.dispatch([&] { c.lastModal = f.showModal(); });
         }},
        {"type",
         [](Context& c) {
             std::string name(nextWord(c.rest));
             // The first word names the control; the whole rest of the line, unquoted, is typed.
             user::type(focusable(c.control(name)), valueOf(c.rest));
         }},
        {"press",
         [](Context& c) {
             std::string keyText = valueOf(c.rest);
             auto key = KeyStroke::parse(keyText);
             if (!key) db::throwUsage("Unknown key '" + keyText + "'");
             // The key goes to the window, not to a named control, as a real key press reaches the
             // focused one.
             user::press(c.need(), *key);
         }},
        {"click", [](Context& c) { user::click(c.control(valueOf(c.rest))); }},
        {"dblclick", [](Context& c) { user::doubleClick(c.control(valueOf(c.rest))); }},
        {"focus", [](Context& c) { user::focus(focusable(c.control(valueOf(c.rest)))); }},
        {"menu", [](Context& c) { user::menu(c.need().component<MenuItem>(valueOf(c.rest))); }},
        {"close", [](Context& c) { user::closeWindow(c.need()); }},
        {"page", [](Context& c) { user::showPage(c.need().component<TabSheet>(valueOf(c.rest))); }},
        {"choose",
         [](Context& c) {
             std::string name(nextWord(c.rest));
             Control& control = c.control(name);
             user::choose(control, listItem(control, valueOf(c.rest)));
         }},
        {"select",
         [](Context& c) {
             auto& grid = c.need().component<DataGrid>(nextWord(c.rest));
             user::selectRow(grid, gridRow(grid, valueOf(c.rest)));
         }},
        {"title",
         [](Context& c) {
             auto& grid = c.need().component<DataGrid>(nextWord(c.rest));
             user::titleClick(grid, c.column(grid, valueOf(c.rest)));
         }},
        {"check",
         [](Context& c) {
             auto& grid = c.need().component<DataGrid>(nextWord(c.rest));
             int row = gridRow(grid, nextWord(c.rest));
             user::toggleCheck(grid, row, c.column(grid, valueOf(c.rest)));
         }},
        {"answer", [](Context& c) { c.runner.answer(c); }},
        {"screenshot",
         [](Context& c) {
             const std::string name = valueOf(c.rest);
             // The name must be plain, so the file cannot land outside the screenshot folder:
             // "a/b" and ".x" are rejected. ".png" is appended.
             if (name.empty() || name.find_first_of("/\\") != std::string::npos || name[0] == '.')
                 db::throwUsage("A screenshot is named by a plain file name, not '" + name + "'");
             const std::string file = name + ".png";
             const std::string& folder = c.runner.screenshotFolder;
             c.runner.app_.saveScreenshot(c.need(), folder.empty() ? file : folder + "/" + file);
         }},
        {"expect", [](Context& c) { c.runner.expect(c); }},
    };
    return table;
}

void ScenarioRunner::answer(Context& c) {
    std::string what(nextWord(c.rest));
    if (what == "message") {
        headless().answerMessage(parseResult(valueOf(c.rest)));
    } else if (what == "file") {
        std::string path = valueOf(c.rest);
        // The word cancel stands for a cancelled dialog, so no file named exactly "cancel" can be
        // answered.
        headless().answerFileDialog(path == "cancel" ? std::nullopt : std::optional<std::string>(path));
    } else if (what == "modal") {
        answerModal(c);
    } else {
        db::throwUsage("Unknown answer kind '" + what + "'");
    }
}

// "answer modal NAME RESULT" closes the window with the result; without a result the indented
// block up to its "end" runs on the window when it opens.
void ScenarioRunner::answerModal(Context& c) {
    std::string name(nextWord(c.rest));
    std::string answer = valueOf(c.rest);
    // With a result given, the window is just given that result. Otherwise the lines that follow
    // form a block.
    if (!answer.empty()) {
        const ModalResult r = parseResult(answer);
        app_.answerModal(name, [r](Form& f) { f.setModalResult(r); });
        return;
    }
    size_t blockEnd = c.index + 1;
    // The block ends at the first "end" indented no deeper than this line. A nested "answer modal"
    // needs its own "end" indented further, or it would close this block.
    while (blockEnd < c.end &&
           !(c.lines[blockEnd].text == "end" && c.lines[blockEnd].indent <= c.line.indent))
        ++blockEnd;
    // The search is bounded by the enclosing block's end, so an inner block cannot borrow an outer
    // "end".
    if (blockEnd == c.end) db::throwUsage("\"answer modal\" without its \"end\"");
    const size_t from = c.index + 1;
    const std::vector<Line>& lines = c.lines;
    Result& result = c.result;
    // The block runs as its own runLines with the opened window already chosen. The captured
    // references stay valid because run clears unused answers before it returns.
    app_.answerModal(name, [this, &lines, from, blockEnd, &result](Form& f) {
        runLines(lines, from, blockEnd, &f, result);
    });
    // The loop continues after the "end" line; the block's lines are not run now.
    c.index = blockEnd;
}

// The checks of what the windows show, by the word after "expect".
void ScenarioRunner::expect(Context& c) {
    // The checked word is passed on so one function can serve enabled, visible, readonly and
    // checked.
    static const CommandTable<void (*)(ScenarioRunner&, Context&, const std::string&)> checks = {
        {"focus",
         [](ScenarioRunner&, Context& c, const std::string&) {
             Control* active = c.need().activeControl();
             c.check(active ? active->name() : "(none)", valueOf(c.rest));
         }},
        {"text", [](ScenarioRunner&, Context& c, const std::string&) { expectText(c, false); }},
        {"caption", [](ScenarioRunner&, Context& c, const std::string&) { expectText(c, true); }},
        {"enabled", [](ScenarioRunner&, Context& c, const std::string& what) { expectState(c, what); }},
        {"visible", [](ScenarioRunner&, Context& c, const std::string& what) { expectState(c, what); }},
        {"readonly", [](ScenarioRunner&, Context& c, const std::string& what) { expectState(c, what); }},
        {"checked", [](ScenarioRunner&, Context& c, const std::string& what) { expectState(c, what); }},
        {"itemindex",
         [](ScenarioRunner&, Context& c, const std::string&) {
             std::string name(nextWord(c.rest));
             Control& control = c.control(name);
             int index = -1;
             // A control that is neither a radio group nor a drop-down list reports -1.
             if (auto* r = dynamic_cast<RadioGroup*>(&control)) index = r->itemIndex();
             if (auto* b = dynamic_cast<ComboBox*>(&control)) index = b->itemIndex();
             c.check(std::to_string(index), valueOf(c.rest));
         }},
        {"modal", [](ScenarioRunner&, Context& c,
                     const std::string&) { c.check(modalResultName(c.lastModal), valueOf(c.rest)); }},
        {"messages",
         [](ScenarioRunner& runner, Context& c, const std::string&) {
             std::vector<std::string> actual;
             const auto& all = runner.headless().messages();
             // Only messages shown since the previous "expect messages" (or since run started) are
             // compared.
             for (size_t k = runner.messagesChecked_; k < all.size(); ++k)
                 actual.push_back(messageLine(all[k]));
             // Advanced even on failure, so the next check does not report the same messages
             // again.
             runner.messagesChecked_ = all.size();
             if (actual != c.expected)
                 c.fail("expected messages:\n" + joined(c.expected) + "  shown:\n" + joined(actual));
         }},
        {"grid", [](ScenarioRunner&, Context& c, const std::string&) { expectGrid(c); }},
    };
    std::string what(nextWord(c.rest));
    auto it = checks.find(what);
    if (it == checks.end()) db::throwUsage("Unknown check '" + what + "'");
    it->second(*this, c, what);
}

void ScenarioRunner::expectText(Context& c, bool caption) {
    std::string name(nextWord(c.rest));
    Control& control = c.control(name);
    c.check(caption ? control.caption() : control.text(), valueOf(c.rest));
}

void ScenarioRunner::expectState(Context& c, const std::string& what) {
    std::string name(nextWord(c.rest));
    bool want = parseBool(valueOf(c.rest));
    bool actual = false;
    // A menu item of that name is checked first. For a menu item, "enabled" uses enabled(), which
    // also follows its button.
    if (auto* item = dynamic_cast<MenuItem*>(c.need().findComponent(name))) {
        actual = what == "enabled" ? item->enabled() : item->visible();
    } else {
        Control& control = c.control(name);
        if (what == "enabled") actual = control.enabled();
        if (what == "visible") actual = control.visible();
        if (what == "readonly") actual = control.readOnly();
        // A control that is not a check box makes the reference cast throw std::bad_cast, which
        // runLines records as this line's failure.
        if (what == "checked") actual = dynamic_cast<CheckBox&>(control).checked();
    }
    c.check(actual ? "true" : "false", want ? "true" : "false");
}

void ScenarioRunner::expectGrid(Context& c) {
    auto& grid = c.need().component<DataGrid>(valueOf(c.rest));
    // One row more than expected is read and compared, so a surplus row shows in the failure. With
    // 2 expected rows and 5 in the grid, rows 0 to 2 are compared.
    grid.readRows(static_cast<int>(c.expected.size()) + 1);
    std::vector<std::string> actual;
    const int shown = std::min(grid.rowCount(), static_cast<int>(c.expected.size()) + 1);
    for (int r = 0; r < shown; ++r) {
        std::string row;
        for (GridColumn* column : grid.visibleColumns())
            row += (row.empty() ? "" : " | ") + grid.cellText(r, *column);
        actual.push_back(row);
    }
    if (actual != c.expected) c.fail("expected rows:\n" + joined(c.expected) + "  shown:\n" + joined(actual));
}

// A byte that is no UTF-8 would be typed or compared as some other text: where it is, or "".
std::string ScenarioRunner::badTextOf(const Line& line, const std::vector<std::string>& expected) {
    if (size_t column = badUtf8Column(line.text)) return "Column " + std::to_string(column);
    for (size_t k = 0; k < expected.size(); ++k)
        if (size_t column = badUtf8Column(expected[k]))
            return "Line " + std::to_string(line.number + 2 + static_cast<int>(k)) + ", column " +
                   std::to_string(column);
    return {};
}

void ScenarioRunner::runLines(const std::vector<Line>& lines, size_t begin, size_t end, Form* form,
                              Result& result) {
    // Each call has its own last modal result, so a nested block does not see the outer one.
    ModalResult lastModal = ModalResult::None;
    for (size_t i = begin; i < end; ++i) {
        const Line& line = lines[i];
        // Lines are stored without their indent, so an indented '#' line is a comment too.
        if (line.text.empty() || line.text[0] == '#') continue;
        // rest starts as the whole line; nextWord then takes the command off it.
        Context c{*this, lines, i, end, form, result, lastModal, line, line.text, {}};
        std::string command(nextWord(c.rest));
        // Unknown and failing commands are counted as well.
        ++result.commands;

        // The expected block of a check: "----", then lines up to a blank one.
        if (command == "expect" && i + 1 < end && lines[i + 1].text == "----") {
            size_t j = i + 2;
            for (; j < end && !lines[j].text.empty(); ++j) c.expected.push_back(lines[j].text);
            // The loop's ++i then steps past the blank line that ends the block. Because of that,
            // an expected row can never be empty.
            i = j;
        }
        // The check runs before the command, so no command sees text that is not UTF-8.
        if (std::string bad = badTextOf(line, c.expected); !bad.empty()) {
            result.failures.push_back(
                {line.number, printable(line.text),
                 bad + " holds a byte that is not UTF-8 text: save the script as UTF-8"});
            // Leftover checks are skipped for a line that never ran.
            continue;
        }
        try {
            auto it = commands().find(command);
            if (it == commands().end()) db::throwUsage("Unknown command '" + command + "'");
            // depth_ is 0 only between top-level commands of the outermost run, so a block run
            // from inside a command is never taken as top level.
            ++depth_;
            struct Depth {
                int& depth;
                ~Depth() { --depth; }
            } leaving{depth_};
            it->second(c);
        } catch (const std::exception& e) {
            c.fail(e.what());
        }
        // Checked after every line, so each leftover is blamed on the line whose command caused
        // it.
        checkLeftovers(line.number, line.text, depth_ == 0, result);
    }
}

void ScenarioRunner::checkLeftovers(int line, const std::string& command, bool topLevel, Result& result) {
    if (!headless_) return;
    const auto& unanswered = headless_->unansweredMessages();
    // The seen counters advance, so each message or error is reported once, at the first line
    // after it appeared.
    for (; unansweredSeen_ < unanswered.size(); ++unansweredSeen_)
        result.failures.push_back({line, command,
                                   "The message \"" + unanswered[unansweredSeen_] +
                                       "\" was shown and not answered (answer message ...)"});
    const auto& errors = headless_->errorsShown();
    for (; errorsSeen_ < errors.size(); ++errorsSeen_)
        result.failures.push_back(
            {line, command, "An error reached the error dialog: " + errors[errorsSeen_]});
    // Modal windows are checked only at top level: while a nested block runs, its own window is
    // open by design. A window left open is reported after each top-level line until it closes.
    if (!topLevel) return;
    for (const Form* form : headless_->openModalForms())
        result.failures.push_back({line, command, "The modal window '" + form->name() + "' was left open"});
}

}  // namespace forms
