#pragma once

#include <string>
#include <string_view>

#include "../Api.h"
#include "../dialect/Translation.h"

namespace db::sqlite {

struct ConnectionContext;

using db::Translation;

// Translates one statement of the ERP's Oracle dialect. A construct outside the dialect raises
// an Unsupported error naming it; nothing is ever run with another meaning.
DB_API Translation translateOracle(std::string_view oracleSql, const ConnectionContext& context);

// Registers the Oracle functions SQLite lacks (NVL, DECODE, TRUNC, ...) on a connection.
DB_API void registerOracleFunctions(ConnectionContext& context);

// The statement as it may be shown in an error or a log: secrets replaced by "***".
DB_API std::string redactSecrets(std::string_view oracleSql);

}  // namespace db::sqlite
