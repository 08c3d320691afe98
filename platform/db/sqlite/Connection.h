#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "../Api.h"
#include "../Connection.h"
#include "ConnectionContext.h"
#include "OracleDialect.h"
#include "SequenceStore.h"

struct sqlite3;

namespace db::sqlite {

struct DB_API ConnectionOptions {
    std::string directory;                   // the database folder: one file per schema
    std::string user = "NORVA";              // database user of the session
    std::vector<std::string> createSchemas;  // schema files to create when missing
};

// One open connection to the embedded database: the handle that the session hands out.
class DB_API Connection final : public db::Connection {
  public:
    explicit Connection(const ConnectionOptions& options);
    ~Connection() override;

    sqlite3* raw() const { return db_; }
    ConnectionContext& context() { return context_; }
    const std::string& directory() const { return context_.directory; }

    // The SQLite form of an Oracle statement, cached by statement text.
    std::shared_ptr<const Translation> translate(const std::string& oracleSql);

    std::unique_ptr<db::Statement> prepare(const std::string& oracleSql, const ParamLookup& lookup) override;
    std::string user() const override { return context_.user; }
    bool inTransaction() const override;
    std::unique_ptr<db::ChangeFeed> changeFeed(const ChangeSource& source) override;

    static constexpr const char* kSchemaExtension = ".db";

  protected:
    void beginTransaction() override;
    void commitTransaction() override;
    void rollbackTransaction() override;
    void setSavepoint(const char* name) override;
    void rollbackToSavepoint(const char* name) override;
    void releaseSavepoint(const char* name) override;

  private:
    void attachSchemas(const ConnectionOptions& options);
    void registerBuiltins();

    sqlite3* db_ = nullptr;
    ConnectionContext context_;
    std::unique_ptr<SequenceStore> sequences_;
    std::unordered_map<std::string, std::shared_ptr<const Translation>> translations_;
};

}  // namespace db::sqlite
