#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "../Api.h"

namespace db::postgres {

// A translated statement as the server takes it: each :NAME becomes $n, n numbering the distinct
// names in order of first appearance; names holds them upper-cased (as the engine looks them up).
struct DB_API NumberedStatement {
    std::string text;
    std::vector<std::string> names;
};

// Quoted texts and names, dollar-quoted bodies, comments and :: casts are left as they are:
// nothing inside them is a parameter.
DB_API NumberedStatement numberedParameters(std::string_view statement);

}  // namespace db::postgres
