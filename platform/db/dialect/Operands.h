#pragma once

#include <vector>

#include "SqlTree.h"

namespace db::dialect {

// Operands of arithmetic and ||: a value, a name, a call, a parenthesised part or a CASE, with
// its signs; every other node of the level is an operator on its own.
struct Span {
    size_t begin, end;
    bool operand;
};

// The index after the operand starting at `i`; `i` itself when none starts there.
size_t operandEnd(const Nodes& level, size_t i);
// One level cut into operands and operators, in order.
std::vector<Span> spans(const Nodes& level);

}  // namespace db::dialect
