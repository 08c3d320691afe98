#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace forms {

class Form;
class Application;
class HeadlessApplication;

// Runs a scenario script: what a user does on the windows, and what the user must see. The
// format is line based, in the manner of sqllogictest: a command per line; a check may be
// followed by "----" and its expected lines, up to a blank line. "#" starts a comment. A line
// that cannot run (unknown command or window, a number out of range, a control that cannot take
// the focus, bytes that are not UTF-8) fails with a message, as a failed check does. So does a
// line after which a message was left unanswered, an error reached the error dialog or a modal
// window stayed open.
//
//   form F_Detalhe                  act on this window from now on
//   show                            show it (modeless)
//   type DBEdit1 123                focus the control, select its text, type
//   press Tab | press Ctrl+Del      a key on the window
//   click B_Grava | dblclick NAME | focus NAME | menu Novo1 | close
//   choose DBRadioGroupTipo 1       item index of a radio group or drop-down list
//   page Anexos                     show a page of a page control (a click on its tab)
//   select GRID 3 | title GRID COLUMN | check GRID 3 COLUMN
//   answer message yes|no|ok|cancel the next message box
//   answer file PATH | answer file cancel
//   answer modal F_X ok|cancel      the next modal run of F_X closes with that result
//   answer modal F_X                ... or runs the indented lines below it (up to "end");
//     type Word_Search parafuso     on the desktop too, once the window shows
//     click B_OK
//   end
//   screenshot NAME                 a PNG of the window as shown, NAME.png in the screenshot
//                                   folder (on the desktop only; recorded without one)
//   expect focus NAME | expect text NAME VALUE | expect caption NAME VALUE
//                                   (NAME the window's own name: the window itself)
//   expect enabled|visible|readonly|checked NAME true|false
//   expect itemindex NAME N | expect modal RESULT
//   expect messages                 the message boxes shown since the last check, one a line
//   ----
//   warning: Almoxarifado inexistente ou não pertence a empresa selecionada!
//
//   expect grid GRID                the visible cells of every row, joined by " | "
//   ----
//   1 | PARAFUSO | 10
class ScenarioRunner {
  public:
    struct Failure {
        int line;
        std::string command;
        std::string message;
    };
    struct Result {
        std::vector<Failure> failures;
        int commands = 0;
        std::string error;  // why the script could not be run at all (unreadable, no commands)
        bool ok() const { return failures.empty() && error.empty(); }
        std::string report() const;
    };

    // On the headless application every command works; on a desktop only the user's actions and
    // the checks of what the windows show (answers and message checks need the headless one).
    explicit ScenarioRunner(Application& app);

    // The windows a script may name; `resolveForm` may supply others (the host's screens).
    void addForm(Form& form);
    std::function<Form*(std::string_view name)> resolveForm;
    // Where "screenshot" saves its pictures; empty: the current folder.
    std::string screenshotFolder;

    // `then`, when given, runs after the script's lines while its answers still stand, so that the
    // modal windows it opens are run by the script's "answer modal" blocks.
    Result run(std::string_view script, std::string_view source = "script",
               const std::function<void()>& then = {});
    Result runFile(const std::string& path, const std::function<void()>& then = {});

  private:
    struct Line {
        int number;
        int indent;
        std::string text;
    };
    struct Context;
    static const std::map<std::string, void (*)(Context&), std::less<>>& commands();
    void runLines(const std::vector<Line>& lines, size_t begin, size_t end, Form* form, Result& result);
    void answer(Context& c);
    void answerModal(Context& c);
    void expect(Context& c);
    static void expectText(Context& c, bool caption);
    static void expectState(Context& c, const std::string& what);
    static void expectGrid(Context& c);
    static std::string badTextOf(const Line& line, const std::vector<std::string>& expected);
    Form* findForm(std::string_view name) const;
    // A run that left something the user would be stuck with fails on the line that left it: a
    // message shown without an answer, an error that reached the error dialog, and (after a
    // line of the script itself, not of an answer block) a modal window still open.
    void checkLeftovers(int line, const std::string& command, bool topLevel, Result& result);

    HeadlessApplication& headless();
    Application& app_;
    HeadlessApplication* headless_;
    std::map<std::string, Form*, std::less<>> forms_;
    size_t messagesChecked_ = 0;
    size_t unansweredSeen_ = 0, errorsSeen_ = 0;
    int depth_ = 0;
    std::string source_;
};

}  // namespace forms
