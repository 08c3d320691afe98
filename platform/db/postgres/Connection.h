#pragma once

#include <memory>
#include <string>
#include <unordered_map>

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
};

// One open connection to the ERP database on a PostgreSQL server.
class DB_API Connection final : public db::Connection {
  public:
    explicit Connection(const ConnectionOptions& options);
    ~Connection() override;

    std::unique_ptr<db::Statement> prepare(const std::string& oracleSql, const ParamLookup& lookup) override;
    std::string user() const override { return user_; }
    bool inTransaction() const override;
    std::unique_ptr<db::ChangeFeed> changeFeed(const ChangeSource& source) override;

    pg_conn* raw() const { return conn_.get(); }
    // The server's form of an Oracle statement, cached by statement text.
    std::shared_ptr<const Translation> translate(const std::string& oracleSql);
    // A translated statement with its :NAME parameters numbered, cached by text.
    const NumberedStatement& numbered(const std::string& statement);
    // Routines were created or dropped: the catalogue is read again before the next translation.
    void catalogueChanged() { catalogueStale_ = true; }

  protected:
    void beginTransaction() override;
    void commitTransaction() override;
    void rollbackTransaction() override;
    void setSavepoint(const char* name) override;
    void rollbackToSavepoint(const char* name) override;
    void releaseSavepoint(const char* name) override;

  private:
    RawConnection conn_;
    std::string user_;
    ServerCatalogue catalogue_;
    bool catalogueStale_ = true;
    std::unordered_map<std::string, std::shared_ptr<const Translation>> translations_;
    std::unordered_map<std::string, NumberedStatement> numbered_;
};

}  // namespace db::postgres
