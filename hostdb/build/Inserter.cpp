/*
 * Builds one INSERT from a table name and a column list, prepares it once with numbered
 * parameters, and then each row binds its values by position and steps the same statement. Each
 * bind overload maps a C++ type to SQLite's binder for it. step resets the statement so the next
 * row can reuse it.
 */
#include "hostdb/build/Inserter.h"

#include <sqlite3.h>

#include "platform/db/sqlite/Statement.h"

namespace hostdb {

Inserter::Inserter(sqlite3* db, std::string_view table, const std::vector<std::string_view>& columns)
    : db_(db), table_(table) {
    std::string sql = "INSERT INTO " + table_ + " (";
    std::string values;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i) {
            sql += ", ";
            values += ", ";
        }
        sql += columns[i];
        values += '?';
        // Parameters are numbered by column, so three columns give "VALUES (?1, ?2, ?3)".
        values += std::to_string(i + 1);
    }
    sql += ") VALUES (" + values + ")";
    int rc = sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        db::sqlite::throwSqlite(db, rc, sql);
    }
}

Inserter::~Inserter() { sqlite3_finalize(stmt_); }

void Inserter::bind(int i, std::nullptr_t) { sqlite3_bind_null(stmt_, i); }
void Inserter::bind(int i, int v) { sqlite3_bind_int64(stmt_, i, v); }
void Inserter::bind(int i, long v) { sqlite3_bind_int64(stmt_, i, v); }
void Inserter::bind(int i, long long v) { sqlite3_bind_int64(stmt_, i, v); }
void Inserter::bind(int i, double v) { sqlite3_bind_double(stmt_, i, v); }
void Inserter::bind(int i, const char* v) {
    if (v)
        sqlite3_bind_text(stmt_, i, v, -1, SQLITE_TRANSIENT);
    else
        sqlite3_bind_null(stmt_, i);
}
void Inserter::bind(int i, const std::string& v) { bind(i, std::string_view(v)); }
void Inserter::bind(int i, std::string_view v) {
    // Oracle keeps no empty texts.
    if (v.empty())
        sqlite3_bind_null(stmt_, i);
    else
        sqlite3_bind_text64(stmt_, i, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}
void Inserter::bind(int i, const std::vector<std::uint8_t>& bytes) {
    sqlite3_bind_blob64(stmt_, i, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
}

void Inserter::step() {
    int rc = sqlite3_step(stmt_);
    // The reset comes before the check, so the statement is ready for the next row even when this
    // step failed and throws.
    sqlite3_reset(stmt_);
    if (rc != SQLITE_DONE) db::sqlite::throwSqlite(db_, rc, "INSERT INTO " + table_);
}

}  // namespace hostdb
