#pragma once

#include <string>
#include <utility>
#include <vector>

#include "../Api.h"
#include "../Variant.h"

namespace db {

// What one Oracle statement (or anonymous block) becomes on a database backend.
struct DB_API Translation {
    // Statements run in order; parameters keep the form :NAME. Only the last may return rows.
    std::vector<std::string> statements;
    // Values the translator took out of the statement text (a role password, for instance):
    // bound by name like parameters, never part of any text that is shown or logged.
    std::vector<std::pair<std::string, Variant>> hiddenParameters;
};

}  // namespace db
