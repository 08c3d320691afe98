/*
 * Reads and writes the schema version kept in NORVA's user_version header field, and upgrades an
 * existing database in place. The upgrade drops every view, trigger and non-automatic index of
 * each schema in kSchemas, then makes them again, all inside one transaction. requireCurrentSchema
 * compares the stored version with kSchemaVersion and refuses both older and newer databases,
 * while upgradeDatabase accepts older or equal ones. Before BEGIN IMMEDIATE, every schema file is
 * switched to a rollback journal, and WAL is set again afterwards on success and on failure alike.
 */
#include "hostdb/build/Upgrade.h"

#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "hostdb/HostDb.h"
#include "hostdb/build/Builder.h"
#include "hostdb/build/Schema.h"
#include "platform/db/Text.h"
#include "platform/db/sqlite/Connection.h"
#include "platform/db/sqlite/Statement.h"

namespace hostdb {
namespace {

using db::sqlite::execSimple;

std::unique_ptr<db::sqlite::Connection> openExisting(const std::string& directory) {
    // Checks first so that a missing database is reported with the directory's name.
    if (!databaseExists(directory)) throw std::runtime_error("No database in " + directory);
    db::sqlite::ConnectionOptions options;
    options.directory = directory;
    return std::make_unique<db::sqlite::Connection>(options);
}

// Views, triggers and indexes of one schema file; SQLite's own indexes (of keys) stay.
std::vector<std::pair<std::string, std::string>> derivedObjects(sqlite3* db, const std::string& schema) {
    db::sqlite::RawStatement st(db, "SELECT type, name FROM " + schema +
                                        ".sqlite_master WHERE type IN ('view', 'trigger', 'index') "
                                        "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY type");
    std::vector<std::pair<std::string, std::string>> out;
    while (st.step())
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)),
                         reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1)));
    return out;
}

void setJournal(sqlite3* db, const char* mode) {
    for (const char* schema : kSchemas)
        execSimple(db, std::string("PRAGMA ") + schema + ".journal_mode=" + mode);
}

}  // namespace

int schemaVersion(sqlite3* db) {
    db::sqlite::RawStatement st(db, "PRAGMA NORVA.user_version");
    const int version = st.step() ? sqlite3_column_int(st.get(), 0) : 0;
    // A user_version of 0, SQLite's value when none was written, counts as 1, so databases made
    // before the number was kept read as version 1.
    return version == 0 ? 1 : version;
}

int schemaVersion(const std::string& directory) { return schemaVersion(openExisting(directory)->raw()); }

void writeSchemaVersion(sqlite3* db) {
    execSimple(db, "PRAGMA NORVA.user_version = " + std::to_string(kSchemaVersion));
}

void createDerivedObjects(sqlite3* db) {
    // Runs after the rows exist; the version is written last, once the indexes, integrity triggers
    // and change log have been made.
    createIndexes(db);
    createIntegrityTriggers(db);
    createChangeLog(db);
    writeSchemaVersion(db);
}

void requireCurrentSchema(const std::string& directory) {
    const int version = schemaVersion(directory);
    if (version == kSchemaVersion) return;
    if (version < kSchemaVersion)
        throw std::runtime_error("The database in " + directory +
                                 " was made by an older build (schema version " + std::to_string(version) +
                                 ", this program needs " + std::to_string(kSchemaVersion) +
                                 "): bring it up to date with norvadb upgrade " + directory);
    throw std::runtime_error("The database in " + directory + " was made by a newer build (schema version " +
                             std::to_string(version) + ", this program knows " +
                             std::to_string(kSchemaVersion) + "): use the programs of that build");
}

int upgradeDatabase(const std::string& directory) {
    const auto connection = openExisting(directory);
    sqlite3* db = connection->raw();
    const int before = schemaVersion(db);
    if (before > kSchemaVersion)
        throw std::runtime_error("The database in " + directory +
                                 " was made by a newer build (schema version " + std::to_string(before) +
                                 "): this norvadb cannot bring it back");
    // In WAL mode a transaction is atomic per file only; with a rollback journal SQLite commits
    // every attached file at once.
    setJournal(db, "DELETE");
    // BEGIN IMMEDIATE takes the write lock at once, so no other writer can start between the drops
    // and the re-creation.
    execSimple(db, "BEGIN IMMEDIATE");
    try {
        for (const char* schema : kSchemas)
            for (const auto& [type, name] : derivedObjects(db, schema))
                execSimple(db, "DROP " + db::upperAscii(type) + " IF EXISTS " + schema + ".\"" + name + "\"");
        // Only derived objects were dropped, so the tables and their rows are untouched while
        // views and the rest are made again.
        createViews(db);
        createDerivedObjects(db);
        execSimple(db, "COMMIT");
    } catch (...) {
        // Ends the transaction before setting the journal mode back, then rethrows the original
        // exception.
        execSimple(db, "ROLLBACK");
        setJournal(db, "WAL");
        throw;
    }
    setJournal(db, "WAL");
    // Returns the version found before the upgrade, e.g. 1 for a file whose user_version was 0.
    return before;
}

}  // namespace hostdb
