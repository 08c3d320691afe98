// norvasql as a user runs it: what it answers to careless and hostile input, and its exit code.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/ToolRun.h"

namespace {

namespace fs = std::filesystem;
using tooltest::runTool;

// One row of the table below: the command-line arguments, the input, and the exit code and message
// the tool must produce.
struct Case {
    const char* name;
    // "@FOLDER" is replaced by the suite's database folder; any other string is passed as it
    // stands.
    std::vector<std::string> args;  // after the database folder; "@FILE" is a script file holding `input`
    std::string input;              // standard input, or the script file's text
    int exitCode;
    // Matched as a substring, so the rest of the output is free.
    const char* shows;  // in standard error when the exit code is not 0, else in standard output
};

// One empty database folder is created once for the whole suite and shared by every case; nothing
// a case creates in it is removed between cases.
class Norvasql : public ::testing::TestWithParam<Case> {
  protected:
    static void SetUpTestSuite() {
        // The process id keeps two concurrent runs apart, and remove_all clears whatever an
        // earlier run with the same id left behind.
        folder() = (fs::temp_directory_path() / ("norva-shell-" + std::to_string(::getpid()))).string();
        fs::remove_all(folder());
        auto made = runTool({NORVADB, "create", folder(), "--empty"});
        ASSERT_EQ(made.exitCode, 0) << made.all();
    }
    static void TearDownTestSuite() { fs::remove_all(folder()); }
    // A function-local static holds the path from SetUpTestSuite for each test and for the
    // teardown.
    static std::string& folder() {
        static std::string f;
        return f;
    }
};

TEST_P(Norvasql, AnswersWithItsMessageAndExitCode) {
    const Case& c = GetParam();
    std::vector<std::string> argv{NORVASQL};
    std::string input = c.input;
    for (const std::string& a : c.args) {
        // The input is written byte for byte (binary) into script.sql inside the folder and passed
        // with -f. Standard input is then emptied, so the statements can only come from the file.
        if (a == "@FILE") {
            std::string file = folder() + "/script.sql";
            std::ofstream(file, std::ios::binary) << c.input;
            argv.insert(argv.end(), {"-f", file});
            input.clear();
        } else if (a == "@FOLDER") {
            argv.push_back(folder());
        } else {
            argv.push_back(a);
        }
    }
    // input becomes the tool's standard input; with "@FILE" it is empty.
    auto r = runTool(argv, input);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.all();
    // Rejections and failures are checked on standard error, results on standard output, matching
    // how the tool writes them.
    EXPECT_NE((c.exitCode == 0 ? r.out : r.err).find(c.shows), std::string::npos) << r.all();
}

// nested(3) gives "select (((1))) x from dual"; DeepNesting uses 150 levels to go past the limit
// of 100.
std::string nested(int depth) {
    return "select " + std::string(depth, '(') + "1" + std::string(depth, ')') + " x from dual";
}

// Exit code 2 marks arguments, scripts or folders refused before anything runs, 1 a statement that
// failed, 0 success. The NulCharacter input is built with an explicit length of 26 so that the
// embedded '\0' is kept; it sits at column 10, after "select 'a". The last argument names each
// instance after Case::name.
INSTANTIATE_TEST_SUITE_P(
    Table, Norvasql,
    ::testing::Values(
        Case{"UnclosedComment",
             {"@FOLDER"},
             "select 1 x from dual;\n/* open\nselect 2 y from dual;\n",
             2,
             "standard input: line 2: a comment opened with /* is never closed; nothing of the script was "
             "run"},
        Case{"UnclosedQuoteInAFile",
             {"@FOLDER", "@FILE"},
             "select 'x from dual;\n",
             2,
             "script.sql: line 1: a text opened with ' is never closed"},
        Case{"ParameterThatIsNoDate",
             {"@FOLDER", "select :d d from dual", ":d=31/02/2026"},
             "",
             2,
             "Parameter :D: 31/02/2026 is not a date (dd/mm/yyyy [hh:nn[:ss]])"},
        Case{"QuotedParameterStaysAText",
             {"@FOLDER", "select :d d from dual", ":d='31/02/2026'"},
             "",
             0,
             "31/02/2026"},
        Case{"EmptyStatement",
             {"@FOLDER", ""},
             "",
             1,
             "an empty statement (nothing but blanks, comments or ';')"},
        Case{"OnlyASemicolon",
             {"@FOLDER", ";"},
             "",
             1,
             "an empty statement (nothing but blanks, comments or ';')"},
        Case{"NulCharacter",
             {"@FOLDER"},
             std::string("select 'a\0b' x from dual;\n", 26),
             1,
             "a NUL character in the statement (at line 1, column 10)"},
        Case{"QuoteLiteral",
             {"@FOLDER", "select q'[it''s]' x from dual"},
             "",
             1,
             "the text literal Q'...' (at line 1, column 8)"},
        Case{"DeepNesting", {"@FOLDER", nested(150)}, "", 1, "parentheses nested more than 100 deep"},
        Case{"NumericOverflow",
             {"@FOLDER", "select 1e308 * 10 x from dual"},
             "",
             1,
             "ORA-01426: numeric overflow"},
        Case{"DatePlusNumberIsADate",
             {"@FOLDER", "select to_date('31/01/2024', 'DD/MM/YYYY') + 1 d from dual"},
             "",
             0,
             "01/02/2024"},
        Case{"DatePastTheLastYear",
             {"@FOLDER", "select to_date('31/12/9999', 'DD/MM/YYYY') + 1 d from dual"},
             "",
             1,
             "ORA-01841"},
        Case{"NextvalTwiceInARow",
             {"@FOLDER"},
             "create sequence norva.sq_shell start with 7;\nselect norva.sq_shell.nextval a, "
             "norva.sq_shell.nextval b "
             "from dual;\n",
             0,
             "7 | 7"},
        Case{"MissingFolder",
             {"/nonexistent/norva-db", "select 1 from dual"},
             "",
             2,
             "Database folder not found: /nonexistent/norva-db"},
        Case{"ScriptThatIsAFolder", {"@FOLDER", "-f", "/tmp"}, "", 2, "/tmp: not a file that can be read"}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
