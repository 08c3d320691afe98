/*
 * Breaks an anonymous block into its statements and translates each one, refusing PL/SQL beyond
 * procedure calls and DML. blockStatements yields the pieces, procedureCall checks that a piece
 * has the shape of a call, and translateBlock hands each piece in order to the caller's DML or
 * call translation.
 */
#include "Blocks.h"

namespace db::dialect {

std::vector<Nodes> blockStatements(const Nodes& nodes) {
    size_t n = nodes.size();
    // The trailing semicolon is optional, but the node just before it must be END; the first node
    // and END are left out of the pieces.
    if (n && nodes[n - 1].isSymbol(";")) --n;
    if (n < 2 || !nodes[n - 1].isWord("END")) unsupported("a block that does not end with END;");
    static const char* const kPlsql[] = {"BEGIN",     "DECLARE", "IF",     "LOOP",     "FOR",       "WHILE",
                                         "EXCEPTION", "RAISE",   "COMMIT", "ROLLBACK", "SAVEPOINT", "RETURN",
                                         "EXECUTE",   "SELECT",  "GOTO",   "EXIT",     "CASE",      "OPEN",
                                         "FETCH",     "CLOSE",   "WITH"};
    std::vector<Nodes> out;
    // For BEGIN p; NULL; END; the inner nodes are p ; NULL ; which split into p, NULL and an empty
    // piece, and only p is kept.
    for (Nodes& piece :
         splitAtSymbol(Nodes(nodes.begin() + 1, nodes.begin() + static_cast<long>(n) - 1), ";")) {
        if (piece.empty() || (piece.size() == 1 && piece.front().isWord("NULL"))) continue;
        const Node& first = piece.front();
        // SELECT and WITH are on this list, so a piece starting with either is refused here, and
        // translateBlock's dml receives only INSERT, UPDATE or DELETE pieces.
        for (const char* k : kPlsql)
            if (first.isWord(k)) unsupported("PL/SQL " + first.upper() + " inside a block");
        out.push_back(std::move(piece));
    }
    return out;
}

ProcedureCall procedureCall(const Nodes& piece) {
    size_t end = chainEnd(piece, 0);
    bool call = end < piece.size() && piece[end].isGroup();
    size_t stop = call ? end + 1 : end;
    // The chain must start at the first node and either cover the whole piece or be followed by
    // one group that ends it; otherwise the error shows the first 60 characters of the piece's
    // text.
    if (end == 0 || stop != piece.size())
        unsupported("PL/SQL statement inside a block: " + emit(piece).substr(0, 60));
    return {chainParts(piece, 0, end), call ? piece[end] : Node::group({})};
}

bool isDmlStart(const Node& n) {
    return n.isWord("SELECT") || n.isWord("WITH") || n.isWord("INSERT") || n.isWord("UPDATE") ||
           n.isWord("DELETE");
}

void translateBlock(const Nodes& nodes, const PieceTranslation& dml, const PieceTranslation& call,
                    Translation& t) {
    for (const Nodes& piece : blockStatements(nodes))
        t.statements.push_back(isDmlStart(piece.front()) ? dml(piece) : call(piece));
    // A block of only NULL; still yields one empty statement, so statements is never left empty.
    if (t.statements.empty()) t.statements.emplace_back();
}

}  // namespace db::dialect
