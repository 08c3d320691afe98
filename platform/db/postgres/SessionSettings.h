#pragma once

#include <string>

#include "../Api.h"
#include "../ParamList.h"

struct pg_conn;

namespace db::postgres {

struct ConnectionOptions;

// What a new server session gets before anything else runs: the installation's waits and a name an
// administrator tells sessions apart by (pg_stat_activity.application_name), unless the
// connection string names one itself.
void applySessionSettings(pg_conn* conn, const ConnectionOptions& options);

// "program@workstation", as the server keeps it: printable ASCII, at most 63 bytes.
DB_API std::string applicationName();

// LOCK TIMEOUT and STATEMENT TIMEOUT of a parameter list (whole seconds, 0 for no limit) into the
// options; a missing or empty one keeps the default. Any other value is refused with a sentence
// naming the setting.
DB_API void readTimeouts(const ParamList& params, ConnectionOptions& options);

}  // namespace db::postgres

namespace db::postgres {

// The connection string with the installation's login added (USER NAME lower-case, as the
// server's roles are named, and PASSWORD); either left out when empty. A string that names a
// user or password of its own while the installation gives one too is refused, since one of them
// would be silently ignored.
DB_API std::string withLogin(const std::string& conninfo, const std::string& user,
                             const std::string& password);

}  // namespace db::postgres
