/*
 * Wraps one prepared SQLite statement, finalized by its destructor, and turns SQLite return codes
 * into database Errors that carry the statement to show. execSimple prepares a statement and steps
 * it to the end, discarding its rows.
 */
#include "Statement.h"

#include <sqlite3.h>

#include "../Error.h"

namespace db::sqlite {

void throwSqlite(sqlite3* db, int rc, std::string_view shownStatement) {
    // With a connection, the text and the extended code come from its last error; without one,
    // only the return code is available.
    std::string native = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    int code = db ? sqlite3_extended_errcode(db) : rc;
    std::string message = native;
    // SQLite's limits on nesting, in words a user can act on.
    if (native == "parser stack overflow" || native.rfind("Expression tree is too large", 0) == 0)
        message = "The statement nests too deeply for the embedded database (" + native +
                  "): write it with fewer nested parentheses, function calls or operators";
    if (!shownStatement.empty()) message += "\nStatement:\n" + std::string(shownStatement);
    throw Error(ErrorKind::Database, message, code, native);
}

RawStatement::RawStatement(sqlite3* db, std::string_view sql, std::string_view shownStatement)
    : db_(db), shown_(shownStatement.empty() ? std::string(sql) : std::string(shownStatement)) {
    int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        // A failed prepare may still leave a statement object, which is finalized before the error
        // is raised.
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throwSqlite(db, rc, shown_);
    }
}

RawStatement::~RawStatement() { sqlite3_finalize(stmt_); }

bool RawStatement::step() {
    // A statement of only blanks or comments prepares to null and is treated as already done.
    if (!stmt_) return false;
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // throwSqlite never returns, so this path needs no return value.
    throwSqlite(db_, rc, shown_);
}

void execSimple(sqlite3* db, std::string_view sql) {
    RawStatement st(db, sql);
    while (st.step()) {
    }
}

}  // namespace db::sqlite
