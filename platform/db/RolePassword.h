#pragma once

#include <string_view>

#include "Api.h"

namespace db {

// A role password travels inside SET ROLE ... IDENTIFIED BY, where Oracle reads it as a name:
// letters, digits and '_' only, at most 30 characters. The library refuses any other, so the
// database's own tools refuse it when it is set.
inline constexpr std::string_view kRolePasswordRule = "letters, digits and '_' only, 1 to 30 characters";
DB_API bool isValidRolePassword(std::string_view password);

}  // namespace db
