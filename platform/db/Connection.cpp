/*
 * Keeps the transaction rules that every driver shares. Each transaction command first has open,
 * lazily fetched results read to their end. atomically wraps work in its own transaction, or in a
 * savepoint inside the caller's.
 */
#include "Connection.h"

#include "Error.h"

namespace db {

Connection::~Connection() = default;

void Connection::begin() {
    // Starting, committing or rolling back in the wrong state raises a usage error before anything
    // reaches the driver.
    if (inTransaction()) throw Error(ErrorKind::Usage, "A transaction is already active");
    finishPendingReads();
    beginTransaction();
}

void Connection::commit() {
    if (!inTransaction()) throw Error(ErrorKind::Usage, "No transaction is active");
    finishPendingReads();
    faults.commitStarting();
    commitTransaction();
}

void Connection::rollback() {
    if (!inTransaction()) throw Error(ErrorKind::Usage, "No transaction is active");
    finishPendingReads();
    rollbackTransaction();
}

void Connection::atomically(const std::function<void()>& body) {
    static constexpr const char* kSavepoint = "norva_apply";
    finishPendingReads();
    // Outside a transaction the work gets one of its own, committed when it succeeds.
    const bool own = !inTransaction();
    if (own)
        beginTransaction();
    else
        setSavepoint(kSavepoint);
    try {
        body();
    } catch (...) {
        // A failure of the undo is swallowed, so the caller sees the body's own exception.
        try {
            if (own) {
                rollbackTransaction();
            } else {
                rollbackToSavepoint(kSavepoint);
                releaseSavepoint(kSavepoint);
            }
        } catch (...) {
        }
        throw;
    }
    if (!own) return releaseSavepoint(kSavepoint);
    try {
        commitTransaction();
    } catch (...) {
        // A refused commit leaves no transaction open behind the caller's back.
        try {
            rollbackTransaction();
        } catch (...) {
        }
        throw;
    }
}

void Connection::addPendingReader(PendingReader* reader) { readers_.insert(reader); }
void Connection::removePendingReader(PendingReader* reader) { readers_.erase(reader); }

void Connection::finishPendingReads() {
    reviveIfLost();
    while (!readers_.empty()) {
        PendingReader* r = *readers_.begin();
        // Each reader is taken out before it is told, so a reader that removes itself during
        // finishReading finds nothing to erase, and each pass shrinks the set by one.
        readers_.erase(readers_.begin());
        r->finishReading();
    }
}

}  // namespace db
