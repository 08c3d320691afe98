/*
 * Decides how a driver spells each Oracle function call. rewriteFunctionCall rewrites DECODE and
 * NVL through the driver's FunctionSpelling and NVL2 through the shared nvl2Call. It then refuses
 * MAX and MIN with several arguments, and checks the name against a fixed Oracle list through
 * checkFunctionCall when checkNames is set. Last, it looks the name up in the driver's rename map;
 * a name the map lacks is left for the caller.
 */
#include "OracleFunctions.h"

#include <set>

#include "Calls.h"

namespace db::dialect {

bool isOracleFunction(const std::string& upperName) {
    // The set is built once, on first use. Lookups must be upper-case: checkFunctionCall passes
    // n.upper().
    static const std::set<std::string> names = {
        "ABS",   "ADD_MONTHS", "AVG",     "CEIL",      "COALESCE", "CONCAT",         "COUNT",    "DECODE",
        "FLOOR", "GREATEST",   "INITCAP", "INSTR",     "LAST_DAY", "LEAST",          "LENGTH",   "LOWER",
        "LPAD",  "LTRIM",      "MAX",     "MIN",       "MOD",      "MONTHS_BETWEEN", "NEXT_DAY", "NULLIF",
        "NVL",   "NVL2",       "REPLACE", "ROUND",     "RPAD",     "RTRIM",          "SIGN",     "SUBSTR",
        "SUM",   "TO_CHAR",    "TO_DATE", "TO_NUMBER", "TRIM",     "TRUNC",          "UPPER"};
    return names.count(upperName) > 0;
}

void checkFunctionCall(const Nodes& level, size_t i) {
    const Node& n = level[i];
    // Keywords and table names followed by a group, such as INSERT INTO t (a, b), are not calls.
    if (n.kind != NodeKind::Word || isClauseKeyword(n) || tableNameFollows(level, i)) return;
    // A type after AS (CAST) or a keyword this list does not hold as a clause word.
    if (i > 0 && level[i - 1].isWord("AS")) return;
    // WITH [RECURSIVE] name (columns) AS (query): a named query, not a call.
    if (i + 3 < level.size() && level[i + 2].isWord("AS") && level[i + 3].isGroup()) return;
    for (const char* w : {"CASE", "CHECK", "DEFAULT", "KEY", "RETURN", "ELSIF", "IF", "WHILE", "RECURSIVE"})
        if (n.isWord(w)) return;
    const std::string name = n.upper();
    if (!isOracleFunction(name)) unsupported("function " + name + " (not an Oracle function)");
}

CallRewrite rewriteFunctionCall(Nodes& level, size_t& i, const FunctionSpelling& spelling, Nodes& out) {
    const std::string up = level[i].upper();
    Node& args = level[i + 1];
    Nodes whole;
    // Only one of these three names can match; for any other name, `whole` stays empty and the
    // checks below run.
    if (up == "DECODE") whole = spelling.decode(std::move(args));
    if (up == "NVL") whole = spelling.nvl(std::move(args));
    if (up == "NVL2") whole = nvl2Call(std::move(args));
    if (!whole.empty()) {
        for (Node& x : whole) out.push_back(std::move(x));
        // Moving `i` onto the group makes the caller skip the arguments as part of the rewritten
        // call.
        ++i;
        return CallRewrite::Whole;
    }
    // argumentCount counts the group's arguments at its own level, so MAX(a, b) is refused but
    // MAX(f(a, b)) is not.
    if ((up == "MAX" || up == "MIN") && argumentCount(args) > 1) unsupported(up + " with several arguments");
    if (spelling.checkNames) checkFunctionCall(level, i);
    auto it = spelling.renamed.find(up);
    // None: no rename exists, and the caller keeps the word as written.
    if (it == spelling.renamed.end()) return CallRewrite::None;
    out.push_back(Node::word(it->second));
    return CallRewrite::Renamed;
}

}  // namespace db::dialect
