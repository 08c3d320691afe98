/*
 * Checks the server's list of routines, named as the Oracle-dialect code calls them. A name is
 * SCHEMA.ROUTINE upper-cased, or SCHEMA.PACKAGE.ROUTINE where the server name joins package and
 * routine with a double underscore. The fixture builds a schema holding plain functions, a
 * procedure, an aggregate and an extension's functions, so the test can show which of these count.
 */
#include <set>
#include <string>

#include "ServerTest.h"
#include "platform/db/postgres/ServerRoutines.h"

namespace {

class PostgresRoutines : public testpg::ServerTest {
  protected:
    void SetUp() override {
        ServerTest::SetUp();
        // Dropping the schema first lets it be made fresh even if one was left behind.
        db::postgres::exec(conn(),
                           "DROP SCHEMA IF EXISTS rotinas_teste CASCADE; CREATE SCHEMA rotinas_teste;"
                           "CREATE FUNCTION rotinas_teste.pkg_compra__get_empresa() RETURNS int "
                           "LANGUAGE sql AS 'SELECT 1';"
                           "CREATE FUNCTION rotinas_teste.avulsa(x int) RETURNS void LANGUAGE sql AS '';"
                           "CREATE PROCEDURE rotinas_teste.pkg_compra__gravar() LANGUAGE sql AS '';"
                           "CREATE AGGREGATE rotinas_teste.soma_teste(int) (SFUNC = int4pl, STYPE = int);"
                           "CREATE EXTENSION IF NOT EXISTS pgcrypto SCHEMA rotinas_teste");
    }
    void TearDown() override { db::postgres::exec(conn(), "DROP SCHEMA rotinas_teste CASCADE"); }
};

TEST_F(PostgresRoutines, NamedAsOracleCallsThem) {
    std::set<std::string> ours;
    // Only names in the fixture's schema are compared; other schemas the database holds are
    // ignored.
    for (const std::string& name : db::postgres::serverRoutines(conn()))
        if (name.rfind("ROTINAS_TESTE.", 0) == 0) ours.insert(name);
    // The extension's functions (digest, crypt, ...) and the aggregate are not the database's routines.
    EXPECT_EQ(ours, (std::set<std::string>{"ROTINAS_TESTE.AVULSA", "ROTINAS_TESTE.PKG_COMPRA.GET_EMPRESA",
                                           "ROTINAS_TESTE.PKG_COMPRA.GRAVAR"}));
    // Built-in catalogue functions are left out of the list as well.
    EXPECT_EQ(db::postgres::serverRoutines(conn()).count("PG_CATALOG.NOW"), 0u);
}

}  // namespace
