/*
 * Rewrites Oracle-only calls and checks node levels for the dialect adapter. Argument groups are
 * split at their top-level commas. DECODE and NVL2 become CASE expressions wrapped in a group, so
 * the result stays a single operand wherever the call stood.
 */
#include "Calls.h"

#include <algorithm>

namespace db::dialect {

std::vector<Nodes> callArguments(Node&& group) {
    // An empty group means no arguments, not one empty argument.
    if (group.kids.empty()) return {};
    return splitAtSymbol(std::move(group.kids), ",");
}

size_t argumentCount(const Node& group) {
    if (group.kids.empty()) return 0;
    // Only commas directly inside the group count, because commas inside nested groups belong to
    // those groups: (a, f(b, c)) gives 2.
    return 1 + static_cast<size_t>(std::count_if(group.kids.begin(), group.kids.end(),
                                                 [](const Node& n) { return n.isSymbol(","); }));
}

std::vector<Nodes> decodeArguments(Node&& args) {
    auto a = callArguments(std::move(args));
    if (a.size() < 3) unsupported("DECODE with fewer than three arguments");
    for (const auto& piece : a)
        if (piece.empty()) unsupported("an empty argument of DECODE");
    return a;
}

// a[0] is the subject, followed by search and result pairs, with an odd last piece as the default;
// DECODE(x, 1, 'a', 2, 'b', 'z') gives CASE WHEN (x) ... (1) THEN ('a') WHEN (x) ... (2) THEN
// ('b') ELSE ('z') END, with the words of match placed between subject and search value.
Nodes decodeAsCase(std::vector<Nodes>&& a, const std::vector<const char*>& match) {
    Nodes c = nodesOf(Node::word("CASE"));
    size_t i = 1;
    for (; i + 1 < a.size(); i += 2) {
        c.push_back(Node::word("WHEN"));
        // The subject is copied rather than moved, because every WHEN repeats it.
        c.push_back(Node::group(a[0]));
        for (const char* w : match) c.push_back(Node::word(w));
        c.push_back(parenthesised(std::move(a[i])));
        c.push_back(Node::word("THEN"));
        c.push_back(parenthesised(std::move(a[i + 1])));
    }
    // With an even argument count no ELSE is written, and the CASE yields NULL when nothing
    // matches.
    if (i < a.size()) {
        c.push_back(Node::word("ELSE"));
        c.push_back(parenthesised(std::move(a[i])));
    }
    c.push_back(Node::word("END"));
    return nodesOf(Node::group(std::move(c)));
}

Nodes nvl2Call(Node&& args) {
    auto a = callArguments(std::move(args));
    if (a.size() != 3) unsupported("NVL2 with other than three arguments");
    // NVL2(a, b, c) becomes (CASE WHEN (a) IS NOT NULL THEN (b) ELSE (c) END).
    return nodesOf(Node::group(nodesOf(Node::word("CASE"), Node::word("WHEN"), parenthesised(std::move(a[0])),
                                       Node::word("IS"), Node::word("NOT"), Node::word("NULL"),
                                       Node::word("THEN"), parenthesised(std::move(a[1])), Node::word("ELSE"),
                                       parenthesised(std::move(a[2])), Node::word("END"))));
}

bool tableNameFollows(const Nodes& level, size_t i) {
    // The node at i counts as a table name when the node before it is one of these words; the
    // first node never does.
    if (i == 0) return false;
    const Node& p = level[i - 1];
    return p.isWord("INTO") || p.isWord("TABLE") || p.isWord("ON") || p.isWord("REFERENCES") ||
           p.isWord("FROM") || p.isWord("JOIN") || p.isWord("UPDATE") || p.isWord("VIEW") ||
           p.isWord("INDEX") || p.isWord("EXISTS");
}

bool isOp(const Nodes& level, const Span& s, std::string_view op) {
    // Only a span that is not an operand and starts with the symbol op matches.
    return !s.operand && level[s.begin].isSymbol(op);
}

void rejectOuterMarks(const Nodes& level) {
    for (const Node& n : level) {
        if (n.kind == NodeKind::OuterMark)
            unsupported("outer join operator (+) outside the WHERE condition of a query with FROM");
        // Groups are searched at every depth, so an outer mark anywhere within this level is
        // refused.
        if (n.isGroup()) rejectOuterMarks(n.kids);
    }
}

}  // namespace db::dialect
