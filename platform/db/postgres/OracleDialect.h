#pragma once

#include <string_view>

#include "../Api.h"
#include "../dialect/Translation.h"
#include "ServerCatalogue.h"

namespace db::postgres {

// Translates one statement of the ERP's Oracle dialect (queries, DML, anonymous blocks of calls,
// SET ROLE and the DDL of the schema scripts) into PostgreSQL 15. A construct outside the dialect
// raises an Unsupported error naming it; nothing is ever run with another meaning.
DB_API Translation translateOracle(std::string_view oracleSql, const ServerCatalogue& catalogue);

}  // namespace db::postgres
