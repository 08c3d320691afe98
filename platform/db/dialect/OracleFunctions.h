#pragma once

#include <string>

#include "SqlTree.h"

namespace db::dialect {

// True when `upperName` is an Oracle function that both databases run with Oracle's meaning.
bool isOracleFunction(const std::string& upperName);

// The word at `i` is followed by a group: unless it is a keyword or a table's name (INSERT INTO t
// (a, b)), it calls a function, and a function Oracle does not have is refused, so that nothing of
// the database's own (pg_sleep, sqlite_version) runs under an Oracle statement.
void checkFunctionCall(const Nodes& level, size_t i);

}  // namespace db::dialect
