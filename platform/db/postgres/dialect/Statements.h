#pragma once

#include <string_view>

#include "../../dialect/Translation.h"
#include "../ServerCatalogue.h"

namespace db::postgres::dialect {

// One Oracle text (a query, DML, an anonymous block, SET ROLE, the DDL of the schema scripts) as
// PostgreSQL statements.
Translation translate(std::string_view oracleSql, const ServerCatalogue& catalogue);

}  // namespace db::postgres::dialect
