/*
 * Checks single nodes against fixed lists of what the translation refuses and raises unsupported
 * naming the match; a node matching nothing returns with no effect.
 */
#include "Refusals.h"

namespace db::dialect {

void refuseSymbol(const Node& n) {
    if (n.text == ":=") unsupported("assignment ':=' outside PL/SQL");
    if (n.text == "@") unsupported("database link '@'");
    if (n.text == "%") unsupported("'%' operator");
    if (n.text == ";") unsupported("several statements in one text");
}

void refuseWord(const Nodes& level, size_t i) {
    static const char* const kUnsupportedWords[] = {
        "ROWNUM",       "CONNECT",        "PRIOR", "SYSTIMESTAMP", "CURRENT_DATE", "CURRENT_TIMESTAMP",
        "CURRENT_TIME", "LOCALTIMESTAMP", "PIVOT", "UNPIVOT",      "RETURNING",    "MERGE",
        "LEVEL",        "INTERVAL"};
    const Node& n = level[i];
    for (const char* w : kUnsupportedWords)
        if (n.isWord(w)) unsupported(n.upper());
    // DATE and TIMESTAMP are refused only before a string, as in DATE '…'; used as a type or a
    // name, they pass.
    bool nextIsString = i + 1 < level.size() && level[i + 1].kind == NodeKind::String;
    if ((n.isWord("DATE") || n.isWord("TIMESTAMP")) && nextIsString) unsupported(n.upper() + " literal");
    // START alone passes; only START followed by WITH is refused.
    if (n.isWord("START") && i + 1 < level.size() && level[i + 1].isWord("WITH")) unsupported("START WITH");
}

}  // namespace db::dialect
