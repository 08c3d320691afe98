#pragma once

// The version of the ERP database's schema objects, and bringing an older embedded database to the
// current one.

#include <string>

struct sqlite3;

namespace hostdb {

// Raised when the schema number changes: views, routines, triggers or indexes differ. A database
// made before the number was kept is version 1.
// Kept in the header of the file NORVA.db (its user_version), so no table's rows hold it.
inline constexpr int kSchemaVersion = 2;

// The version the database in `directory` (or open on `db`) was made or upgraded to.
int schemaVersion(const std::string& directory);
int schemaVersion(sqlite3* db);
void writeSchemaVersion(sqlite3* db);
// What this build's database holds beyond its tables, views and rows: the indexes, the integrity
// triggers, the record of changed requisitions and the version. The builder makes them once the
// rows are in, an upgrade again.
void createDerivedObjects(sqlite3* db);
// Raises std::runtime_error with a sentence naming `norvadb upgrade` when the database's version
// is not this program's.
void requireCurrentSchema(const std::string& directory);

// Drops and makes again the views, their triggers, the indexes and the integrity triggers of every
// schema, then records the current version; the tables and their rows stay as they are. One
// transaction over every schema file: a failure leaves the database as it was. Returns the version
// the database had.
int upgradeDatabase(const std::string& directory);

}  // namespace hostdb
