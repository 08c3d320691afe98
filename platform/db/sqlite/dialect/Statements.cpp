/*
 * Turns one Oracle statement text into SQLite statement texts, collected in a Translation.
 * translate parses the text into nodes and dispatches on the first one. BEGIN blocks go to
 * translateBlock with callbacks for DML and procedure calls, SET goes to translateSetRole, and DML
 * passes through translateDml's rewrite passes. CREATE and DROP go to translateDdl, and anything
 * else throws through unsupported. A single Oracle statement can yield two SQLite statements (DROP
 * VIEW IF EXISTS before CREATE VIEW), and CREATE SEQUENCE becomes a SELECT of the
 * ORA_CREATE_SEQUENCE function.
 */
#include "Statements.h"

#include <optional>

#include "../../Text.h"
#include "../../dialect/Blocks.h"
#include "../../dialect/SetRole.h"
#include "../../dialect/SqlTree.h"
#include "../ConnectionContext.h"
#include "DateColumns.h"
#include "Expressions.h"

namespace db::sqlite::dialect {
namespace {

// SQLite wants FROM after DELETE and AS before the alias of DELETE and UPDATE.
void qualifyTarget(Nodes& nodes) {
    // For example, "DELETE emp e WHERE ..." becomes "DELETE FROM emp AS e WHERE ...". The index i
    // starts after the keyword and skips a FROM that is already present.
    size_t i = 1;
    if (nodes.front().isWord("DELETE")) {
        if (i < nodes.size() && nodes[i].isWord("FROM"))
            ++i;
        else
            nodes.insert(nodes.begin() + 1, Node::word("FROM")), ++i;
    }
    size_t end = chainEnd(nodes, i);
    if (end == i) unsupported(nodes.front().upper() + " without a table name");
    // A quoted name or an ordinary word right after the table name is taken as an alias. WHERE,
    // SET and clause keywords end the target instead.
    if (end < nodes.size() && (nodes[end].kind == NodeKind::QuotedName ||
                               (nodes[end].kind == NodeKind::Word && !nodes[end].isWord("WHERE") &&
                                !nodes[end].isWord("SET") && !isClauseKeyword(nodes[end]))))
        nodes.insert(nodes.begin() + static_cast<long>(end), Node::word("AS"));
}

std::string translateDml(Nodes nodes, const ConnectionContext& context) {
    // The node list is taken by value, so these rewrites never touch the caller's nodes. The
    // passes run in this order on the same list before emit prints it.
    if (nodes.front().isWord("DELETE") || nodes.front().isWord("UPDATE")) qualifyTarget(nodes);
    markDateColumns(nodes, context);
    rewriteLevel(nodes, context);
    rejectOuterMarks(nodes);
    numberSequenceReads(nodes);
    return emit(nodes);
}

std::string translateCall(const Nodes& piece, const ConnectionContext& context) {
    auto [parts, args] = procedureCall(piece);
    std::string fn = routineCall(parts, context);
    // A routine that routineCall cannot map gives an empty name and is refused. A mapped call is
    // emitted as "SELECT fn(args)".
    if (fn.empty())
        unsupported("procedure " + joinParts(parts, parts.size()) +
                    " (not defined in the embedded database)");
    rewriteLevel(args.kids, context);
    rejectOuterMarks(args.kids);
    return emit({Node::word("SELECT"), Node::word(fn), args});
}

// Reads an optional '-' and an integer literal, and leaves i past them. For example, "- 5" gives
// -5. Any other token is refused.
std::int64_t wholeNumber(const Nodes& nodes, size_t& i, const std::string& what) {
    bool negative = false;
    if (i < nodes.size() && nodes[i].isSymbol("-")) negative = true, ++i;
    std::int64_t v = 0;
    if (i >= nodes.size() || nodes[i].kind != NodeKind::Number || !tryParseInteger(nodes[i].text, v))
        unsupported("CREATE SEQUENCE with a " + what + " that is not a whole number");
    ++i;
    return negative ? -v : v;
}

// CREATE SEQUENCE s [START WITH n] [INCREMENT BY n]: kept by the sequence store of the database.
std::string translateCreateSequence(const Nodes& nodes) {
    // Index 2 skips the words CREATE SEQUENCE.
    size_t i = 2;
    size_t end = chainEnd(nodes, i);
    if (end == i) unsupported("CREATE SEQUENCE without a name");
    std::string name = joinParts(chainParts(nodes, i, end), 99);
    std::int64_t start = 1, increment = 1;
    for (i = end; i < nodes.size();) {
        const Node& n = nodes[i];
        if (n.isWord("START") && i + 1 < nodes.size() && nodes[i + 1].isWord("WITH")) {
            i += 2;
            start = wholeNumber(nodes, i, "start");
        } else if (n.isWord("INCREMENT") && i + 1 < nodes.size() && nodes[i + 1].isWord("BY")) {
            i += 2;
            increment = wholeNumber(nodes, i, "increment");
        } else if (n.isWord("NOCACHE") || n.isWord("NOCYCLE") || n.isWord("NOORDER") || n.isWord("ORDER") ||
                   n.isWord("NOMAXVALUE") || n.isWord("NOMINVALUE")) {
            ++i;
        } else if (n.isWord("CACHE")) {
            // CACHE is skipped together with the token after it, without checking that token.
            i += 2;
        } else {
            unsupported("CREATE SEQUENCE option " + n.text);
        }
    }
    if (increment == 0) unsupported("CREATE SEQUENCE with INCREMENT BY 0");
    // The name goes in as a string literal built by Node::string. For example, START WITH 10
    // INCREMENT BY -1 yields the arguments 10 and -1.
    return "SELECT ORA_CREATE_SEQUENCE(" + Node::string(name).text + ", " + std::to_string(start) + ", " +
           std::to_string(increment) + ")";
}

void translateDdl(Nodes nodes, const ConnectionContext& context, Translation& t) {
    bool create = nodes.front().isWord("CREATE");
    if (nodes.size() < 2) unsupported(nodes.front().upper() + " without an object");
    if (create && nodes[1].isWord("SEQUENCE")) {
        t.statements.push_back(translateCreateSequence(nodes));
        return;
    }
    // CREATE OR REPLACE VIEW v becomes two statements: DROP VIEW IF EXISTS v, then CREATE VIEW v
    // once OR and REPLACE are erased.
    if (create && nodes.size() > 3 && nodes[1].isWord("OR") && nodes[2].isWord("REPLACE") &&
        nodes[3].isWord("VIEW")) {
        size_t end = chainEnd(nodes, 4);
        if (end == 4) unsupported("CREATE OR REPLACE VIEW without a name");
        t.statements.push_back("DROP VIEW IF EXISTS " +
                               emit(Nodes(nodes.begin() + 4, nodes.begin() + static_cast<long>(end))));
        nodes.erase(nodes.begin() + 1, nodes.begin() + 3);
    }
    // In CREATE UNIQUE INDEX, the object kind is the third node.
    size_t kind = nodes[1].isWord("UNIQUE") ? 2 : 1;
    const Node& object = nodes[kind];
    // Only tables, views and indexes pass, for DROP as well as for CREATE.
    if (!(object.isWord("TABLE") || object.isWord("VIEW") || object.isWord("INDEX")))
        unsupported(nodes.front().upper() + " " + object.upper());
    rewriteLevel(nodes, context, true);
    rejectOuterMarks(nodes);
    t.statements.push_back(emit(nodes));
}

}  // namespace

Translation translate(std::string_view oracleSql, const ConnectionContext& context) {
    Nodes nodes = parseNodes(oracleSql);
    Translation t;
    if (nodes.empty() || (nodes.size() == 1 && nodes.front().isSymbol(";")))
        unsupported("an empty statement (nothing but blanks, comments or ';')");
    // A block is handed over before the trailing ';' is removed, so it keeps its final terminator.
    if (nodes.front().isWord("BEGIN")) {
        db::dialect::translateBlock(
            nodes, [&](const Nodes& piece) { return translateDml(piece, context); },
            [&](const Nodes& piece) { return translateCall(piece, context); }, t);
        return t;
    }
    // One statement may end with ';' as SQL*Plus writes it.
    if (nodes.back().isSymbol(";")) nodes.pop_back();
    // The list cannot be empty here, because a lone ';' was refused above.
    const Node& first = nodes.front();
    if (first.isWord("SET")) {
        db::dialect::translateSetRole(oracleSql, nodes, "ORA_SET_ROLE", t);
    } else if (isDmlStart(first)) {
        t.statements.push_back(translateDml(std::move(nodes), context));
    } else if (first.isWord("CREATE") || first.isWord("DROP")) {
        translateDdl(std::move(nodes), context, t);
    } else {
        unsupported("statement " + (first.kind == NodeKind::Word ? first.upper() : first.text));
    }
    return t;
}

}  // namespace db::sqlite::dialect
