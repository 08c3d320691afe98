#pragma once

#include <set>
#include <string>

#include "../Api.h"
#include "RawConnection.h"

namespace db::postgres {

// The routines the database defines, by their upper-case dotted Oracle names: a function
// schema.package__name is the package routine SCHEMA.PACKAGE.NAME, any other schema.name is
// SCHEMA.NAME. The server's own functions and those of extensions are left out.
DB_API std::set<std::string> serverRoutines(pg_conn* conn);

}  // namespace db::postgres
