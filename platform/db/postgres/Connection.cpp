#include "Connection.h"

#include <libpq-fe.h>

#include "../Error.h"
#include "Executor.h"
#include "RoleEnabling.h"
#include "ServerRoutines.h"
#include "SessionSettings.h"

namespace db::postgres {
namespace {

// Statement texts are few in a session; a bound on the caches keeps a generating caller in check.
constexpr size_t kCacheLimit = 2000;

}  // namespace

Connection::Connection(const ConnectionOptions& options) : options_(options), conn_(options.conninfo) {
    afterConnect();
    user_ = std::string(exec(conn_.get(), "SELECT upper(session_user)").value(0, 0));
}

void Connection::afterConnect() {
    // Dates travel as ISO texts both ways, whatever the server's defaults.
    exec(conn_.get(), "SET DateStyle = 'ISO, YMD'; SET IntervalStyle = 'postgres'");
    applySessionSettings(conn_.get(), options_);
    if (options_.rolePassword) enableErpRole(conn_.get(), "NORVA_USER", *options_.rolePassword);
}

Connection::~Connection() = default;

std::unique_ptr<db::Statement> Connection::prepare(const std::string& oracleSql, const ParamLookup& lookup) {
    // The server answers one statement at a time: a result still streaming is read first.
    finishPendingReads();
    refuseInLostTransaction();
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
    auto translation = std::make_shared<const Translation>(translated(oracleSql));
    translations_.emplace(oracleSql, translation);
    return translation;
}

// A database without the ERP's routines was never made an ERP database: that, not the routine the
// statement calls, is what the administrator must hear.
Translation Connection::translated(const std::string& oracleSql) const {
    try {
        return translateOracle(oracleSql, catalogue_);
    } catch (const Error& e) {
        const auto erp = catalogue_.routines.lower_bound("NORVA.");
        if (e.kind() != ErrorKind::Unsupported ||
            (erp != catalogue_.routines.end() && erp->rfind("NORVA.", 0) == 0))
            throw;
        throw Error(ErrorKind::Unsupported,
                    "The server's database holds none of the ERP's schemas: create them with norvadb create "
                    "--server CONNINFO (" +
                        std::string(e.what()) + ")",
                    e.nativeCode(), e.nativeText());
    }
}

const NumberedStatement& Connection::numbered(const std::string& statement) {
    if (auto found = numbered_.find(statement); found != numbered_.end()) return found->second;
    if (numbered_.size() >= kCacheLimit) numbered_.clear();
    return numbered_.emplace(statement, numberedParameters(statement)).first->second;
}

// A transaction whose connection was lost stays open for its caller until the caller ends it, so
// that nothing the caller sends next runs outside it.
bool Connection::inTransaction() const {
    const PGTransactionStatusType status = PQtransactionStatus(conn_.get());
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || lostInTransaction();
}

void Connection::beginTransaction() {
    noteSent("BEGIN");
    exec(conn_.get(), "BEGIN");
    transactionOpen_ = true;
}

void Connection::commitTransaction() {
    if (lostInTransaction()) {
        transactionOpen_ = false;
        throw Error(ErrorKind::Connection,
                    "The connection to the database server was lost before the commit: the server rolled the "
                    "transaction back and nothing of it was saved",
                    0, {}, ServerTrouble::Lost);
    }
    // A transaction the server already failed ends in a rollback, which COMMIT reports quietly.
    const bool failed = PQtransactionStatus(conn_.get()) == PQTRANS_INERROR;
    RawResult r;
    try {
        noteSent("COMMIT");
        r = exec(conn_.get(), "COMMIT");
    } catch (const Error& e) {
        if (e.trouble() != ServerTrouble::Lost) throw;
        transactionOpen_ = false;
        throw Error(ErrorKind::Connection,
                    "The connection to the database server was lost while the transaction was being "
                    "committed: whether it was saved is unknown (" +
                        std::string(e.what()) + ")",
                    0, e.nativeText(), ServerTrouble::LostWhileCommitting);
    }
    transactionOpen_ = false;
    if (failed || std::string_view(PQcmdStatus(r.get())) == "ROLLBACK")
        throw Error(ErrorKind::Database,
                    "The transaction failed earlier and was rolled back; nothing was saved");
}

void Connection::rollbackTransaction() {
    // The server rolled back a lost session's transaction itself.
    if (!lostInTransaction()) {
        try {
            noteSent("ROLLBACK");
            exec(conn_.get(), "ROLLBACK");
        } catch (const Error& e) {
            if (e.trouble() != ServerTrouble::Lost) throw;
        }
    }
    transactionOpen_ = false;
}

void Connection::setSavepoint(const char* name) {
    const std::string sql = "SAVEPOINT " + quotedIdentifier(conn_.get(), name);
    noteSent(sql);
    exec(conn_.get(), sql);
}

void Connection::rollbackToSavepoint(const char* name) {
    const std::string sql = "ROLLBACK TO SAVEPOINT " + quotedIdentifier(conn_.get(), name);
    noteSent(sql);
    exec(conn_.get(), sql);
}

void Connection::releaseSavepoint(const char* name) {
    const std::string sql = "RELEASE SAVEPOINT " + quotedIdentifier(conn_.get(), name);
    noteSent(sql);
    exec(conn_.get(), sql);
}

}  // namespace db::postgres
