/*
 * Runs one of three line-held statements for a cached change, binds its parameters from the
 * record's values, and turns a wrong row count into an error.
 */
#include "UpdateSQL.h"

#include "Database.h"
#include "Error.h"
#include "Statement.h"

namespace db {

StatementLines& UpdateSQL::sql(UpdateKind kind) {
    switch (kind) {
        // Modify selects modifySQL, and so does any value not listed.
        case UpdateKind::Insert: return insertSQL;
        case UpdateKind::Delete: return deleteSQL;
        case UpdateKind::Modify: break;
    }
    return modifySQL;
}

void UpdateSQL::apply(UpdateKind kind, Database& database, const RowValues& values) {
    std::string text = sql(kind).text();
    if (sql(kind).count() == 0)
        throw Error(ErrorKind::Usage, "The update object has no statement for this change");
    Connection& c = database.connection();
    // Pending reads are finished before the statement is prepared on the shared connection.
    c.finishPendingReads();
    const ParamLookup lookup = [&](const std::string& name) { return values.lookup(name); };
    std::unique_ptr<Statement> run = c.prepare(text, lookup);
    const int changed = run->runToEnd();
    // A statement that did not write passes whatever its count, and so does exactly one changed
    // row; two or more changed rows skip the hook and raise at once.
    if (!run->wrote() || changed == 1) return;
    // The shown text is copied before the statement is released, because the message needs it.
    const std::string shown = run->shownStatement();
    // The hook reads the database again: this statement is done with the connection.
    run.reset();
    if (changed == 0 && onNoRow) onNoRow(kind, values);
    throw Error(ErrorKind::Database, "Update failed\nStatement:\n" + shown, 0, "Update failed");
}

}  // namespace db
