#include "hostdb/routines/Routines.h"

#include "platform/db/sqlite/ConnectionContext.h"

namespace hostdb {

// Runs on every connection the engine opens, whatever its folder holds: registering a function
// touches no table, so a folder without the ERP's schemas only fails when a routine is called.
void registerRoutines(db::sqlite::ConnectionContext& context) {
    routines::registerSessionRoutines(context);
    routines::registerRoleAndClock(context);
    routines::registerErrorMessage(context);
    routines::registerAccountingRoutines(context);
    routines::registerStockRoutines(context);
}

}  // namespace hostdb
