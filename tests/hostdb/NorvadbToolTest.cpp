// norvadb as a user runs it: what it answers to careless and hostile input, and its exit code.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/ToolRun.h"

namespace {

namespace fs = std::filesystem;
using tooltest::runTool;

// One command-line run: its arguments, environment entries, standard input, expected exit code and
// a fragment of the expected message.
struct Case {
    const char* name;
    std::vector<std::string> args;  // "@DB" is a database folder, "@NEW" a folder without one
    std::vector<std::string> env;
    std::string input;
    int exitCode;
    const char* shows;  // in standard error when the exit code is not 0, else in standard output
};

// All cases share one database folder per process, and the tool itself creates it with "create
// --empty".
class Norvadb : public ::testing::TestWithParam<Case> {
  protected:
    static void SetUpTestSuite() {
        // The process id in the name keeps concurrent test processes apart. remove_all clears
        // anything left by an earlier run with the same id.
        base() = (fs::temp_directory_path() / ("norva-norvadb-" + std::to_string(::getpid()))).string();
        fs::remove_all(base());
        // The shared database must exist before any case runs, because most cases point "@DB" at
        // it.
        auto made = runTool({NORVADB, "create", base() + "/db", "--empty"});
        ASSERT_EQ(made.exitCode, 0) << made.all();
    }
    static void TearDownTestSuite() { fs::remove_all(base()); }
    // A function-local static holds the path, so the static setup, the teardown and every test
    // read the same string without a definition outside the class.
    static std::string& base() {
        static std::string b;
        return b;
    }
};

TEST_P(Norvadb, AnswersWithItsMessageAndExitCode) {
    const Case& c = GetParam();
    std::vector<std::string> argv{NORVADB};
    // Placeholders are swapped for real paths. "@NEW" names a folder that no case is meant to turn
    // into a database.
    for (const std::string& a : c.args)
        argv.push_back(a == "@DB" ? base() + "/db" : a == "@NEW" ? base() + "/new" : a);
    auto r = runTool(argv, c.input, c.env);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.all();
    // For exit code 0 the fragment is looked for in standard output; for any other code it is
    // looked for in standard error.
    EXPECT_NE((c.exitCode == 0 ? r.out : r.err).find(c.shows), std::string::npos) << r.all();
    // This is checked after every case, successful ones included. It catches a refused create that
    // still left a database behind.
    EXPECT_FALSE(fs::exists(base() + "/new")) << "a refused command created a database";
}

// Every out-of-range or non-finite shift gets this message: 1e300, nan, inf, and 315576000000
// seconds, which is one hundred times the 100-year bound.
const char* const kShiftRange =
    "SECONDS expects a number of seconds from -3155760000 to 3155760000 (100 years either way)";
// Shared by a blank, 31 characters, 100,000 characters read from standard input, and an empty
// line.
const char* const kPasswordRule =
    "the role password must be letters, digits and '_' only, 1 to 30 characters";

// Exit code 2 marks rejected arguments, 1 a database that is missing or already present, and 0
// success. The final lambda names each test after Case::name.
INSTANTIATE_TEST_SUITE_P(
    Table, Norvadb,
    ::testing::Values(
        Case{"ShiftHuge", {"set-clock-shift", "@DB", "1e300"}, {}, "", 2, kShiftRange},
        Case{"ShiftNan", {"set-clock-shift", "@DB", "nan"}, {}, "", 2, kShiftRange},
        Case{"ShiftInf", {"set-clock-shift", "@DB", "inf"}, {}, "", 2, kShiftRange},
        Case{"ShiftTenThousandYears", {"set-clock-shift", "@DB", "315576000000"}, {}, "", 2, kShiftRange},
        Case{"ShiftNotANumber", {"set-clock-shift", "@DB", "abc"}, {}, "", 2, "not 'abc'"},
        Case{"ShiftWithLetters", {"set-clock-shift", "@DB", "3600s"}, {}, "", 2, "not '3600s'"},
        Case{"ShiftSet", {"set-clock-shift", "@DB", "3600"}, {}, "", 0, "Server clock shift set to 3600 s."},
        Case{"ShiftWithoutDatabase", {"set-clock-shift", "@NEW", "60"}, {}, "", 1, "No database in"},
        Case{"PasswordWithBlank",
             {"set-role-password", "@DB"},
             {"NORVA_ROLE_PASSWORD=com espaco"},
             "",
             2,
             kPasswordRule},
        Case{"PasswordTooLong",
             {"set-role-password", "@DB"},
             {"NORVA_ROLE_PASSWORD=" + std::string(31, 'A')},
             "",
             2,
             kPasswordRule},
        Case{"PasswordOfAHundredThousandCharacters",
             {"set-role-password", "@DB"},
             {},
             std::string(100000, 'A') + "\n",
             2,
             kPasswordRule},
        Case{"PasswordEmpty", {"set-role-password", "@DB"}, {}, "\n", 2, kPasswordRule},
        Case{"PasswordSet",
             {"set-role-password", "@DB"},
             {"NORVA_ROLE_PASSWORD=Senha_Do_Papel_2024"},
             "",
             0,
             "Role password set."},
        Case{"RequisitionsNotANumber",
             {"create", "@NEW", "--requisitions", "abc"},
             {},
             "",
             2,
             "--requisitions expects a whole number from 1 to 100000000, not 'abc'"},
        Case{"RequisitionsWithLetters", {"create", "@NEW", "--requisitions", "10k"}, {}, "", 2, "not '10k'"},
        Case{"DaysZero",
             {"create", "@NEW", "--requisitions", "10", "--days", "0"},
             {},
             "",
             2,
             "--days expects a whole number from 1 to 36500, not '0'"},
        Case{"DaysWithoutValue",
             {"create", "@NEW", "--requisitions", "10", "--days"},
             {},
             "",
             2,
             "--days needs a value"},
        Case{"TwoKinds",
             {"create", "@NEW", "--demo", "--empty"},
             {},
             "",
             2,
             "create needs exactly one of --demo, --requisitions N and --empty"},
        Case{"UnknownOption", {"create", "@NEW", "--demo", "--fast"}, {}, "", 2, "unknown option '--fast'"},
        Case{"ExistingDatabase", {"create", "@DB", "--empty"}, {}, "", 1, "A database already exists in"},
        Case{"NoCommand", {}, {}, "", 2, "usage:"}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
