#pragma once

// The statements of the ERP's Oracle schema scripts (hostdb/schema/*.sql), sorted into the
// phases in which the server builder runs them.

#include <string>
#include <vector>

namespace hostdb::server {

struct SchemaStatements {
    std::vector<std::string> tables;   // CREATE TABLE, CREATE SEQUENCE and CREATE UNIQUE INDEX
    std::vector<std::string> indexes;  // CREATE INDEX, made after the rows are loaded
    std::vector<std::string> views;    // after the routines they call
    // Left out: CREATE TRIGGER (the server's are PL/pgSQL, 30_integrity_triggers.sql) and the
    // seed rows (INSERT), which come with every other row from the embedded database.
};

// The statements of one schema script in order: split at ';', a trigger running to its END;.
std::vector<std::string> scriptStatements(const std::string& script);

// Every statement of the embedded schema scripts, in script order within each phase.
SchemaStatements schemaStatements();

}  // namespace hostdb::server
