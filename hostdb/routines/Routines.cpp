#include "platform/db/sqlite/ConnectionContext.h"

namespace hostdb {

void registerRoutines(db::sqlite::ConnectionContext&) {}

}  // namespace hostdb
