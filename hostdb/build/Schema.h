#pragma once

// Creating the ERP's schema objects in a database whose schema files are attached.

struct sqlite3;

namespace hostdb {

// Tables, views, their INSTEAD OF triggers and the seed rows (configuration, messages).
void createTables(sqlite3* db);
// The indexes; a bulk load creates them after the rows, which is much faster.
void createIndexes(sqlite3* db);
// The views and their INSTEAD OF triggers alone, as an upgrade makes them again.
void createViews(sqlite3* db);
// The triggers that give Oracle's errors for wrong types, missing values, duplicate keys and
// broken references (see IntegrityTriggers.cpp).
void createIntegrityTriggers(sqlite3* db);
// The log of changed requisitions that open lists of other processes follow (ChangeLog.cpp).
void createChangeLog(sqlite3* db);

// Runs every statement of a script (plain SQLite SQL).
void runScript(sqlite3* db, const char* sql);

}  // namespace hostdb
