#pragma once

#include "../../dialect/Calls.h"
#include "../../dialect/SqlTree.h"

namespace db::sqlite {
struct ConnectionContext;
}

namespace db::sqlite::dialect {

// The statement tree and rewrites shared with the other backends.
using namespace db::dialect;

// Translates one statement's nodes, every nesting level from the inside out: outer joins,
// then names (sequences, SYSDATE, USER, routines, Oracle functions), then the operators whose
// meaning differs (|| with NULL, / on whole numbers). `schemaDdl`: the schema scripts' own DDL,
// whose types and constraints (NUMBER(10), CHECK (...)) are not calls of functions.
void rewriteLevel(Nodes& level, const ConnectionContext& context, bool schemaDdl = false);

// Oracle hands each row one NEXTVAL of a sequence, however often the row reads it. Where a
// translated statement reads one sequence more than once, each read gets the statement's key and
// its own number, so that ORA_NEXTVAL gives the reads of one row the same value.
void numberSequenceReads(Nodes& nodes);

// The SQLite call of a database routine given its dotted name, or "" when there is none.
std::string routineCall(const std::vector<std::string>& parts, const ConnectionContext& context);

}  // namespace db::sqlite::dialect
