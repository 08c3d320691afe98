#include "hostdb/routines/Routines.h"

#include "platform/db/sqlite/ConnectionContext.h"
#include "platform/db/sqlite/RoutineRegistry.h"

namespace hostdb {

namespace {

// Loading the library installs the routines, as an Oracle server has its packages; unloading it
// takes them back, so that no connection calls into a library that is gone.
struct Installer {
    Installer() { db::sqlite::installRoutines(&registerRoutines); }
    ~Installer() { db::sqlite::uninstallRoutines(&registerRoutines); }
    Installer(const Installer&) = delete;
    Installer& operator=(const Installer&) = delete;
} const installer;

}  // namespace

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
