#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../Api.h"
#include "../Variant.h"

namespace db::sqlite {

struct ConnectionContext;

// What one Oracle statement (or anonymous block) becomes on SQLite.
struct DB_API Translation {
    // SQLite statements run in order; parameters keep the form :NAME. Only the last may return rows.
    std::vector<std::string> statements;
    // Values the translator took out of the statement text (a role password, for instance):
    // bound by name like parameters, never part of any text that is shown or logged.
    std::vector<std::pair<std::string, Variant>> hiddenParameters;
};

// Translates one statement of the ERP's Oracle dialect. A construct outside the dialect raises
// an Unsupported error naming it; nothing is ever run with another meaning.
DB_API Translation translateOracle(std::string_view oracleSql, const ConnectionContext& context);

// Registers the Oracle functions SQLite lacks (NVL, DECODE, TRUNC, ...) on a connection.
DB_API void registerOracleFunctions(ConnectionContext& context);

// The statement as it may be shown in an error or a log: secrets replaced by "***".
DB_API std::string redactSecrets(std::string_view oracleSql);

}  // namespace db::sqlite
