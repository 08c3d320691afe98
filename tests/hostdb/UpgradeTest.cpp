// A database made by the first build that landed the ERP's schema (its scripts kept in
// tests/hostdb/first_schema), brought to the current build by norvadb upgrade: the views, their
// triggers, the indexes and the integrity triggers become this build's, no row changes, and the
// host, which refused it before, takes it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "hostdb/HostDb.h"
#include "hostdb/build/Builder.h"
#include "hostdb/build/Schema.h"
#include "hostdb/build/Upgrade.h"
#include "platform/db/sqlite/Connection.h"
#include "platform/db/sqlite/Statement.h"
#include "tests/ToolRun.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

std::string fixture(const char* schema) {
    std::ifstream in(fs::path(NORVA_SOURCE_DIR) / "tests/hostdb/first_schema" /
                     (std::string(schema) + ".sql"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The database as the first build made it: its scripts, its seed rows, a requisition and an
// attachment written as that build's screens wrote them.
void createFirstBuildDatabase(const std::string& folder) {
    db::sqlite::ConnectionOptions options;
    options.directory = folder;
    for (const char* schema : hostdb::kSchemas) options.createSchemas.emplace_back(schema);
    db::sqlite::Connection c(options);
    for (const char* schema : hostdb::kSchemas) hostdb::runScript(c.raw(), fixture(schema).c_str());
    // Rows of two tables only: their masters do not matter to an upgrade.
    db::sqlite::execSimple(c.raw(), "PRAGMA foreign_keys=OFF");
    db::sqlite::execSimple(
        c.raw(),
        "INSERT INTO NORVA_MAT.SOLICITACAO_COMPRA (ID_SOLICITACAO_COMPRA, ANO_SOLICITACAO, "
        "NUMERO_SOLICITACAO, CODIGO_EMPRESA, CODIGO_MATERIAL, QUANTIDADE, DATA, APROVADO) "
        "VALUES (1, 2024, 7, 1, 9017, 2.5, 45000.5, 'P')");
    db::sqlite::execSimple(
        c.raw(),
        "INSERT INTO NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS (ID_SOLICITACAO_COMPRA_ANEXOS, "
        "ANO_SOLICITACAO, NUMERO_SOLICITACAO, NOME_ARQUIVO, ANEXO, ENVIAR_FORNECEDOR) VALUES "
        "(1, 2024, 7, 'a.pdf', x'00FF10', 1)");
}

using Objects = std::map<std::string, std::string>;  // "schema type name" -> its SQL

// Every row of every table, and the views, triggers and indexes, of each schema file.
void describe(const std::string& folder, std::string* rows, Objects* derived) {
    db::sqlite::ConnectionOptions options;
    options.directory = folder;
    db::sqlite::Connection c(options);
    for (const char* schema : hostdb::kSchemas) {
        db::sqlite::RawStatement st(c.raw(),
                                    std::string("SELECT type, name, sql FROM ") + schema +
                                        ".sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                                        "ORDER BY type, name");
        while (st.step()) {
            const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
            const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1));
            const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 2));
            if (type != "table") {
                if (derived) (*derived)[std::string(schema) + " " + type + " " + name] = sql ? sql : "";
                continue;
            }
            if (!rows) continue;
            *rows += std::string(schema) + "." + name + "\n";
            db::sqlite::RawStatement all(
                c.raw(), "SELECT * FROM " + std::string(schema) + ".\"" + name + "\" ORDER BY rowid");
            while (all.step()) {
                for (int i = 0; i < sqlite3_column_count(all.get()); ++i) {
                    const auto* v = static_cast<const char*>(sqlite3_column_blob(all.get(), i));
                    *rows +=
                        std::to_string(sqlite3_column_type(all.get(), i)) + ":" +
                        std::string(v ? v : "", static_cast<size_t>(sqlite3_column_bytes(all.get(), i))) +
                        "|";
                }
                *rows += "\n";
            }
        }
    }
}

TEST(Upgrade, TheFirstBuildsDatabaseBecomesTheCurrentOneWithEveryRowKept) {
    testsupport::TempFolder old("norva-upgrade-old");
    const std::string dir = (old.path() / "db").string();
    createFirstBuildDatabase(dir);
    std::string before;
    Objects oldObjects;
    describe(dir, &before, &oldObjects);

    EXPECT_EQ(hostdb::schemaVersion(dir), 1);
    try {
        hostdb::requireCurrentSchema(dir);
        ADD_FAILURE() << "an old database was taken";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("bring it up to date with norvadb upgrade " + dir),
                  std::string::npos)
            << e.what();
    }

    const auto r = tooltest::runTool({NORVADB, "upgrade", dir});
    EXPECT_EQ(r.exitCode, 0) << r.all();
    EXPECT_NE(r.out.find("from schema version 1 to " + std::to_string(hostdb::kSchemaVersion)),
              std::string::npos)
        << r.all();
    EXPECT_EQ(hostdb::schemaVersion(dir), hostdb::kSchemaVersion);
    EXPECT_NO_THROW(hostdb::requireCurrentSchema(dir));

    std::string after;
    Objects upgraded;
    describe(dir, &after, &upgraded);
    // The one table an upgrade adds is the record of changed requisitions, and it starts empty.
    const std::string changeLog = "NORVA_MAT.SOLICITACAO_COMPRA_ALTERADA\n";
    const auto logAt = after.find(changeLog);
    ASSERT_NE(logAt, std::string::npos) << "the upgrade made no change log";
    after.erase(logAt, changeLog.size());
    EXPECT_TRUE(after == before) << "rows changed";
    // The derived objects are exactly those of a database this build makes.
    testsupport::TempFolder fresh("norva-upgrade-new");
    hostdb::createEmptyDatabase((fresh.path() / "db").string());
    Objects current;
    describe((fresh.path() / "db").string(), nullptr, &current);
    EXPECT_EQ(upgraded, current);
    EXPECT_NE(oldObjects, current)
        << "the first build's objects were those of today: the test proves nothing";

    // Once more changes nothing.
    EXPECT_EQ(hostdb::upgradeDatabase(dir), hostdb::kSchemaVersion);
    Objects again;
    describe(dir, nullptr, &again);
    for (const auto& [name, sql] : current)
        EXPECT_EQ(again.count(name) ? again.at(name) : "(missing)", sql) << name;
    for (const auto& [name, sql] : again) EXPECT_TRUE(current.count(name)) << name << " is not made today";
}

TEST(Upgrade, ANewerDatabaseIsRefusedByTheHostAndTheTool) {
    testsupport::TempFolder folder("norva-upgrade-newer");
    const std::string dir = (folder.path() / "db").string();
    hostdb::createEmptyDatabase(dir);
    {
        db::sqlite::ConnectionOptions options;
        options.directory = dir;
        db::sqlite::Connection c(options);
        db::sqlite::execSimple(c.raw(),
                               "PRAGMA NORVA.user_version = " + std::to_string(hostdb::kSchemaVersion + 1));
    }
    EXPECT_THROW(hostdb::requireCurrentSchema(dir), std::runtime_error);
    const auto r = tooltest::runTool({NORVADB, "upgrade", dir});
    EXPECT_EQ(r.exitCode, 1) << r.all();
    EXPECT_NE(r.err.find("newer build"), std::string::npos) << r.all();
    EXPECT_EQ(hostdb::schemaVersion(dir), hostdb::kSchemaVersion + 1);
}

}  // namespace
