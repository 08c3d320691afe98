// norva-host as a user runs it: its options, the database folder and files it is given, and the
// scenario scripts it replays; each answer with its message and exit code (0 passed, 1 a check
// failed, 2 an error).
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/ToolRun.h"

namespace {

namespace fs = std::filesystem;
using tooltest::runTool;

// One run of the host: its arguments, the scenario script written for it, an optional change to a
// fresh copy of the demo folder, and the exit code and text it must give.
struct Case {
    const char* name;
    // "@BASE" likewise stands for the suite's temporary folder itself; any other argument is
    // passed exactly as written.
    std::vector<std::string> args;  // "@DEMO" the demo folder, "@COPY" a damaged copy, "@SCRIPT" a script
    std::string script;             // the script's bytes
    // When set, the case runs on its own copy of the demo folder, named after the case, and this
    // changes that copy before the host starts.
    std::function<void(const fs::path& copy)> damage;
    int exitCode;
    const char* shows;  // in what the host printed
    // Null skips the check; otherwise this text must not appear anywhere in r.all().
    const char* neverShows = nullptr;
    bool asOtherUser = false;  // run as an unprivileged user (root writes even to a read-only folder)
};

// All cases share one demo database, made once per suite under a folder named after the process
// id, so that two runs of the test binary at once use different folders.
class Host : public ::testing::TestWithParam<Case> {
  protected:
    static void SetUpTestSuite() {
        base() = fs::temp_directory_path() / ("norva-host-" + std::to_string(::getpid()));
        fs::remove_all(base());
        fs::create_directories(base());
        auto made = runTool({NORVADB, "create", (base() / "demo").string(), "--demo"});
        ASSERT_EQ(made.exitCode, 0) << made.all();
    }
    // Gives owner rights back to every folder first, since a case may leave one read-only, and
    // remove_all would then fail to delete the files inside it.
    static void TearDownTestSuite() {
        fs::permissions(base(), fs::perms::owner_all);
        for (const auto& e : fs::recursive_directory_iterator(base()))
            if (e.is_directory())
                fs::permissions(e.path(),
                                fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
        fs::remove_all(base());
    }
    // A function-local static, so the static suite hooks and every test reach the same path
    // without a definition outside the class.
    static fs::path& base() {
        static fs::path b;
        return b;
    }
};

// Removes any earlier copy with the same name first, so each case changes a fresh copy of the
// demo, never one left by another run.
fs::path copyOfDemo(const fs::path& base, const std::string& name) {
    fs::path copy = base / name;
    fs::remove_all(copy);
    fs::copy(base / "demo", copy, fs::copy_options::recursive);
    return copy;
}

TEST_P(Host, AnswersWithItsMessageAndExitCode) {
    const Case& c = GetParam();
    std::vector<std::string> argv;
    if (c.asOtherUser) {
        // setpriv can switch to user and group 65534 only when run as root, so the case is skipped
        // for any other user instead of failing.
        if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the host as another user";
        argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    // Any setpriv wrapper comes first, so the host and its options become setpriv's command to
    // run.
    argv.insert(argv.end(), {NORVA_HOST, "--plugin", NORVA_PLUGIN});
    fs::path copy;
    if (c.damage) {
        copy = copyOfDemo(base(), c.name);
        c.damage(copy);
    }
    // The script file is written for every case, even when no argument names it; an empty script
    // string leaves an empty file, as EmptyScript needs.
    const fs::path script = base() / (std::string(c.name) + ".scenario");
    std::ofstream(script, std::ios::binary) << c.script;
    // Replaces each placeholder token with its path; with no damage function, copy stays empty and
    // "@COPY" would become an empty argument.
    for (const std::string& a : c.args)
        argv.push_back(a == "@DEMO"     ? (base() / "demo").string()
                       : a == "@COPY"   ? copy.string()
                       : a == "@SCRIPT" ? script.string()
                       : a == "@BASE"   ? base().string()
                                        : a);
    // Each case checks the exit code and that its expected text occurs somewhere in r.all(), so a
    // message may sit among other output.
    auto r = runTool(argv);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.all();
    EXPECT_NE(r.all().find(c.shows), std::string::npos) << r.all();
    if (c.neverShows) {
        EXPECT_EQ(r.all().find(c.neverShows), std::string::npos) << r.all();
    }
}

// trunc drops the old bytes; an empty string leaves a 0-byte file, which is what EmptyFile relies
// on.
void write(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

const char* const kLang = "--lang expects 1 (Portuguese), 2 (Spanish) or 3 (English)";
// Opens a list form and counts as one command, so the Passes script with one more line reports 2
// commands.
const char* const kList = "form F_Solicitacao_Compra_Usuario\n";

// The host must reject each of these argument lists with exit code 2 and the message shown; no
// case damages a copy, so all run against the shared demo folder.
INSTANTIATE_TEST_SUITE_P(
    Options, Host,
    ::testing::Values(
        Case{"LangNotANumber", {"--db", "@DEMO", "--lang", "abc"}, "", {}, 2, kLang},
        Case{"LangWithLetters", {"--db", "@DEMO", "--lang", "3abc"}, "", {}, 2, "not '3abc'"},
        Case{"LangOutOfRange", {"--db", "@DEMO", "--lang", "4"}, "", {}, 2, "not '4'"},
        Case{"CompanyWithLetters",
             {"--db", "@DEMO", "--company", "2x"},
             "",
             {},
             2,
             "--company expects a company code from 1 to 9999, not '2x'"},
        Case{"CompanyWithoutValue", {"--db", "@DEMO", "--company"}, "", {}, 2, "--company needs a value"},
        Case{"EmptyFolderName", {"--db", ""}, "", {}, 2, "--db needs a value"},
        Case{"UnknownOption", {"--db", "@DEMO", "--bogus"}, "", {}, 2, "unknown option '--bogus'"},
        Case{"MistypedFolder",
             {"--db", "/nonexistent/norva/db"},
             "",
             {},
             2,
             "The database folder /nonexistent/norva/db does not exist: check --db, or add --create-demo to "
             "create "
             "the demo database there"},
        Case{"FolderWithoutDatabase", {"--db", "@BASE"}, "", {}, 2, "No database in the folder"},
        Case{"NewRequisitionNotFourNumbers",
             {"--db", "@DEMO", "--new-requisition", "9017,2"},
             "",
             {},
             2,
             "--new-requisition expects MATERIAL,QUANTITY,COST_OBJECT,REQUESTER, not '9017,2'"},
        Case{"NewRequisitionNotANumber",
             {"--db", "@DEMO", "--new-requisition", "9017,abc,110,1"},
             "",
             {},
             2,
             "--new-requisition expects four numbers separated by commas, not 'abc' in '9017,abc,110,1'"},
        Case{"NewRequisitionModeless",
             {"--db", "@DEMO", "--new-requisition", "9017,1,110,1", "--modeless"},
             "",
             {},
             2,
             "--new-requisition opens its own window: leave out --modeless"},
        Case{"NewRequisitionScreenshotWithoutScript",
             {"--db", "@DEMO", "--new-requisition", "9017,1,110,1", "--screenshot", "@BASE"},
             "",
             {},
             2,
             "--new-requisition with --screenshot needs --script"},
        Case{"NewRequisitionWithoutDisplayOrScript",
             {"--db", "@DEMO", "--new-requisition", "9017,1,110,1"},
             "",
             {},
             2,
             "--new-requisition needs a display, or --script to fill in its window"}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// Each case damages its own copy, leaving the shared demo intact for the other cases; every one
// expects exit code 2 before the one-line script can run.
INSTANTIATE_TEST_SUITE_P(
    DatabaseFiles, Host,
    ::testing::Values(Case{"EmptyFile",
                           {"--db", "@COPY", "--script", "@SCRIPT"},
                           kList,
                           [](const fs::path& d) { write(d / "NORVA.db", ""); },
                           2,
                           "NORVA.db is empty (0 bytes): the database is damaged. It was left untouched"},
                      Case{"GarbageFile",
                           {"--db", "@COPY", "--script", "@SCRIPT"},
                           kList,
                           [](const fs::path& d) { write(d / "NORVA_MAT.db", std::string(8192, '\x7f')); },
                           2,
                           "NORVA_MAT.db is not a database"},
                      Case{"TruncatedFile",
                           {"--db", "@COPY", "--script", "@SCRIPT"},
                           kList,
                           [](const fs::path& d) { fs::resize_file(d / "NORVA_MAT.db", 50000); },
                           2,
                           "NORVA_MAT.db is cut short"},
                      Case{"ReadOnlyFolder",
                           {"--db", "@COPY", "--script", "@SCRIPT"},
                           kList,
                           [](const fs::path& d) {
                               // The unprivileged user needs to pass through the parent folder and
                               // read each file; the folder itself then loses owner write, and
                               // since root would still write there, this case runs as another
                               // user.
                               fs::permissions(d.parent_path(), fs::perms::others_exec,
                                               fs::perm_options::add);
                               for (const auto& f : fs::directory_iterator(d))
                                   fs::permissions(f.path(), fs::perms::others_read, fs::perm_options::add);
                               fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec |
                                                      fs::perms::others_read | fs::perms::others_exec);
                           },
                           2,
                           "is read-only: the embedded database writes its journal files",
                           nullptr,
                           true}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// Exit 1 means the script ran and a command failed; exit 2 means the host refused the input first.
// 4294967297 is 2^32+1, which would become 1 if cut to 32 bits. In BytesThatAreNotUtf8, column 30
// counts from 1: "expect caption lblEmpresa Emp" takes 29 columns, so the byte 0xFF is the 30th.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, Host,
    ::testing::Values(
        Case{"Passes",
             {"--db", "@DEMO", "--script", "@SCRIPT"},
             std::string(kList) + "expect enabled B_Sair true\n",
             {},
             0,
             "2 commands, 0 failed"},
        Case{"RowPastTheEnd",
             {"--db", "@DEMO", "--script", "@SCRIPT"},
             std::string(kList) + "select cxGridPrincipalDBTV 2147483647\n",
             {},
             1,
             "Row 2147483647 is past the last row of cxGridPrincipalDBTV"},
        Case{"NegativeRow",
             {"--db", "@DEMO", "--script", "@SCRIPT"},
             std::string(kList) + "select cxGridPrincipalDBTV -1\n",
             {},
             1,
             "Expected a row number (0 for the first), not '-1'"},
        Case{"ItemPastTheEnd",
             {"--db", "@DEMO", "--script", "@SCRIPT"},
             std::string(kList) +
                 "choose DBComboBoxEmpresa 4294967297\nexpect itemindex DBComboBoxEmpresa 0\n",
             {},
             1,
             "Item 4294967297 is past the last item of DBComboBoxEmpresa, which has 4 (the first is item "
             "0)\n3 commands"
             ", 1 failed"},
        Case{"TypeIntoALabel",
             {"--db", "@DEMO", "--script", "@SCRIPT"},
             std::string(kList) + "type lblEmpresa abc\n",
             {},
             1,
             "'lblEmpresa' is a label and cannot take the focus",
             "Cannot focus"},
        Case{"BytesThatAreNotUtf8",
             {"--db", "@DEMO", "--script", "@SCRIPT"},
             std::string(kList) + "expect caption lblEmpresa Emp\xffresa\n",
             {},
             1,
             "expect caption lblEmpresa Emp\\xFFresa\n  Column 30 holds a byte that is not UTF-8 text"},
        Case{"UnknownCommand",
             {"--db", "@DEMO", "--script", "@SCRIPT"},
             std::string(kList) + "frobnicate\n",
             {},
             1,
             "Unknown command 'frobnicate'"},
        Case{"EmptyScript", {"--db", "@DEMO", "--script", "@SCRIPT"}, "", {}, 2, "holds no commands"},
        Case{"OnlyComments",
             {"--db", "@DEMO", "--script", "@SCRIPT"},
             "# nothing to do\n\n",
             {},
             2,
             "holds no commands"},
        Case{"ScriptIsAFolder",
             {"--db", "@DEMO", "--script", "@BASE"},
             "",
             {},
             2,
             "cannot be read: it is a folder"},
        Case{"NewRequisitionRefusedByThePlugIn",
             {"--db", "@DEMO", "--new-requisition", "9017,0,110,1", "--script", "@SCRIPT"},
             "answer modal F_Detalhe_Solicitacao_Compra_Usuario ok\n",
             {},
             2,
             "norva_cria_solicitacao: the quantity must be a number greater than 0",
             "modal F_Detalhe_Solicitacao_Compra_Usuario"},
        Case{"NewRequisitionScriptWithoutItsAnswer",
             {"--db", "@DEMO", "--new-requisition", "9017,1,110,1", "--script", "@SCRIPT"},
             std::string(kList) + "expect visible B_Sair true\n",
             {},
             2,
             "No answer was given for the modal window 'F_Detalhe_Solicitacao_Compra_Usuario'"},
        Case{"ScriptMissing",
             {"--db", "@DEMO", "--script", "/nonexistent/x.scenario"},
             "",
             {},
             2,
             "The scenario file /nonexistent/x.scenario cannot be read"}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// The host hands the four numbers to the plug-in, whose window the script completes and saves; the
// row is read back from the database. The date is typed, so it must be typeable here.
TEST_F(Host, ANewRequisitionFilledByTheHostIsCompletedAndSavedByItsScript) {
    // Uses its own copy, since saving adds a row and the CONFIG_NORVA update would otherwise also
    // change the demo that other cases use.
    const fs::path copy = copyOfDemo(base(), "new-requisition");
    auto sql = [&](const std::string& statement) { return runTool({NORVASQL, copy.string(), statement}); };
    ASSERT_EQ(sql("UPDATE NORVA.CONFIG_NORVA SET DATA_SOLICITACAO_COMPRA = 1").exitCode, 0);
    // Today's local date as DD/MM/YYYY is typed into the date edit, and the same date's year goes
    // into DBEdit8 and the expected row; the test cannot use a fixed date.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char today[16];
    std::strftime(today, sizeof today, "%d/%m/%Y", &local);
    const std::string year = std::to_string(local.tm_year + 1900);
    const fs::path script = base() / "new-requisition.scenario";
    // The indented lines answer the modal window the host opens for the requisition, and "end"
    // closes that answer.
    std::ofstream(script, std::ios::binary)
        << "answer modal F_Detalhe_Solicitacao_Compra_Usuario\n"
           "  expect text DBEdit2 9017\n"
           "  expect text DBEdit14 300\n"
           "  expect caption DBText1 CONSERVAÇÃO E REPAROS PREDIAIS\n"
           "  expect caption DBText4 ADMINISTRAÇÃO GERAL\n"
           "  expect caption DBTxtSolicitante ANA PAULA FERREIRA\n"
           "  type DBEdit1 1\n"
           "  type DBEdit8 "
        << year
        << "\n"
           "  type DBEdit7 970001\n"
           "  type DBDateEditData "
        << today
        << "\n"
           "  type DBEdit13 11\n"
           "  choose DBRadioGroupTipo 1\n"
           "  type edtOrdemServico 90001\n"
           "  press Tab\n"
           "  expect caption txtOrdemServico PINTURA DO GALPÃO 2 - ÁREA DE MONTAGEM\n"
           "  click B_Grava\n"
           "end\n";
    // Quantity 2.5 checks that a fraction goes from the command line through the plug-in to the
    // saved row without rounding.
    auto r = runTool({NORVA_HOST, "--plugin", NORVA_PLUGIN, "--db", copy.string(), "--new-requisition",
                      "9017,2.5,110,1", "--script", script.string()});
    EXPECT_EQ(r.exitCode, 0) << r.all();
    EXPECT_NE(r.out.find("modal F_Detalhe_Solicitacao_Compra_Usuario"), std::string::npos) << r.all();
    // 16 is the answer line, its 14 indented commands and "end".
    EXPECT_NE(r.out.find("16 commands, 0 failed"), std::string::npos) << r.all();
    // Joins the columns with ';' so one substring check covers every value, selecting the row by
    // 970001, the number typed into DBEdit7.
    auto row =
        sql("SELECT ANO_SOLICITACAO || ';' || TIPO || ';' || CODIGO_MATERIAL || ';' || QUANTIDADE || ';' || "
            "CODIGO_OBJETO_CUSTO_ORCAMENTO || ';' || CODIGO_FUNCIONARIO || ';' || CODIGO_EMPENHO || ';' || "
            "SEQUENCIAL_ORDEM_SERVICO || ';' || CODIGO_ALMOXARIFADO || ';' || CODIGO_EMPRESA R "
            "FROM NORVA_MAT.SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = 970001");
    // In SELECT order: the typed year, TIPO 2, material 9017, quantity 2.5, cost object 110 and
    // requester 1 as passed, 300 shown in DBEdit14, order 90001, 11 typed into DBEdit13, company
    // 1; "(1 row)" requires exactly one matching row.
    EXPECT_NE(row.out.find(year + ";2;9017;2.5;110;1;300;90001;11;1\n(1 row)"), std::string::npos)
        << row.all();
}

}  // namespace
