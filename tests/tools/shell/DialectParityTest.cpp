// One Oracle statement, one answer: each case runs through norvasql on the embedded demo database
// and on the server's, and must print Oracle's documented result on both (or be refused on both).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ToolRun.h"
#include "tests/requisitions/Backends.h"

namespace {

using reqtest::Backend;
using tooltest::runTool;

// A statement with its binds and either the value Oracle documents or the error text it must be
// refused with; when `refusal` is set, only the exit code and that text are checked and `oracle`
// is never compared.
struct Case {
    const char* name;
    const char* statement;  // selects one column
    std::vector<std::string> params;
    const char* oracle;             // the value Oracle's documentation gives, as the shell prints it; "" NULL
    const char* refusal = nullptr;  // in place of a value: the statement is refused with this text
};

// gtest prints a failing parameter through this overload, so a case shows by its name instead of
// as raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// The blob-length case expects this same number, so changing one means changing the other.
constexpr std::size_t kBlobBytes = 150000;

// One demo database per backend, with an attachment of kBlobBytes bytes that are no UTF-8 text.
reqtest::SharedDemos& demos() {
    // A function-local static, built on the first call and then shared by every test in the
    // process.
    static reqtest::SharedDemos shared("norva-parity");
    return shared;
}

// Returns the backend's demo database, handing `of` a setup that overwrites one attachment with
// kBlobBytes bytes of non-UTF-8 data through a session on that database.
reqtest::DemoDatabase& demoOf(Backend backend) {
    return demos().of(backend, [](reqtest::DemoDatabase& demo) {
        reqtest::DemoSession session(demo);
        std::string hex;
        // Two hex digits per byte: even positions get "C3", odd ones "E9", so 150000 bytes make a
        // 300000-character hex string, turned into the backend's own literal below.
        for (std::size_t i = 0; i < kBlobBytes; ++i) hex += i % 2 ? "E9" : "C3";
        // Only the row with the smallest id is overwritten; the blob-length case reads
        // max(length(anexo)), which gives 150000 as long as no other attachment is longer.
        session.exec("UPDATE norva_mat.solicitacao_compra_anexos SET anexo = " + session.bytesLiteral(hex) +
                     " WHERE id_solicitacao_compra_anexos = (SELECT min(id_solicitacao_compra_anexos) FROM "
                     "norva_mat.solicitacao_compra_anexos)");
    });
}

// The value printed under the header, or the error when the shell refused the statement.
struct Answer {
    // The tool's exit status; the cases below expect 0 on success, 1 when a statement failed and 2
    // for a bad command line.
    int exitCode;
    // Stays empty when the tool failed or printed fewer than three lines, so a refused statement
    // never passes as a NULL.
    std::string value;
    // Both of the tool's outputs, appended to every failed expectation so the shell's own words
    // show.
    std::string all;
};

// Runs the case's statement through norvasql on the backend's demo database and picks the single
// value out of the printed table.
Answer runOn(Backend backend, const Case& c) {
    reqtest::DemoDatabase& demo = demoOf(backend);
    std::vector<std::string> argv{NORVASQL};
    // The server is reached by its connection string, the embedded database by its folder; the
    // statement and then its binds (":a=7") follow either way.
    if (backend == Backend::Server)
        argv.insert(argv.end(), {"--server", demo.conninfo()});
    else
        argv.push_back(demo.path.string());
    argv.push_back(c.statement);
    argv.insert(argv.end(), c.params.begin(), c.params.end());
    auto r = runTool(argv);
    Answer a{r.exitCode, {}, r.all()};
    // "V\n---\nvalue\n(1 row)\n": the third line, its padding dropped.
    std::size_t at = 0;
    // Skips the header and the dashes: for "V\n---\n3.5\n(1 row)\n" the first newline is at 1 and
    // the second at 5, leaving `at` at 6, the start of "3.5". When no newline is found, npos + 1
    // wraps to 0.
    for (int line = 0; line < 2 && at != std::string::npos; ++line) at = r.out.find('\n', at) + 1;
    // The `at > 0` test catches that wrap, which means the output had too few lines.
    if (r.exitCode == 0 && at != std::string::npos && at > 0) {
        // Takes the text up to the next newline, or to the end of the output if there is none; for
        // the example above, substr(6, 3) is "3.5".
        a.value = r.out.substr(at, r.out.find('\n', at) - at);
        while (!a.value.empty() && a.value.back() == ' ') a.value.pop_back();
    }
    return a;
}

// Each parameter is a backend paired with a case, so every case runs once on each backend.
class DialectParity : public ::testing::TestWithParam<std::tuple<Backend, Case>> {};

TEST_P(DialectParity, GivesOraclesResult) {
    const auto& [backend, c] = GetParam();
    Answer a = runOn(backend, c);
    // A refusal must end with exit code 1 and name the expected error; the printed value is not
    // looked at.
    if (c.refusal) {
        EXPECT_EQ(a.exitCode, 1) << a.all;
        EXPECT_NE(a.all.find(c.refusal), std::string::npos) << a.all;
    } else {
        // ASSERT stops the test here, since a value read from a failed run means nothing.
        ASSERT_EQ(a.exitCode, 0) << a.all;
        EXPECT_EQ(a.value, c.oracle) << a.all;
    }
}

// SYSDATE is the server's clock in the ERP database's zone: two workstations whose sessions ask for
// zones a day apart (UTC+14 and UTC-10) read the same day and hour.
TEST(SysdateOnTheServer, IsTheSameForWorkstationsOfAnyTimeZone) {
    // Runs only against the server, where each run's PGTZ environment variable sets the zone its
    // session asks for.
    reqtest::DemoDatabase& demo = demoOf(Backend::Server);
    // Runs the query under the given zone and returns the whole printed table, header included, so
    // the two runs are compared as text.
    auto now = [&](const char* zone) {
        auto r = runTool(
            {NORVASQL, "--server", demo.conninfo(), "select to_char(sysdate, 'DD/MM/YYYY HH24') v from dual"},
            {}, {std::string("PGTZ=") + zone});
        EXPECT_EQ(r.exitCode, 0) << r.all();
        return r.out;
    };
    std::string east = now("Pacific/Kiritimati"), west = now("America/Adak");
    // One retry is enough: two runs seconds apart cross at most one change of hour.
    if (east != west) east = now("Pacific/Kiritimati");  // the hour turned between the two
    EXPECT_EQ(east, west);
}

// The refusal text expected when a statement calls a function that belongs to one database engine
// and not to Oracle, or is otherwise not an Oracle function.
const char* const kUnknown = "(not an Oracle function)";

// Every case is combined with both backends; the name generator below gives each pair a distinct
// test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, DialectParity,
    ::testing::Combine(
        reqtest::bothBackends(),
        ::testing::Values(
            Case{"WholeNumbersDivideExactly", "select 7/2 v from dual", {}, "3.5"},
            Case{"AThirdTimesThreeIsOne", "select 1/3*3 v from dual", {}, "1"},
            Case{"CountDividedByTwo", "select count(*)/2 v from dual", {}, "0.5"},
            Case{"BoundParametersDivide", "select :a/:b v from dual", {":a=7", ":b=2"}, "3.5"},
            Case{"DivisionBindsAsMultiplication", "select 12/2*3 v from dual", {}, "18"},
            Case{"GreatestOfANullIsNull", "select greatest(1, null) v from dual", {}, ""},
            Case{"LeastOfANullIsNull", "select least(1, null) v from dual", {}, ""},
            Case{"GreatestOfNumbers", "select greatest(3, 7, 5) v from dual", {}, "7"},
            Case{"LeastOfTexts", "select least('b', 'a', 'c') v from dual", {}, "a"},
            Case{"ToCharOfAHalf", "select to_char(0.5) v from dual", {}, ".5"},
            Case{"ToCharOfMinusAHalf", "select to_char(-0.5) v from dual", {}, "-.5"},
            Case{"ToCharOfAQuotient", "select to_char(7/2) v from dual", {}, "3.5"},
            Case{"ReplaceWithoutReplacementRemoves", "select replace('abc', 'b') v from dual", {}, "ac"},
            Case{"ReplaceOfNullSearchKeepsText", "select replace('abc', null, 'x') v from dual", {}, "abc"},
            // Oracle's documentation: INSTR('CORPORATE FLOOR','OR', 3, 2) = 14, with -3: 2.
            Case{"InstrFromAPositionToAnOccurrence",
                 "select instr('CORPORATE FLOOR', 'OR', 3, 2) v from dual",
                 {},
                 "14"},
            Case{"InstrBackwardsFromTheEnd",
                 "select instr('CORPORATE FLOOR', 'OR', -3, 2) v from dual",
                 {},
                 "2"},
            Case{"InstrOfAnOccurrenceNotThere", "select instr('abc', 'b', 1, 2) v from dual", {}, "0"},
            // NEXT_DAY('15-OCT-2009','TUESDAY') = 20-OCT-2009.
            Case{"NextDay",
                 "select next_day(to_date('15/10/2009', 'DD/MM/YYYY'), 'TUESDAY') v from dual",
                 {},
                 "20/10/2009"},
            Case{"NextDayByAbbreviationKeepsTime",
                 "select next_day(to_date('20/10/2009 10:30', 'DD/MM/YYYY HH24:MI'), 'tue') v from dual",
                 {},
                 "27/10/2009 10:30:00"},
            Case{"NextDayOfNoDayIsRefused",
                 "select next_day(to_date('15/10/2009', 'DD/MM/YYYY'), 'XYZ') v from dual",
                 {},
                 "",
                 "ORA-01846"},
            // MONTHS_BETWEEN(02-02-1995, 01-01-1995) = 1.03225806.
            Case{"MonthsBetween",
                 "select round(months_between(to_date('02/02/1995', 'DD/MM/YYYY'), to_date('01/01/1995', "
                 "'DD/MM/YYYY')), 8) v from dual",
                 {},
                 "1.03225806"},
            Case{
                "MonthsBetweenLastDaysIsWhole",
                "select months_between(to_date('31/03/2024', 'DD/MM/YYYY'), to_date('29/02/2024', 'DD/MM/YYYY')) v "
                "from dual",
                {},
                "1"},
            // ROUND(27-OCT-00, 'YEAR') = 01-JAN-01.
            Case{"RoundDateToTheYear",
                 "select round(to_date('27/10/2000', 'DD/MM/YYYY'), 'YEAR') v from dual",
                 {},
                 "01/01/2001"},
            Case{"RoundDateToTheMonthFromThe16th",
                 "select round(to_date('16/10/2000', 'DD/MM/YYYY'), 'MM') v from dual",
                 {},
                 "01/11/2000"},
            Case{"RoundDateToTheMonthBeforeThe16th",
                 "select round(to_date('15/10/2000', 'DD/MM/YYYY'), 'MM') v from dual",
                 {},
                 "01/10/2000"},
            Case{"RoundDateAtNoonIsTheNextDay",
                 "select round(to_date('27/10/2000 12:00', 'DD/MM/YYYY HH24:MI')) v from dual",
                 {},
                 "28/10/2000"},
            Case{"RoundDateToTheQuarter",
                 "select round(to_date('16/08/2000', 'DD/MM/YYYY'), 'Q') v from dual",
                 {},
                 "01/10/2000"},
            // 27/10/2000 was a Friday: its week began on Sunday 22/10, ISO's on Monday 23/10.
            Case{"TruncDateToTheWeek",
                 "select trunc(to_date('27/10/2000', 'DD/MM/YYYY'), 'DAY') v from dual",
                 {},
                 "22/10/2000"},
            Case{"TruncDateToTheIsoWeek",
                 "select trunc(to_date('27/10/2000', 'DD/MM/YYYY'), 'IW') v from dual",
                 {},
                 "23/10/2000"},
            Case{"RoundDateToTheWeek",
                 "select round(to_date('27/10/2000', 'DD/MM/YYYY'), 'DAY') v from dual",
                 {},
                 "29/10/2000"},
            // TRUNC(27-OCT-92, 'YEAR') = 01-JAN-92.
            Case{"TruncDateToTheYear",
                 "select trunc(to_date('27/10/1992', 'DD/MM/YYYY'), 'YEAR') v from dual",
                 {},
                 "01/01/1992"},
            // The first day there is: the stock panel's three months before it hold nothing, and
            // three months before it is no date.
            Case{"FirstDayIsADate",
                 "select to_date('01/01/0001', 'DD/MM/YYYY') v from dual",
                 {},
                 "01/01/0001"},
            Case{
                "ConsumptionBeforeTheFirstDayIsNone",
                "select norva_mat.pkg_solicitacao_compra.consumo_medio_trimestre(9017, to_date('01/01/0001', "
                "'DD/MM/YYYY'), 1) v from dual",
                {},
                "0"},
            Case{"MonthsBeforeTheFirstDayAreRefused",
                 "select add_months(to_date('01/01/0001', 'DD/MM/YYYY'), -3) v from dual",
                 {},
                 "",
                 "ORA-01841"},
            Case{"LengthOfABlobCountsBytes",
                 "select max(length(anexo)) v from norva_mat.solicitacao_compra_anexos",
                 {},
                 "150000"},
            Case{"LengthOfATextCountsCharacters", "select length('ação') v from dual", {}, "4"},
            Case{"ServerSleepIsNoOracleFunction", "select pg_sleep(0) v from dual", {}, "", kUnknown},
            Case{"ServerProcessIsNoOracleFunction", "select pg_backend_pid() v from dual", {}, "", kUnknown},
            Case{
                "EmbeddedVersionIsNoOracleFunction", "select sqlite_version() v from dual", {}, "", kUnknown},
            Case{"UnknownFunctionInAWhereIsRefused",
                 "select 1 v from dual where random() > 0",
                 {},
                 "",
                 kUnknown})),
    [](const ::testing::TestParamInfo<DialectParity::ParamType>& info) {
        // The case name plus the backend's name, so the same case on the two backends gets two
        // different test names.
        return std::string(std::get<1>(info.param).name) + "_" +
               reqtest::backendName(std::get<0>(info.param));
    });

