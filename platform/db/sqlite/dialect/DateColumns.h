#pragma once

#include "../../dialect/SqlTree.h"

namespace db::sqlite {
struct ConnectionContext;
}

namespace db::sqlite::dialect {

// The statement tree and rewrites shared with the other backends.
using namespace db::dialect;

// Marks the names of columns declared DATE, so that arithmetic on them gives a date as Oracle's
// does. A name resolves through the FROM clause (or UPDATE target) of its query block and of the
// blocks around it, by alias, table or schema.table; a name that matches no table, or a column of
// several, stays unmarked. Without a database on the context nothing is marked.
void markDateColumns(Nodes& nodes, const ConnectionContext& context);

}  // namespace db::sqlite::dialect
