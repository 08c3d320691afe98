#pragma once

#include <vector>

#include "SqlTree.h"

namespace db::dialect {

// The statements of an anonymous block BEGIN ...; ...; END; in order, NULL; left out. PL/SQL
// beyond calls and DML (control flow, cursors, transaction control) is refused naming it.
std::vector<Nodes> blockStatements(const Nodes& nodes);

}  // namespace db::dialect
