/*
 * Splits each embedded schema script into single statements and runs them in phases. createTables
 * runs every statement that is not an index, createIndexes runs only the CREATE INDEX and CREATE
 * UNIQUE INDEX statements, and createViews runs only the views and triggers. This lets a bulk load
 * build indexes after the rows are in, and lets an upgrade remake views alone. Each statement's
 * phase is chosen from its first non-comment line, upper-cased, so leading comment lines and
 * lower-case keywords do not change it.
 */
#include "hostdb/build/Schema.h"

#include <sqlite3.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "hostdb/build/SchemaSql.h"
#include "platform/db/Text.h"
#include "platform/db/sqlite/Statement.h"

namespace hostdb {
namespace {

// Builds up characters and cuts only at a ';' that sqlite3_complete accepts as closing a full
// statement; blank pieces are skipped and text after the last such ';' is not returned. For
// example "CREATE TABLE A(X); CREATE TABLE B(Y);" yields two statements.
std::vector<std::string> statementsOf(const char* script) {
    std::vector<std::string> out;
    std::string current;
    for (const char* p = script; *p; ++p) {
        current += *p;
        // A ';' ends a statement only where SQLite agrees (not inside a trigger body or a string).
        if (*p == ';' && sqlite3_complete(current.c_str())) {
            std::string s = db::trimBlanks(current);
            if (!s.empty()) out.push_back(s);
            current.clear();
        }
    }
    return out;
}

// The statement's first line that is no comment, upper-case.
std::string firstLine(const std::string& statement);

bool startsWithAny(const std::string& statement, std::initializer_list<const char*> starts) {
    const std::string line = firstLine(statement);
    for (const char* start : starts)
        if (line.rfind(start, 0) == 0) return true;
    return false;
}

bool isIndex(const std::string& statement) {
    return startsWithAny(statement, {"CREATE INDEX", "CREATE UNIQUE INDEX"});
}

std::string firstLine(const std::string& statement) {
    // Comment lines may precede the statement.
    std::string upper;
    for (std::size_t pos = 0; pos < statement.size();) {
        std::size_t end = statement.find('\n', pos);
        std::string line = db::trimBlanks(statement.substr(pos, end == std::string::npos ? end : end - pos));
        // Blank lines and lines starting with "--" are passed over; a statement made only of such
        // lines gives an empty string, which matches no prefix.
        if (!line.empty() && line.rfind("--", 0) != 0) {
            upper = db::upperAscii(line);
            break;
        }
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return upper;
}

// Each phase splits the scripts again and walks them in schemaScripts order; `indexes` picks which
// side of the isIndex test is run.
void runPhase(sqlite3* db, bool indexes) {
    for (const auto& script : schemaScripts())
        for (const auto& statement : statementsOf(script.sql))
            if (isIndex(statement) == indexes) db::sqlite::execSimple(db, statement);
}

}  // namespace

void runScript(sqlite3* db, const char* sql) {
    for (const auto& statement : statementsOf(sql)) db::sqlite::execSimple(db, statement);
}

void createTables(sqlite3* db) { runPhase(db, false); }

void createIndexes(sqlite3* db) { runPhase(db, true); }

void createViews(sqlite3* db) {
    for (const auto& script : schemaScripts())
        for (const auto& statement : statementsOf(script.sql))
            if (startsWithAny(statement, {"CREATE VIEW", "CREATE TRIGGER"}))
                db::sqlite::execSimple(db, statement);
}

}  // namespace hostdb
