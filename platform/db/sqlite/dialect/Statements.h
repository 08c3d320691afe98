#pragma once

#include <string>
#include <string_view>

#include "../OracleDialect.h"

namespace db::sqlite::dialect {

// One Oracle text (a query, DML, an anonymous block, SET ROLE, simple DDL) as SQLite statements.
Translation translate(std::string_view oracleSql, const ConnectionContext& context);

// The text with every password after IDENTIFIED BY replaced by "***".
std::string redact(std::string_view oracleSql);

}  // namespace db::sqlite::dialect
