#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace db::dialect {

// Where a password stands in a statement: offsets in the text.
struct Secret {
    size_t begin = 0, end = 0;
};

// The password after each IDENTIFIED BY: the tokens that touch each other right after BY.
std::vector<Secret> findSecrets(std::string_view sql);

// The password of SET ROLE r IDENTIFIED BY p as written (quotes of a quoted one removed). Raises
// Unsupported unless the text holds exactly one password and nothing after it.
std::string rolePassword(std::string_view sql);

// The text with every password after IDENTIFIED BY replaced by "***".
std::string redact(std::string_view oracleSql);

}  // namespace db::dialect
