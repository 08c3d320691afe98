#include "UpdateSQL.h"

#include "Database.h"
#include "Error.h"
#include "sqlite/Executor.h"

namespace db {

StatementLines& UpdateSQL::sql(UpdateKind kind) {
    switch (kind) {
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
    sqlite::Connection& c = database.connection();
    c.finishPendingReads();
    sqlite::Execution run(c, text, [&](const std::string& name) { return values.lookup(name); });
    int changed = run.runToEnd();
    if (run.wrote() && changed != 1)
        throw Error(ErrorKind::Database, "Update failed\nStatement:\n" + run.shownStatement(), 0,
                    "Update failed");
}

}  // namespace db
