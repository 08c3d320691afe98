#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "../Api.h"
#include "../Connection.h"
#include "OracleDialect.h"
#include "Parameters.h"
#include "RawConnection.h"
#include "ServerCatalogue.h"

namespace db::postgres {

struct DB_API ConnectionOptions {
    // libpq's connection string ("host=... dbname=... user=..." or a postgresql:// URI); the login
    // user is the ERP's database user. It may hold a password: it is never shown or logged.
    std::string conninfo;
    // The installation's role password: when given, the role NORVA_USER is enabled on every
    // connection opened (see RoleEnabling.h). Kept in memory only, never shown or sent.
    std::optional<std::string> rolePassword = std::nullopt;

    // Waits the installation allows, in seconds (0: no limit): for a row another session holds,
    // and for any one statement. A longer wait ends the statement with a timeout error.
    int lockTimeoutSeconds = kDefaultLockTimeoutSeconds;
    int statementTimeoutSeconds = kDefaultStatementTimeoutSeconds;

    static constexpr int kDefaultLockTimeoutSeconds = 5;
    static constexpr int kDefaultStatementTimeoutSeconds = 60;
};

// One open connection to the ERP database on a PostgreSQL server.
class DB_API Connection final : public db::Connection {
  public:
    explicit Connection(const ConnectionOptions& options);
    ~Connection() override;

    std::unique_ptr<db::Statement> prepare(const std::string& oracleSql, const ParamLookup& lookup) override;
    std::string user() const override { return user_; }
    bool inTransaction() const override;
    // Whether the server session is still there, as far as can be told without a round trip.
    bool alive();
    std::unique_ptr<db::ChangeFeed> changeFeed(const ChangeSource& source) override;

    pg_conn* raw() const { return conn_.get(); }
    // The server's form of an Oracle statement, cached by statement text.
    std::shared_ptr<const Translation> translate(const std::string& oracleSql);
    // A translated statement with its :NAME parameters numbered, cached by text.
    const NumberedStatement& numbered(const std::string& statement);
    // Routines were created or dropped: the catalogue is read again before the next translation.
    void catalogueChanged() { catalogueStale_ = true; }

    // Benchmarks only: each statement sent to the server as sent, with its parameters, the
    // driver's own transaction and savepoint commands included (secrets are not redacted).
    std::function<void(const std::string& sql, const std::vector<Param>& params)> sent;
    void noteSent(const std::string& sql, const std::vector<Param>& params = {}) const {
        if (sent) sent(sql, params);
    }

  protected:
    void beginTransaction() override;
    void commitTransaction() override;
    void rollbackTransaction() override;
    void setSavepoint(const char* name) override;
    void rollbackToSavepoint(const char* name) override;
    void releaseSavepoint(const char* name) override;
    void reviveIfLost() override;

  private:
    // What every new server session needs before the first statement: the date style, the waits,
    // and the ERP's role when a role password is known. A reconnect runs it again.
    void afterConnect();
    Translation translated(const std::string& oracleSql) const;
    void reconnect();
    bool lostInTransaction() const;
    void refuseInLostTransaction() const;

    ConnectionOptions options_;
    RawConnection conn_;
    RawConnection previous_;        // the lost one, kept so that a result still holding it stays valid
    bool transactionOpen_ = false;  // begun here and not yet ended, whatever became of the server
    bool reviving_ = false;
    bool setupFailed_ = false;
    std::string user_;
    ServerCatalogue catalogue_;
    bool catalogueStale_ = true;
    std::unordered_map<std::string, std::shared_ptr<const Translation>> translations_;
    std::unordered_map<std::string, NumberedStatement> numbered_;
};

}  // namespace db::postgres
