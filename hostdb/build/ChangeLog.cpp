// The embedded database's record of changed requisitions: an open list of another process reads
// the keys changed since it last looked (in the order of their last change) instead of the whole
// list. One row per requisition, so the log is no larger than the table.

#include <sqlite3.h>

#include "hostdb/build/Schema.h"
#include "platform/db/sqlite/Statement.h"

namespace hostdb {
namespace {

// The next sequence number of the log, taken inside the writing transaction, which holds the
// database's write lock: two writers cannot take the same one.
constexpr const char* kNext = "(SELECT COALESCE(MAX(SEQ), 0) + 1 FROM SOLICITACAO_COMPRA_ALTERADA)";

}  // namespace

void createChangeLog(sqlite3* db) {
    using db::sqlite::execSimple;
    execSimple(db,
               "CREATE TABLE IF NOT EXISTS NORVA_MAT.SOLICITACAO_COMPRA_ALTERADA ("
               "ID_SOLICITACAO_COMPRA INTEGER PRIMARY KEY, SEQ INTEGER NOT NULL)");
    execSimple(db,
               "CREATE INDEX IF NOT EXISTS NORVA_MAT.IX_SOLICITACAO_COMPRA_ALTERADA "
               "ON SOLICITACAO_COMPRA_ALTERADA (SEQ)");
    const std::string note =
        "INSERT OR REPLACE INTO SOLICITACAO_COMPRA_ALTERADA (ID_SOLICITACAO_COMPRA, SEQ) ";
    execSimple(db,
               "CREATE TRIGGER IF NOT EXISTS NORVA_MAT.TA_SOLICITACAO_COMPRA_INS AFTER INSERT ON "
               "SOLICITACAO_COMPRA BEGIN " +
                   note + "VALUES (NEW.ID_SOLICITACAO_COMPRA, " + kNext + "); END");
    execSimple(db,
               "CREATE TRIGGER IF NOT EXISTS NORVA_MAT.TA_SOLICITACAO_COMPRA_UPD AFTER UPDATE ON "
               "SOLICITACAO_COMPRA BEGIN " +
                   note + "SELECT OLD.ID_SOLICITACAO_COMPRA, " + kNext +
                   " WHERE OLD.ID_SOLICITACAO_COMPRA <> NEW.ID_SOLICITACAO_COMPRA; " + note +
                   "VALUES (NEW.ID_SOLICITACAO_COMPRA, " + kNext + "); END");
    execSimple(db,
               "CREATE TRIGGER IF NOT EXISTS NORVA_MAT.TA_SOLICITACAO_COMPRA_DEL AFTER DELETE ON "
               "SOLICITACAO_COMPRA BEGIN " +
                   note + "VALUES (OLD.ID_SOLICITACAO_COMPRA, " + kNext + "); END");
}

}  // namespace hostdb
