#pragma once

// The schema version of the ERP database on a server, and bringing one made by an older build to
// the current build (hostdb/build/Upgrade.h for the embedded database).

#include <string>

struct pg_conn;

namespace hostdb::server {

// Kept as the comment of the schema norva ("norva schema version N"); none is version 1.
int serverSchemaVersion(pg_conn* c);
void writeServerSchemaVersion(pg_conn* c);
// Raises std::runtime_error naming `norvadb upgrade --server` when the version is not this build's,
// and naming `norvadb create --server` when the database holds no ERP schemas.
void requireCurrentServerSchema(const std::string& conninfo);

// In one transaction: the views, the indexes, the stored routines, the dialect's helpers and the
// integrity triggers made again as this build makes them, the rights granted on the views given
// again, and the version recorded. Tables and rows stay as they are. Returns the version before.
int upgradeServerDatabase(const std::string& conninfo);

}  // namespace hostdb::server
