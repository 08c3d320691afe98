// The ERP database on a server brought from an older build to this one by norvadb upgrade
// --server: a demo whose views and indexes are the first landed build's (its scripts kept in
// tests/hostdb/first_schema), with a routine and a trigger of an older make, becomes exactly what
// this build makes, its rows and the rights on its views kept; the host refuses it before.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "hostdb/build/Upgrade.h"
#include "hostdb/server/SchemaStatements.h"
#include "hostdb/server/ServerBuilder.h"
#include "hostdb/server/ServerUpgrade.h"
#include "platform/db/Text.h"
#include "platform/db/postgres/OracleDialect.h"
#include "platform/db/postgres/RawConnection.h"
#include "platform/db/postgres/ServerRoutines.h"
#include "tests/support/ServerDatabase.h"

namespace {

using db::postgres::exec;

std::string firstBuildScript(const char* schema) {
    std::ifstream in(std::filesystem::path(NORVA_SOURCE_DIR) / "tests/hostdb/first_schema" /
                     (std::string(schema) + ".sql"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The catalogue of what an upgrade makes, by name: view definitions and options, index definitions,
// the bodies of the ERP's functions and whether they run with their owner's rights, its triggers
// and its row-level security policies.
std::map<std::string, std::string> derived(pg_conn* c) {
    std::map<std::string, std::string> out;
    const char* queries[] = {
        "SELECT 'view ' || schemaname || '.' || viewname, definition FROM pg_views WHERE schemaname LIKE 'norva%'",
        "SELECT 'index ' || schemaname || '.' || indexname, indexdef FROM pg_indexes WHERE schemaname LIKE 'norva%'",
        "SELECT 'function ' || n.nspname || '.' || p.proname || '(' || pg_get_function_identity_arguments(p.oid) || ')', "
        "md5(p.prosrc) || ' definer ' || p.prosecdef FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
        "WHERE n.nspname LIKE 'norva%'",
        // What keeps users in place: a view made anew without its options would read as its owner.
        "SELECT 'view options ' || n.nspname || '.' || c.relname, coalesce(array_to_string(c.reloptions, ','), '') "
        "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE c.relkind = 'v' AND n.nspname LIKE 'norva%'",
        "SELECT 'policy ' || schemaname || '.' || tablename || '.' || policyname, "
        "coalesce(qual, '') || ' | ' || coalesce(with_check, '') FROM pg_policies WHERE schemaname LIKE 'norva%'",
        "SELECT 'trigger ' || c.relname || '.' || t.tgname, pg_get_triggerdef(t.oid) FROM pg_trigger t "
        "JOIN pg_class c ON c.oid = t.tgrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE NOT t.tgisinternal AND n.nspname LIKE 'norva%'",
    };
    for (const char* q : queries) {
        db::postgres::RawResult r = exec(c, q);
        for (int i = 0; i < r.rows(); ++i) out[std::string(r.value(i, 0))] = std::string(r.value(i, 1));
    }
    return out;
}

// The names whose definitions differ between two catalogues, each with both sides: empty when
// they are the same.
std::string differences(const std::map<std::string, std::string>& a,
                        const std::map<std::string, std::string>& b) {
    std::string out;
    std::set<std::string> names;
    for (const auto& [name, _] : a) names.insert(name);
    for (const auto& [name, _] : b) names.insert(name);
    for (const std::string& name : names) {
        const auto x = a.find(name), y = b.find(name);
        const std::string left = x == a.end() ? "(missing)" : x->second;
        const std::string right = y == b.end() ? "(missing)" : y->second;
        if (left != right) out += name + ":\n  " + left + "\n  " + right + "\n";
    }
    return out;
}

// Every row of every ERP table, as one digest per table.
std::map<std::string, std::string> rows(pg_conn* c) {
    std::map<std::string, std::string> out;
    db::postgres::RawResult tables = exec(
        c, "SELECT format('%I.%I', schemaname, tablename) FROM pg_tables WHERE schemaname LIKE 'norva%'");
    for (int i = 0; i < tables.rows(); ++i) {
        const std::string t(tables.value(i, 0));
        out[t] = std::string(
            exec(c, "SELECT coalesce(md5(string_agg(x::text, '|' ORDER BY x::text)), '') FROM " + t + " x")
                .value(0, 0));
    }
    return out;
}

// Views and indexes as the first build's scripts made them, a routine and a trigger of an older
// make, and no version.
void makeOld(pg_conn* c) {
    for (const auto& [name, _] : derived(c))
        if (name.rfind("index ", 0) == 0) {
            const std::string index = name.substr(6);
            if (db::postgres::exec(
                    c,
                    "SELECT indisunique OR EXISTS (SELECT 1 FROM pg_constraint k WHERE k.conindid = "
                    "'" +
                        index + "'::regclass) FROM pg_index WHERE indexrelid = '" + index + "'::regclass")
                    .value(0, 0) == "f")
                exec(c, "DROP INDEX " + index);
        }
    db::postgres::ServerCatalogue catalogue;
    catalogue.routines = db::postgres::serverRoutines(c);
    exec(c, "DROP VIEW norva_mat.v_solicitacao_compra_usuario, norva_mat.v_almoxarifado");
    for (const std::string& st : hostdb::server::scriptStatements(firstBuildScript("NORVA_MAT"))) {
        const std::string upper = db::upperAscii(st);
        if (upper.rfind("CREATE VIEW", 0) != 0 && upper.rfind("CREATE INDEX", 0) != 0) continue;
        for (const std::string& s : db::postgres::translateOracle(st, catalogue).statements) exec(c, s);
    }
    exec(
        c,
        "CREATE OR REPLACE FUNCTION norva.set_nls_parameters() RETURNS void LANGUAGE plpgsql AS $$BEGIN END$$");
    exec(c, "DROP TRIGGER tr_norva_session ON norva.norva_session");
    exec(c, "COMMENT ON SCHEMA norva IS NULL");
}

TEST(ServerUpgrade, AnOlderBuildsDatabaseBecomesWhatThisBuildMakesWithRowsAndRightsKept) {
    const testsupport::ServerDatabase current, old;
    hostdb::server::createServerDatabase(current.conninfo(), {});
    hostdb::server::createServerDatabase(old.conninfo(), {});
    db::postgres::RawConnection c(old.conninfo()), fresh(current.conninfo());
    EXPECT_EQ(hostdb::server::serverSchemaVersion(fresh.get()), hostdb::kSchemaVersion);
    exec(c.get(),
         "DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'norva_leitor') THEN "
         "CREATE ROLE norva_leitor; END IF; END$$");
    makeOld(c.get());
    exec(c.get(), "GRANT SELECT ON norva_mat.v_solicitacao_compra_usuario TO norva_leitor");
    const auto before = rows(c.get());
    ASSERT_NE(derived(c.get()), derived(fresh.get())) << "the old make is no older: the test proves nothing";
    EXPECT_EQ(hostdb::server::serverSchemaVersion(c.get()), 1);
    try {
        hostdb::server::requireCurrentServerSchema(old.conninfo());
        ADD_FAILURE() << "an old database was taken";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("bring it up to date with norvadb upgrade --server"),
                  std::string::npos)
            << e.what();
    }

    EXPECT_EQ(hostdb::server::upgradeServerDatabase(old.conninfo()), 1);
    EXPECT_EQ(hostdb::server::serverSchemaVersion(c.get()), hostdb::kSchemaVersion);
    EXPECT_NO_THROW(hostdb::server::requireCurrentServerSchema(old.conninfo()));
    EXPECT_EQ(differences(derived(c.get()), derived(fresh.get())), "");
    EXPECT_EQ(rows(c.get()), before);
    EXPECT_EQ(exec(c.get(),
                   "SELECT has_table_privilege('norva_leitor', 'norva_mat.v_solicitacao_compra_usuario', "
                   "'SELECT')")
                  .value(0, 0),
              "t");
    // Once more changes nothing.
    EXPECT_EQ(hostdb::server::upgradeServerDatabase(old.conninfo()), hostdb::kSchemaVersion);
    EXPECT_EQ(differences(derived(c.get()), derived(fresh.get())), "");
}

TEST(ServerUpgrade, ADatabaseWithoutTheErpSchemasIsToldToCreateThem) {
    const testsupport::ServerDatabase empty;
    EXPECT_THROW(hostdb::server::upgradeServerDatabase(empty.conninfo()), std::runtime_error);
    try {
        hostdb::server::requireCurrentServerSchema(empty.conninfo());
        ADD_FAILURE() << "taken";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("create them with norvadb create --server"), std::string::npos);
    }
}

}  // namespace
