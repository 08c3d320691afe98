#pragma once

#include <string>
#include <string_view>

#include "platform/db/Variant.h"

namespace norvasql {

// A parameter given on the command line as :NAME=value. The value is a whole or decimal
// number, a date "dd/mm/yyyy [hh:nn[:ss]]", a text ('quoted' to keep it a text) or, when empty,
// NULL. Digits with '/' that are no valid date are refused rather than taken for a text.
struct NamedValue {
    std::string name;
    db::Variant value;
};

bool isParamArgument(std::string_view arg);
NamedValue parseParamArgument(std::string_view arg);  // throws std::invalid_argument

}  // namespace norvasql
