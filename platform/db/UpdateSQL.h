#pragma once

#include <functional>

#include "Api.h"
#include "Dataset.h"
#include "StatementLines.h"

namespace db {

class Database;

// Writes a dataset's cached changes: one statement per kind of change. Parameters take the
// record's current values by field name; OLD_NAME takes the value as read.
class DB_API UpdateSQL {
  public:
    StatementLines insertSQL, modifySQL, deleteSQL;

    StatementLines& sql(UpdateKind kind);
    // Runs the statement for one record. A statement that writes must change exactly one row,
    // otherwise "Update failed" is raised (the record was changed or removed meanwhile).
    void apply(UpdateKind kind, Database& database, const RowValues& values);

    // Called in place of that "Update failed" when the statement changed no row, still inside
    // the statement's transaction; it raises what the record set's users should read (another
    // user changed or deleted the row). A hook that returns leaves "Update failed" raised.
    std::function<void(UpdateKind kind, const RowValues& values)> onNoRow;
};

}  // namespace db
