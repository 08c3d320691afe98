#include "Connection.h"

#include <libpq-fe.h>

#include "../Error.h"
#include "Executor.h"
#include "RoleEnabling.h"
#include "ServerRoutines.h"

namespace db::postgres {
namespace {

// Statement texts are few in a session; a bound on the caches keeps a generating caller in check.
constexpr size_t kCacheLimit = 2000;

}  // namespace

Connection::Connection(const ConnectionOptions& options)
    : conn_(options.conninfo), rolePassword_(options.rolePassword) {
    afterConnect();
    user_ = std::string(exec(conn_.get(), "SELECT upper(session_user)").value(0, 0));
}

void Connection::afterConnect() {
    // Dates travel as ISO texts both ways, whatever the server's defaults.
    exec(conn_.get(), "SET DateStyle = 'ISO, YMD'; SET IntervalStyle = 'postgres'");
    if (rolePassword_) enableErpRole(conn_.get(), "NORVA_USER", *rolePassword_);
}

Connection::~Connection() = default;

std::unique_ptr<db::Statement> Connection::prepare(const std::string& oracleSql, const ParamLookup& lookup) {
    // The server answers one statement at a time: a result still streaming is read first.
    finishPendingReads();
    return std::make_unique<Execution>(*this, oracleSql, lookup);
}

std::shared_ptr<const Translation> Connection::translate(const std::string& oracleSql) {
    if (catalogueStale_) {
        catalogue_.routines = serverRoutines(conn_.get());
        catalogueStale_ = false;
        translations_.clear();
    }
    if (auto found = translations_.find(oracleSql); found != translations_.end()) return found->second;
    if (translations_.size() >= kCacheLimit) translations_.clear();
    auto translation = std::make_shared<const Translation>(translateOracle(oracleSql, catalogue_));
    translations_.emplace(oracleSql, translation);
    return translation;
}

const NumberedStatement& Connection::numbered(const std::string& statement) {
    if (auto found = numbered_.find(statement); found != numbered_.end()) return found->second;
    if (numbered_.size() >= kCacheLimit) numbered_.clear();
    return numbered_.emplace(statement, numberedParameters(statement)).first->second;
}

bool Connection::inTransaction() const {
    const PGTransactionStatusType status = PQtransactionStatus(conn_.get());
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

void Connection::beginTransaction() { exec(conn_.get(), "BEGIN"); }

void Connection::commitTransaction() {
    // A transaction the server already failed ends in a rollback, which COMMIT reports quietly.
    const bool failed = PQtransactionStatus(conn_.get()) == PQTRANS_INERROR;
    RawResult r = exec(conn_.get(), "COMMIT");
    if (failed || std::string_view(PQcmdStatus(r.get())) == "ROLLBACK")
        throw Error(ErrorKind::Database,
                    "The transaction failed earlier and was rolled back; nothing was saved");
}

void Connection::rollbackTransaction() { exec(conn_.get(), "ROLLBACK"); }

void Connection::setSavepoint(const char* name) {
    exec(conn_.get(), "SAVEPOINT " + quotedIdentifier(conn_.get(), name));
}

void Connection::rollbackToSavepoint(const char* name) {
    exec(conn_.get(), "ROLLBACK TO SAVEPOINT " + quotedIdentifier(conn_.get(), name));
}

void Connection::releaseSavepoint(const char* name) {
    exec(conn_.get(), "RELEASE SAVEPOINT " + quotedIdentifier(conn_.get(), name));
}

}  // namespace db::postgres
