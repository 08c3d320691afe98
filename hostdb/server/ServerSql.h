#pragma once

#include <vector>

namespace hostdb::server {

// One script of hostdb/server/sql, embedded at build time.
struct ServerScript {
    const char* name;  // file name, e.g. "20_routines_stock.sql"; the number gives the order
    const char* sql;
};

// In file-name order: 10 the dialect's helpers, 20 the routines, 30 the triggers.
const std::vector<ServerScript>& serverScripts();

}  // namespace hostdb::server
