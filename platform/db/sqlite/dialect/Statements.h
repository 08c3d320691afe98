#pragma once

#include <string>
#include <string_view>

#include "../OracleDialect.h"

namespace db::sqlite::dialect {

// One Oracle text (a query, DML, an anonymous block, SET ROLE, simple DDL) as SQLite statements.
Translation translate(std::string_view oracleSql, const ConnectionContext& context);

}  // namespace db::sqlite::dialect
