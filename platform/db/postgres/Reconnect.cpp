// A connection the server dropped (restarted, or the session's backend ended) is opened again on
// the next statement outside a transaction, once, and set up as the first one was: the driver's
// own start, then each owner's session setup. Inside a transaction nothing is reopened: the
// server rolled the transaction back, and the caller learns it from every statement and the commit.
#include <libpq-fe.h>
#include <poll.h>

#include "../Error.h"
#include "Connection.h"

namespace db::postgres {

bool Connection::alive() {
    pg_conn* c = conn_.get();
    if (!c || setupFailed_ || PQstatus(c) != CONNECTION_OK) return false;
    // A server that ended the session has said so and closed the socket: reading what waits there,
    // without blocking, shows it before a statement is sent into the void.
    // The goodbye and the end of the stream may take a read each.
    for (int reads = 0; reads < 4 && PQstatus(c) == CONNECTION_OK; ++reads) {
        pollfd socket{PQsocket(c), POLLIN, 0};
        if (socket.fd < 0 || poll(&socket, 1, 0) <= 0 || !PQconsumeInput(c)) break;
    }
    return PQstatus(c) == CONNECTION_OK;
}

bool Connection::lostInTransaction() const {
    return transactionOpen_ && (!conn_.get() || PQstatus(conn_.get()) != CONNECTION_OK);
}

void Connection::refuseInLostTransaction() const {
    if (lostInTransaction())
        throw Error(ErrorKind::Connection,
                    "The connection to the database server was lost during the transaction: the server "
                    "rolled it back and nothing of it was saved",
                    0, {}, ServerTrouble::Lost);
}

void Connection::reviveIfLost() {
    if (reviving_ || alive()) return;
    abandonPendingReads();
    if (transactionOpen_) return;
    reconnect();
}

void Connection::reconnect() {
    reviving_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{reviving_};
    try {
        // The same start as the first time, whatever it holds.
        Connection fresh(options_);
        previous_ = std::move(conn_);
        conn_ = std::move(fresh.conn_);
        user_ = fresh.user_;
    } catch (const Error& e) {
        throw Error(ErrorKind::Connection,
                    "The connection to the database server was lost and could not be opened again: " +
                        std::string(e.what()),
                    e.nativeCode(), e.nativeText(), ServerTrouble::Unreachable);
    }
    transactionOpen_ = false;
    catalogueStale_ = true;
    setupFailed_ = false;
    try {
        runSessionSetups();
    } catch (const Error& e) {
        // Half set up is not set up: the next statement tries again from the start.
        setupFailed_ = true;
        throw Error(ErrorKind::Connection,
                    "The connection to the database server was opened again but its session could not be "
                    "set up: " +
                        std::string(e.what()),
                    e.nativeCode(), e.nativeText(), ServerTrouble::Unreachable);
    } catch (...) {
        setupFailed_ = true;
        throw;
    }
}

}  // namespace db::postgres
