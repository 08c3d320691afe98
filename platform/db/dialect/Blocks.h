#pragma once

#include <string>
#include <vector>

#include "SqlTree.h"

namespace db::dialect {

// The statements of an anonymous block BEGIN ...; ...; END; in order, NULL; left out. PL/SQL
// beyond calls and DML (control flow, cursors, transaction control) is refused naming it.
std::vector<Nodes> blockStatements(const Nodes& nodes);

// A statement of a block that calls a procedure: NAME or NAME(args). Anything else is refused.
struct ProcedureCall {
    std::vector<std::string> name;  // the dotted name's parts (see chainParts)
    Node args;                      // the arguments' group, empty when called without
};
ProcedureCall procedureCall(const Nodes& piece);

}  // namespace db::dialect
