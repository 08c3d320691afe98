/*
 * Checks a role password against kRolePasswordRule: 1 to 30 bytes, each an ASCII letter, digit or
 * underscore.
 */
#include "RolePassword.h"

#include <algorithm>

namespace db {

bool isValidRolePassword(std::string_view password) {
    constexpr size_t kMaxLength = 30;
    if (password.empty() || password.size() > kMaxLength) return false;
    return std::all_of(password.begin(), password.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

}  // namespace db
