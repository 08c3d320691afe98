/*
 * Tests BEGIN ... END blocks, run as calls of the stub routines DialectFixture registers plus
 * their DML. It also tests SET ROLE, run as a call of an ORA_SET_ROLE function registered here
 * that stands in for the password check.
 */
#include <sqlite3.h>

#include "DialectFixture.h"
#include "platform/db/Error.h"
#include "platform/db/sqlite/ConnectionContext.h"

namespace dialect_test {
namespace {

std::string& lastPassword() {
    // Shared across tests; it holds "role:password" from the latest setRole call so a test can see
    // what reached the function.
    static std::string p;
    return p;
}

// Stands for the database's role check: the password must equal the setting.
void setRole(sqlite3_context* fn, int, sqlite3_value** argv) {
    auto text = [](sqlite3_value* v) {
        return sqlite3_value_type(v) == SQLITE_NULL ? std::string("~")
                                                    : reinterpret_cast<const char*>(sqlite3_value_text(v));
    };
    // Recorded before the check, so a refused attempt is captured too.
    lastPassword() = text(argv[0]) + ":" + text(argv[1]);
    if (text(argv[1]) != "CERTA123")
        return sqlite3_result_error(fn, "ORA-01979: missing or invalid password for role", -1);
    sqlite3_result_null(fn);
}

TEST_F(DialectFixture, BlocksRunTheirRoutinesAndDeletesInOrder) {
    exec("CREATE TABLE NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO (ID INTEGER)");
    exec("INSERT INTO NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO VALUES (1), (2)");
    execute("BEGIN NORVA.SET_NLS_PARAMETERS; END;");
    execute("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:empresa); END;", {{"empresa", db::Variant(3.0)}});
    EXPECT_EQ(value("select NORVA.PKG_NORVA.Get_Empresa EMPRESA from dual"), "3");
    // The block's count is the DELETE's two rows; the routine call before it adds none.
    EXPECT_EQ(execute("BEGIN  NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  "
                      "DELETE NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"),
              2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO"), "0");
    // SET_NLS_PARAMETERS and ZERA_INCONSISTENCIA both record as CALL(); the company bound as 3.0
    // reaches the routine as a decimal.
    EXPECT_EQ(calls(), (std::vector<std::string>{"CALL()", "SET_EMPRESA(3.0)", "CALL()"}));
}

TEST_F(DialectFixture, SetRoleChecksThePasswordWithoutShowingIt) {
    context().addFunction("ORA_SET_ROLE", 2, setRole);
    execute("SET ROLE NORVA_USER IDENTIFIED BY CERTA123");
    EXPECT_EQ(lastPassword(), "NORVA_USER:CERTA123");
    try {
        execute("SET ROLE NORVA_USER IDENTIFIED BY ERRADA99");
        FAIL();
    } catch (const db::Error& e) {
        std::string msg = e.what();
        EXPECT_NE(msg.find("ORA-01979"), std::string::npos) << msg;
        EXPECT_EQ(msg.find("ERRADA99"), std::string::npos) << msg;
        // The message keeps the error but shows the password as ***.
        EXPECT_NE(msg.find("IDENTIFIED BY ***"), std::string::npos) << msg;
    }
}

}  // namespace
}  // namespace dialect_test
