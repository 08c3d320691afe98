#include "OracleDialect.h"

#include "ConnectionContext.h"

namespace db::sqlite {

// Pass-through until the dialect adapter lands.
Translation translateOracle(std::string_view oracleSql, const ConnectionContext&) {
    Translation t;
    t.statements.emplace_back(oracleSql);
    return t;
}

void registerOracleFunctions(ConnectionContext&) {}

std::string redactSecrets(std::string_view oracleSql) { return std::string(oracleSql); }

}  // namespace db::sqlite
