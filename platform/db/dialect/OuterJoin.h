#pragma once

#include "SqlTree.h"

namespace db::dialect {

// Rewrites Oracle's (+) outer joins of the query blocks on one nesting level: the conditions
// that carry (+) become the ON of a LEFT JOIN of their outer table, every other condition stays
// in WHERE, as Oracle evaluates them. Conditions in parentheses that only hold ANDs are taken
// apart first; (+) under OR or IN, on two outer tables at once or in a cycle is refused.
void rewriteOuterJoins(Nodes& level);

}  // namespace db::dialect