// The shell answers alike on a folder and on a server: the same exit codes; -t shows each
// database's own text.
struct ShellCase {
    // Also the first part of the test name, with the backend's name appended.
    const char* name;
    // Passed to norvasql as they stand, so option handling is tested as well as statements.
    std::vector<std::string> args;  // after the folder or --server CONNINFO
    // The exit code expected on both backends.
    int exitCode;
    // Searched for in standard output when the expected exit code is 0 and in the error output
    // otherwise.
    const char* embeddedShows;  // in the output (exit 0) or the errors
    // The same search on the server; the two texts differ only where each database shows its own
    // translation, as with -t.
    const char* serverShows;
};

// Lets gtest name a failing ShellCase by its name instead of its bytes.
void PrintTo(const ShellCase& c, std::ostream* out) { *out << c.name; }

class ShellOnBothBackends : public ::testing::TestWithParam<std::tuple<Backend, ShellCase>> {};

// Builds the same command line as runOn, the folder or --server CONNINFO followed by the case's
// arguments, then checks the exit code and the backend's expected text.
TEST_P(ShellOnBothBackends, AnswersAlike) {
    const auto& [backend, c] = GetParam();
    reqtest::DemoDatabase& demo = demoOf(backend);
    std::vector<std::string> argv{NORVASQL};
    if (backend == Backend::Server)
        argv.insert(argv.end(), {"--server", demo.conninfo()});
    else
        argv.push_back(demo.path.string());
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    auto r = runTool(argv);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.all();
    // Picks the expected text for this backend, since -t prints different SQL for each database.
    const char* shows = backend == Backend::Server ? c.serverShows : c.embeddedShows;
    // A run that should fail is judged by its error output, a run that should succeed by its
    // standard output.
    EXPECT_NE((c.exitCode == 0 ? r.out : r.err).find(shows), std::string::npos) << r.all();
}

