#pragma once

// Helpers shared by the stored routines: reading SQL arguments the way Oracle converts them,
// running the routines' own statements on the session's connection, and reporting failures as
// Oracle errors of the calling statement.

#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/Variant.h"

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

namespace hostdb::routines {

// A failure of a routine; its text becomes the calling statement's error ("ORA-nnnnn: ...").
class RoutineError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

bool isNull(sqlite3_value* value);
// A number argument; text is converted as Oracle converts it (ORA-01722 when it is no number).
std::optional<double> numberArg(sqlite3_value* value);
// A date argument: days since 1899-12-30, or text "dd/mm/yyyy[ hh:nn:ss]" (ORA-01858 otherwise).
std::optional<double> dateArg(sqlite3_value* value);
std::optional<std::string> textArg(sqlite3_value* value);

void setResult(sqlite3_context* fn, const db::Variant& value);

void reportError(sqlite3_context* fn, const char* message);

// Runs the routine body; an exception becomes the error of the calling statement.
template <class Body>
void guarded(sqlite3_context* fn, Body&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        reportError(fn, e.what());
    }
}

// The first column of the first row of `sql` (parameters ?1, ?2, ... from `args`); null
// without a row.
db::Variant queryValue(sqlite3* db, const char* sql, std::initializer_list<db::Variant> args = {});
// The first column of every row of `sql`.
std::vector<db::Variant> queryColumn(sqlite3* db, const char* sql,
                                     std::initializer_list<db::Variant> args = {});
// Runs a statement that returns no rows; the number of rows it changed.
int execute(sqlite3* db, const char* sql, std::initializer_list<db::Variant> args = {});

}  // namespace hostdb::routines
