#pragma once

#include <string>
#include <string_view>

#include "SqlTree.h"
#include "Translation.h"

namespace db::dialect {

// SET ROLE r [IDENTIFIED BY p] as a call of the database's `setRoleFunction`(role, password): the
// check belongs to the database; the password travels as a bound value, never in the text.
void translateSetRole(std::string_view sql, const Nodes& nodes, const std::string& setRoleFunction,
                      Translation& t);

}  // namespace db::dialect
