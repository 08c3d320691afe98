#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Api.h"
#include "ChangeFeed.h"
#include "FaultInjection.h"
#include "RowArena.h"
#include "Variant.h"

namespace db {

class Statement;

// Gives the value of a parameter by its upper-case name.
using ParamLookup = std::function<Variant(const std::string& upperName)>;

// Something that keeps a statement of the connection stepping (a lazily fetched result).
// Before the connection writes or ends a transaction it asks each to read the rest, so open
// results keep the rows they had when opened, as Oracle's read consistency promises.
class DB_API PendingReader {
  public:
    virtual void finishReading() = 0;

  protected:
    ~PendingReader() = default;
};

// One open connection of a driver: the handle that the session hands out. Query, Dataset and
// Session reach the database only through this and Statement.
class DB_API Connection {
  public:
    virtual ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Prepares one Oracle statement or block with its parameters bound from `lookup`; the lookup
    // must outlive the statement.
    virtual std::unique_ptr<Statement> prepare(const std::string& oracleSql, const ParamLookup& lookup) = 0;

    // The database user of the session, upper-case (Oracle's USER).
    virtual std::string user() const = 0;

    virtual bool inTransaction() const = 0;
    void begin();
    void commit();
    void rollback();
    // Runs `body` so that either all it wrote stays or, when it raises, none of it.
    void atomically(const std::function<void()>& body);

    // Follows other connections' changes of a table; null when the driver cannot.
    virtual std::unique_ptr<ChangeFeed> changeFeed(const ChangeSource& source);

    // The blocks of closed results, kept for the next results of this connection.
    const std::shared_ptr<RowBlockPool>& rowBlocks() const { return rowBlocks_; }

    void addPendingReader(PendingReader* reader);
    void removePendingReader(PendingReader* reader);
    void finishPendingReads();

    // What an owner ran on the connection to set its session up (role, conventions, company,
    // session rows): run again, in the order added, when a lost connection is opened anew.
    void addSessionSetup(const void* owner, std::function<void()> setup);
    void removeSessionSetups(const void* owner);

    // Called with every statement the connection runs, as it may be shown (secrets redacted):
    // a support trace, and how tests see what was sent.
    std::function<void(std::string_view statement)> trace;
    // Tests only: statements and commits made to fail on purpose.
    FaultInjection faults;

  protected:
    Connection() = default;
    // The driver's own commands, never traced nor counted as statements sent.
    virtual void beginTransaction() = 0;
    virtual void commitTransaction() = 0;
    virtual void rollbackTransaction() = 0;
    virtual void setSavepoint(const char* name) = 0;
    virtual void rollbackToSavepoint(const char* name) = 0;
    virtual void releaseSavepoint(const char* name) = 0;
    // Before statements and transactions: a driver whose connection can be lost opens it again
    // here when it is, outside a transaction, once.
    virtual void reviveIfLost() {}
    // The results still streaming lost their connection: each keeps the rows it read.
    void abandonPendingReads() noexcept;
    void runSessionSetups();

  private:
    std::unordered_set<PendingReader*> readers_;
    std::vector<std::pair<const void*, std::function<void()>>> sessionSetups_;
    std::shared_ptr<RowBlockPool> rowBlocks_ = std::make_shared<RowBlockPool>();
};

}  // namespace db
