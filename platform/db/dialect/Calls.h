#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "Operands.h"
#include "SqlTree.h"

namespace db::dialect {

// A node list made of the given nodes, in order.
template <typename... N>
Nodes nodesOf(N&&... nodes) {
    Nodes out;
    out.reserve(sizeof...(nodes));
    (out.push_back(std::forward<N>(nodes)), ...);
    return out;
}

// The arguments of a call: its group split at the commas of its own level.
std::vector<Nodes> callArguments(Node&& group);
size_t argumentCount(const Node& group);
inline Node parenthesised(Nodes&& nodes) { return Node::group(std::move(nodes)); }
// DECODE's arguments, checked: at least three, none empty.
std::vector<Nodes> decodeArguments(Node&& args);
// DECODE(a, s1, r1, ..., [d]) as CASE WHEN (a) <match> (s1) THEN (r1) ... ELSE (d) END, `match` the
// words by which the database matches NULL with NULL (IS, or IS NOT DISTINCT FROM): only the chosen
// result is evaluated.
Nodes decodeAsCase(std::vector<Nodes>&& a, const std::vector<const char*>& match);
// NVL2(a, b, c) as the CASE both databases understand.
Nodes nvl2Call(Node&& args);
// True when the name at `i` stands where a table's name does (after INTO, FROM, JOIN, ...).
bool tableNameFollows(const Nodes& level, size_t i);
// The span is the operator `op`.
bool isOp(const Nodes& level, const Span& s, std::string_view op);
// Raises Unsupported for a (+) left anywhere in the tree: only the WHERE of a query may hold one.
void rejectOuterMarks(const Nodes& level);

}  // namespace db::dialect
