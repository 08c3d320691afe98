/*
 * Translates Oracle statements and registers the Oracle-style functions on a SQLite connection by
 * delegating to the dialect layer. Translation errors of kind Unsupported are rethrown with the
 * redacted statement appended; any other error propagates unchanged.
 */
#include "OracleDialect.h"

#include "../Error.h"
#include "../dialect/Secrets.h"
#include "ConnectionContext.h"
#include "dialect/Arithmetic.h"
#include "dialect/Functions.h"
#include "dialect/Statements.h"

namespace db::sqlite {

Translation translateOracle(std::string_view oracleSql, const ConnectionContext& context) {
    try {
        return dialect::translate(oracleSql, context);
    } catch (const Error& e) {
        if (e.kind() != ErrorKind::Unsupported) throw;
        throw Error(ErrorKind::Unsupported,
                    std::string(e.what()) + "\nStatement:\n" + redactSecrets(oracleSql));
    }
}

void registerOracleFunctions(ConnectionContext& context) {
    dialect::registerFunctions(context);
    dialect::registerArithmetic(context);
}

std::string redactSecrets(std::string_view oracleSql) { return db::dialect::redact(oracleSql); }

}  // namespace db::sqlite
