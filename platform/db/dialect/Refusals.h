#pragma once

#include "SqlTree.h"

namespace db::dialect {

// What neither database runs with Oracle's meaning, refused with an Unsupported error naming it.

// A symbol: ':=' outside PL/SQL, a database link '@', the '%' operator, a second statement.
void refuseSymbol(const Node& symbol);
// The word at `i`: ROWNUM, CONNECT BY, SYSTIMESTAMP, CURRENT_DATE (the session's zone, not the
// server's clock), PIVOT, MERGE, INTERVAL, ..., a DATE or TIMESTAMP literal, START WITH.
void refuseWord(const Nodes& level, size_t i);

}  // namespace db::dialect
