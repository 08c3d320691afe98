/*
 * Database ties either a host's handle or its own parameter list to a Session connection, and
 * tracks the datasets opened on it; TransactionGuard wraps a transaction around a scope. An
 * attached handle is only borrowed. open() asks the session for a connection of its own, runs
 * afterConnect, and registers the hook to run again when that connection is opened anew. close()
 * closes every registered dataset first, then drops the borrowed pointer, or rolls back and closes
 * the owned connection.
 */
#include "Database.h"

#include <algorithm>

#include "Dataset.h"
#include "Error.h"

namespace db {

Database::Database(std::string alias, Session& session) : alias_(std::move(alias)), session_(session) {
    session_.registerDatabase(this);
}

Database::~Database() {
    try {
        close();
    } catch (...) {
        // Destruction must not throw; the connection is gone either way.
    }
    for (Dataset* d : datasets_) d->databaseGone();
    session_.unregisterDatabase(this);
}

void Database::setParams(const ParamList& params) {
    if (attached_) throw Error(ErrorKind::Usage, "Cannot change the parameters while a handle is attached");
    params_ = params;
}

void Database::attachHandle(const void* handle) {
    Connection& c = session_.checkedConnection(handle);
    // Attaching the same connection again does nothing; any other connection first closes the
    // datasets and releases whatever was connected before.
    if (attached_ == &c) return;
    close();
    attached_ = &c;
}

void Database::detachHandle() {
    if (!attached_) return;
    closeDatasets();
    attached_ = nullptr;
}

const void* Database::handle() const { return attached_ ? static_cast<const void*>(attached_) : own_; }

void Database::open() {
    if (connected()) return;
    Connection* c = session_.openConnection(params_);
    own_ = c;
    try {
        if (afterConnect) afterConnect(*this);
    } catch (...) {
        own_ = nullptr;
        session_.closeConnection(c);
        throw;
    }
    // A connection opened anew after a loss is set up as this one was.
    c->addSessionSetup(this, [this] {
        if (afterConnect) afterConnect(*this);
    });
}

void Database::close() {
    closeDatasets();
    if (attached_) {
        attached_ = nullptr;
    } else if (own_) {
        Connection* c = own_;
        own_ = nullptr;
        if (c->inTransaction()) {
            try {
                c->rollback();
            } catch (...) {
            }
        }
        session_.closeConnection(c);
    }
}

Connection& Database::connection() {
    open();
    return attached_ ? *attached_ : *own_;
}

bool Database::inTransaction() { return connected() && connection().inTransaction(); }
void Database::startTransaction() { connection().begin(); }
void Database::commit() { connection().commit(); }
void Database::rollback() { connection().rollback(); }

void Database::registerDataset(Dataset* dataset) {
    if (std::find(datasets_.begin(), datasets_.end(), dataset) == datasets_.end())
        datasets_.push_back(dataset);
}

void Database::unregisterDataset(Dataset* dataset) {
    datasets_.erase(std::remove(datasets_.begin(), datasets_.end(), dataset), datasets_.end());
}

void Database::closeDatasets() {
    auto open = datasets_;  // closing unregisters
    for (Dataset* d : open) d->close();
}

TransactionGuard::TransactionGuard(Database& database) : database_(database) {
    // When a transaction is already open the guard joins it: started_ stays false, so neither
    // commit() nor destruction ends the outer transaction.
    if (!database_.inTransaction()) {
        database_.startTransaction();
        started_ = true;
    }
}

TransactionGuard::~TransactionGuard() {
    if (started_ && !done_) {
        try {
            if (database_.inTransaction()) database_.rollback();
        } catch (...) {
        }
    }
}

void TransactionGuard::commit() {
    // If the commit raises, done_ stays false and the destructor rolls the transaction back.
    if (started_ && !done_) database_.commit();
    done_ = true;
}

}  // namespace db
