// The engine runs the stored routines that the database's own library installs; it knows none.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "platform/db/Error.h"
#include "platform/db/sqlite/Connection.h"
#include "platform/db/sqlite/ConnectionContext.h"
#include "platform/db/sqlite/RoutineRegistry.h"
#include "platform/db/sqlite/Statement.h"
#include "tests/support/TempFolder.h"

namespace {

// Counts runs of install, so the test can see how often the installer is called.
int installs = 0;

// The routine's body ignores any arguments and returns 42.
void answer(sqlite3_context* context, int, sqlite3_value**) { sqlite3_result_int(context, 42); }

void install(db::sqlite::ConnectionContext& context) {
    ++installs;
    // Registers answer under the qualified name as taking no arguments.
    context.addRoutine("TESTE.PKG_TESTE.RESPOSTA", 0, answer);
}

class RoutineRegistry : public ::testing::Test {
  protected:
    // Each call opens a new connection on the temporary folder with the NORVA schema.
    std::unique_ptr<db::sqlite::Connection> open() const {
        db::sqlite::ConnectionOptions options;
        options.directory = folder_.string();
        options.createSchemas = {"NORVA"};
        return std::make_unique<db::sqlite::Connection>(options);
    }
    // The routine called as the translated statement calls it.
    static int call(db::sqlite::Connection& c) {
        // routineSqlName gives the name by which the routine is called in SQL. On a connection
        // without it the statement fails, which surfaces as db::Error.
        db::sqlite::RawStatement st(
            c.raw(), "SELECT " + db::sqlite::routineSqlName("TESTE.PKG_TESTE.RESPOSTA") + "()");
        EXPECT_TRUE(st.step());
        return sqlite3_column_int(st.get(), 0);
    }
    testsupport::TempFolder folder_{"norva-registry"};
};

TEST_F(RoutineRegistry, ConnectionsOpenedAfterAnInstallGetTheRoutinesOnceAndLoseThemAfterTheUninstall) {
    installs = 0;
    auto before = open();
    db::sqlite::installRoutines(&install);
    db::sqlite::installRoutines(&install);  // a second install of the same installer changes nothing
    {
        auto c = open();
        // The installer has run once even though installRoutines was called twice.
        EXPECT_EQ(1, installs);
        EXPECT_EQ(42, call(*c));
    }
    db::sqlite::uninstallRoutines(&install);
    auto after = open();
    // Opening a connection after the uninstall does not run the installer again.
    EXPECT_EQ(1, installs);
    EXPECT_THROW(call(*after), db::Error);
    EXPECT_THROW(call(*before), db::Error) << "a connection opened before the install never had it";
}

}  // namespace
