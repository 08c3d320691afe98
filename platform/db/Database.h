#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Api.h"
#include "DataBaseAlias.h"
#include "ParamList.h"
#include "Session.h"

namespace db {

class Dataset;

// The connection component the library's queries reach by alias. It either has a handle that
// the host opened attached (and then never opens or closes that connection), or opens a
// connection of its own from its parameter list and runs its after-connect hook.
class DB_API Database {
  public:
    explicit Database(std::string alias = kDataBase, Session& session = Session::defaultSession());
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::string& alias() const { return alias_; }
    Session& session() const { return session_; }

    const ParamList& params() const { return params_; }
    void setParams(const ParamList& params);  // refused while a handle is attached

    void attachHandle(const void* handle);  // a foreign handle raises and leaves it detached
    void detachHandle();                    // the host's connection stays open
    bool handleAttached() const { return attached_ != nullptr; }
    const void* handle() const;

    bool connected() const { return attached_ || own_; }
    void open();               // opens from the parameter list when nothing is attached
    void close();              // closes every dataset; detaches or closes the connection
    Connection& connection();  // opens when needed

    std::function<void(Database&)> afterConnect;

    bool inTransaction();
    void startTransaction();
    void commit();
    void rollback();

    // Datasets open on this database, so that closing it closes them.
    void registerDataset(Dataset* dataset);
    void unregisterDataset(Dataset* dataset);
    void closeDatasets();

  private:
    std::string alias_;
    Session& session_;
    ParamList params_;
    Connection* attached_ = nullptr;
    Connection* own_ = nullptr;  // opened by this component, closed by it
    std::vector<Dataset*> datasets_;
};

// Starts a transaction when none is open and rolls it back on destruction unless committed.
class DB_API TransactionGuard {
  public:
    explicit TransactionGuard(Database& database);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;
    void commit();
    bool startedHere() const { return started_; }

  private:
    Database& database_;
    bool started_ = false;
    bool done_ = false;
};

}  // namespace db
