// norva-host's first contact with a database: a login the ERP does not know, and a server
// database that holds no ERP schemas yet, are told so in one sentence, not shown empty lists.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/ToolRun.h"
#include "tests/support/ServerDatabase.h"

namespace {

namespace fs = std::filesystem;
using tooltest::runTool;

TEST(FirstContact, ALoginWithoutErpUserRowsIsToldSo) {
    const fs::path demo = fs::temp_directory_path() / ("norva-first-contact-" + std::to_string(::getpid()));
    fs::remove_all(demo);
    ASSERT_EQ(runTool({NORVADB, "create", demo.string(), "--demo"}).exitCode, 0);
    const auto r = runTool({NORVA_HOST, "--plugin", NORVA_PLUGIN, "--db", demo.string(), "--user", "NINGUEM",
                            "--script", "/dev/null"});
    EXPECT_EQ(r.exitCode, 2) << r.all();
    EXPECT_NE(
        r.all().find("The database user NINGUEM is no user of the ERP: NORVA.USUARIO has no row for it"),
        std::string::npos)
        << r.all();
    fs::remove_all(demo);
}

TEST(FirstContact, AServerDatabaseWithoutTheErpSchemasNamesTheCommandThatMakesThem) {
    const testsupport::ServerDatabase empty;
    const auto r = runTool(
        {NORVA_HOST, "--plugin", NORVA_PLUGIN, "--server", empty.conninfo(), "--script", "/dev/null"});
    EXPECT_EQ(r.exitCode, 2) << r.all();
    EXPECT_NE(r.all().find("holds none of the ERP's schemas: create them with norvadb create --server"),
              std::string::npos)
        << r.all();
}

}  // namespace
