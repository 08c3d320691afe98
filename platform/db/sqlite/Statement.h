#pragma once

#include <string>
#include <string_view>

#include "../Api.h"

struct sqlite3;
struct sqlite3_stmt;

namespace db::sqlite {

// One prepared statement, finalized on every path.
class DB_API RawStatement {
  public:
    // Prepares `sql`; a rejection raises a database error with SQLite's text and `shownStatement`
    // (the caller's statement as it may be shown; the SQLite text when empty).
    RawStatement(sqlite3* db, std::string_view sql, std::string_view shownStatement = {});
    ~RawStatement();
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;

    sqlite3_stmt* get() const { return stmt_; }
    bool empty() const { return stmt_ == nullptr; }  // only blanks or comments
    // Steps once; true when a row is ready, false when done; errors raise.
    bool step();

  private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    std::string shown_;
};

// Runs a statement that returns nothing of interest.
DB_API void execSimple(sqlite3* db, std::string_view sql);

// Raises the database error for return code `rc`: message is SQLite's text, then the statement.
[[noreturn]] DB_API void throwSqlite(sqlite3* db, int rc, std::string_view shownStatement);

}  // namespace db::sqlite