// Each option case runs on both backends and is named <case>_<backend>, the same way as the
// dialect cases.
INSTANTIATE_TEST_SUITE_P(
    Options, ShellOnBothBackends,
    ::testing::Combine(
        reqtest::bothBackends(),
        ::testing::Values(
            ShellCase{"UnknownOptionIsNoFolder",
                      {"--bogus", "select 1 v from dual"},
                      2,
                      "Unknown option --bogus",
                      "Unknown option --bogus"},
            ShellCase{"TranslationShowsTheDatabasesText",
                      {"-t", "select 7/2 v from dual"},
                      0,
                      "ORA_ARITH(7, '/', 2)",
                      "7 / norva.ora_divisor(2)"},
            ShellCase{
                "ABlockOfNothingRunsNothing", {"BEGIN NULL; END;"}, 0, "0 rows affected", "0 rows affected"},
            ShellCase{"AFailingStatementEndsWithOne",
                      {"select 1 v from dual", "select * from norva.nao_existe"},
                      1,
                      "nao_existe",
                      "nao_existe"},
            ShellCase{"KeepGoingRunsTheRest",
                      {"-k", "select * from norva.nao_existe", "select 2 v from dual"},
                      1,
                      "nao_existe",
                      "nao_existe"})),
    [](const ::testing::TestParamInfo<ShellOnBothBackends::ParamType>& info) {
        return std::string(std::get<1>(info.param).name) + "_" +
               reqtest::backendName(std::get<0>(info.param));
    });

// On the server the login role comes from the connection string, so the shell refuses the options
// that would give it a second source.
TEST(ShellOnTheServer, TakesItsUserFromTheConnectionString) {
    reqtest::DemoDatabase& demo = demoOf(Backend::Server);
    // -u together with --server is a command-line error, exit code 2, and the message says why.
    auto r = runTool({NORVASQL, "--server", demo.conninfo(), "-u", "NORVA_DEMO", "select 1 v from dual"});
    EXPECT_EQ(r.exitCode, 2) << r.all();
    EXPECT_NE(r.err.find("-u goes with a database folder"), std::string::npos) << r.all();
    // A folder and --server together are refused the same way, with exit code 2 and a message
    // asking for only one of them.
    auto both = runTool({NORVASQL, "some-folder", "--server", demo.conninfo(), "select 1 v from dual"});
    EXPECT_EQ(both.exitCode, 2) << both.all();
    EXPECT_NE(both.err.find("give one or the other"), std::string::npos) << both.all();
}

}  // namespace
