/*
 * Turns one Oracle text into PostgreSQL statements. translate parses the text into nodes and picks
 * a path from the first word. A BEGIN block goes to translateBlock, which calls back into
 * translateDml and translateCall for its pieces. SET goes to the role translation, DML to
 * translateDml, and CREATE or DROP to translateDdl. Outside DDL the NameScope carries no owner
 * schema, so names resolve only as they are written.
 */
#include "Statements.h"

#include "../../Text.h"
#include "../../dialect/Blocks.h"
#include "../../dialect/SetRole.h"
#include "Ddl.h"
#include "Expressions.h"

namespace db::postgres::dialect {
namespace {

std::string translateDml(Nodes nodes, const NameScope& scope) {
    // Oracle's FROM after DELETE is optional; the server's is not.
    if (nodes.front().isWord("DELETE") && (nodes.size() < 2 || !nodes[1].isWord("FROM")))
        nodes.insert(nodes.begin() + 1, Node::word("FROM"));
    // Every nesting level is translated from the inside out. The DELETE FROM inserted above is
    // already in place when this runs.
    rewriteLevel(nodes, scope);
    rejectOuterMarks(nodes);
    return emit(nodes);
}

// A procedure called in a block: a function returning void on the server, run by a SELECT.
std::string translateCall(const Nodes& piece, const NameScope& scope) {
    auto [parts, args] = procedureCall(piece);
    // An empty result means the catalogue has no routine of that name, not even in an owner
    // schema, because this scope has none.
    std::string fn = routineCall(parts, scope);
    if (fn.empty())
        unsupported("procedure " + joinParts(parts, parts.size()) + " (not defined on the server)");
    rewriteLevel(args.kids, scope);
    rejectOuterMarks(args.kids);
    // args is the parenthesised group, so the output reads SELECT fn(a, b).
    return emit({Node::word("SELECT"), Node::word(fn), args});
}

}  // namespace

Translation translate(std::string_view oracleSql, const ServerCatalogue& catalogue) {
    Nodes nodes = parseNodes(oracleSql);
    Translation t;
    // A text that is only ';' counts as empty, just like blank or comment-only input.
    if (nodes.empty() || (nodes.size() == 1 && nodes.front().isSymbol(";")))
        unsupported("an empty statement (nothing but blanks, comments or ';')");
    NameScope scope{catalogue, {}};
    if (nodes.front().isWord("BEGIN")) {
        db::dialect::translateBlock(
            nodes, [&](const Nodes& piece) { return translateDml(piece, scope); },
            [&](const Nodes& piece) { return translateCall(piece, scope); }, t);
        return t;
    }
    // The trailing ';' is dropped only here. Blocks are handed over above with theirs still in
    // place.
    if (nodes.back().isSymbol(";")) nodes.pop_back();
    const Node& first = nodes.front();
    if (first.isWord("SET")) {
        db::dialect::translateSetRole(oracleSql, nodes, "norva.ora_set_role", t);
    } else if (isDmlStart(first)) {
        t.statements.push_back(translateDml(std::move(nodes), scope));
    } else if (first.isWord("CREATE") || first.isWord("DROP")) {
        // DDL takes the catalogue rather than this scope, because it works out its own owner
        // schema.
        t.statements.push_back(translateDdl(std::move(nodes), catalogue));
    } else {
        unsupported("statement " + (first.kind == NodeKind::Word ? first.upper() : first.text));
    }
    return t;
}

}  // namespace db::postgres::dialect
