/*
 * Wraps the dialect translator so that an Unsupported error also shows the refused statement,
 * redacted; every other error is rethrown unchanged.
 */
#include "OracleDialect.h"

#include "../Error.h"
#include "../dialect/Secrets.h"
#include "dialect/Statements.h"

namespace db::postgres {

Translation translateOracle(std::string_view oracleSql, const ServerCatalogue& catalogue) {
    try {
        return dialect::translate(oracleSql, catalogue);
    } catch (const Error& e) {
        if (e.kind() != ErrorKind::Unsupported) throw;
        throw Error(ErrorKind::Unsupported,
                    std::string(e.what()) + "\nStatement:\n" + db::dialect::redact(oracleSql));
    }
}

}  // namespace db::postgres
