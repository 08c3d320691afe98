/*
 * Cuts one level into operands and operators for the arithmetic and || rewrites. operandEnd
 * measures how far one operand reaches from a given index. spans walks the level with it, folding
 * leading signs into an operand whenever no operand came just before.
 */
#include "Operands.h"

namespace db::dialect {

size_t operandEnd(const Nodes& level, size_t i) {
    const Node& n = level[i];
    // Nested CASEs are matched by depth: CASE CASE … END END goes 1, 2, 1, 0 and ends after the
    // second END. With no matching END it returns i, so the CASE word becomes a one-node operator.
    if (n.isWord("CASE")) {
        int depth = 0;
        for (size_t j = i; j < level.size(); ++j) {
            if (level[j].isWord("CASE")) ++depth;
            if (level[j].isWord("END") && --depth == 0) return j + 1;
        }
        return i;
    }
    // DEFAULT -1 in a column definition is a signed value, not a subtraction.
    if (n.kind == NodeKind::Word && (isClauseKeyword(n) || n.isWord("DEFAULT"))) return i;
    switch (n.kind) {
        case NodeKind::String:
        case NodeKind::Number:
        case NodeKind::Parameter:
        case NodeKind::Group: return i + 1;
        case NodeKind::Word:
        case NodeKind::QuotedName: {
            size_t end = chainEnd(level, i);
            if (end < level.size() && level[end].isGroup()) ++end;
            // COUNT(1) OVER (...) stays one operand.
            if (end + 1 < level.size() && level[end].isWord("OVER") && level[end + 1].isGroup()) end += 2;
            return end;
        }
        default: return i;
    }
}

std::vector<Span> spans(const Nodes& level) {
    std::vector<Span> out;
    for (size_t i = 0; i < level.size();) {
        bool prevOperand = !out.empty() && out.back().operand;
        size_t start = i;
        while (!prevOperand && i < level.size() && (level[i].isSymbol("-") || level[i].isSymbol("+"))) ++i;
        size_t end = i < level.size() ? operandEnd(level, i) : i;
        if (end > i) {
            out.push_back({start, end, true});
            i = end;
        } else {
            // No operand follows the signs, so the scan rewinds and the first sign becomes a
            // one-node operator span.
            i = start;
            out.push_back({i, i + 1, false});
            ++i;
        }
    }
    return out;
}

}  // namespace db::dialect
