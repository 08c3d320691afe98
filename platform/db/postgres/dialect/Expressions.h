#pragma once

#include <string>
#include <vector>

#include "../../dialect/Calls.h"
#include "../../dialect/SqlTree.h"
#include "../ServerCatalogue.h"

namespace db::postgres::dialect {

using namespace db::dialect;

// What the names of a statement resolve against: the server's routines and, for the DDL of a
// schema script, the schema its unqualified names belong to (as Oracle resolves them in the
// object owner's schema).
struct NameScope {
    const ServerCatalogue& catalogue;
    std::string ownSchema;  // upper-case; empty outside DDL
};

// Translates one statement's nodes, every nesting level from the inside out: outer joins, then
// names (quoted names, sequences, SYSDATE, USER, DUAL, routines, Oracle functions), then ||.
void rewriteLevel(Nodes& level, const NameScope& scope);

// The server's call of a routine given its dotted Oracle name ("schema.package__name"), or ""
// when the catalogue holds none of that name.
std::string routineCall(const std::vector<std::string>& parts, const NameScope& scope);

// A name part as the server spells it: all-upper ASCII names lower-cased (the server folds
// unquoted names to lower case), any other kept as written, quoted where needed.
std::string serverName(const std::string& oracleName);

}  // namespace db::postgres::dialect
