#pragma once

#include <map>
#include <string>

#include "SqlTree.h"

namespace db::dialect {

// True when `upperName` is an Oracle function that both databases run with Oracle's meaning.
bool isOracleFunction(const std::string& upperName);

// The word at `i` is followed by a group: unless it is a keyword or a table's name (INSERT INTO t
// (a, b)), it calls a function, and a function Oracle does not have is refused, so that nothing of
// the database's own (pg_sleep, sqlite_version) runs under an Oracle statement.
void checkFunctionCall(const Nodes& level, size_t i);

// How one driver spells Oracle's functions: DECODE and NVL as it rewrites them, and the functions
// it runs under a name of its own.
struct FunctionSpelling {
    Nodes (*decode)(Node&& args);
    Nodes (*nvl)(Node&& args);
    const std::map<std::string, std::string>& renamed;
    bool checkNames = true;  // false for the schema scripts' DDL (types, CHECK): no calls there
};

// The word at `i` followed by its group, as a function call: DECODE, NVL and NVL2 are rewritten
// whole into `out` (Whole, `i` moved onto the group); MAX and MIN of several arguments are
// refused; a function Oracle does not have is refused; one the driver renames gets its name in
// `out` (Renamed, the group follows as written); any other is left to the caller (None).
enum class CallRewrite { Whole, Renamed, None };
CallRewrite rewriteFunctionCall(Nodes& level, size_t& i, const FunctionSpelling& spelling, Nodes& out);

}  // namespace db::dialect
