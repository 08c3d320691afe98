#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "../Api.h"
#include "ConnectionContext.h"
#include "FaultInjection.h"
#include "OracleDialect.h"
#include "SequenceStore.h"

struct sqlite3;

namespace db::sqlite {

struct DB_API ConnectionOptions {
    std::string directory;                   // the database folder: one file per schema
    std::string user = "NORVA";              // database user of the session
    std::vector<std::string> createSchemas;  // schema files to create when missing
};

// Something that keeps a statement of the connection stepping (a lazily fetched result).
// Before the connection writes or ends a transaction it asks each to read the rest, so open
// results keep the rows they had when opened, as Oracle's read consistency promises.
class DB_API PendingReader {
  public:
    virtual void finishReading() = 0;

  protected:
    ~PendingReader() = default;
};

// One open connection to the embedded database: the handle that the session hands out.
class DB_API Connection {
  public:
    explicit Connection(const ConnectionOptions& options);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* raw() const { return db_; }
    ConnectionContext& context() { return context_; }
    const std::string& directory() const { return context_.directory; }

    // The SQLite form of an Oracle statement, cached by statement text.
    std::shared_ptr<const Translation> translate(const std::string& oracleSql);

    void addPendingReader(PendingReader* reader);
    void removePendingReader(PendingReader* reader);
    void finishPendingReads();

    // Called with every statement the connection runs, as it may be shown (secrets redacted):
    // a support trace, and how tests see what was sent.
    std::function<void(std::string_view statement)> trace;
    // Tests only: statements and commits made to fail on purpose.
    FaultInjection faults;

    bool inTransaction() const;
    void begin();
    void commit();
    void rollback();

    static constexpr const char* kSchemaExtension = ".db";

  private:
    void attachSchemas(const ConnectionOptions& options);
    void registerBuiltins();

    sqlite3* db_ = nullptr;
    ConnectionContext context_;
    std::unique_ptr<SequenceStore> sequences_;
    std::unordered_map<std::string, std::shared_ptr<const Translation>> translations_;
    std::unordered_set<PendingReader*> readers_;
};

}  // namespace db::sqlite
