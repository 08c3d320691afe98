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
// NVL2(a, b, c) as the CASE both databases understand.
Nodes nvl2Call(Node&& args);
// True when the name at `i` stands where a table's name does (after INTO, FROM, JOIN, ...).
bool tableNameFollows(const Nodes& level, size_t i);
// The span is the operator `op`.
bool isOp(const Nodes& level, const Span& s, std::string_view op);
// Raises Unsupported for a (+) left anywhere in the tree: only the WHERE of a query may hold one.
void rejectOuterMarks(const Nodes& level);

}  // namespace db::dialect
