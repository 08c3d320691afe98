#pragma once

#include <functional>
#include <string>
#include <vector>

#include "SqlTree.h"
#include "Translation.h"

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

// A statement that starts DML: SELECT, WITH, INSERT, UPDATE, DELETE.
bool isDmlStart(const Node& n);

// BEGIN call; DML; ... END; : each statement of the block in order, DML as `dml` translates it and
// procedure calls as `call` does. A block of nothing but NULL; runs nothing, as in Oracle.
using PieceTranslation = std::function<std::string(const Nodes& piece)>;
void translateBlock(const Nodes& nodes, const PieceTranslation& dml, const PieceTranslation& call,
                    Translation& t);

}  // namespace db::dialect
