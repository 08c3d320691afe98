/*
 * Drives a COPY ... FROM STDIN on a libpq connection. The constructor checks that the server
 * entered copy-in state, send passes rows, and finish ends the copy and reports the first failed
 * result. If finish was not reached, the destructor ends the copy with an error text, so the
 * server discards the rows, then drains the results.
 */
#include "CopyIn.h"

#include <libpq-fe.h>

#include "../Error.h"
#include "../Text.h"
#include "RawConnection.h"

namespace db::postgres {
namespace {

[[noreturn]] void serverFailure(pg_conn* server, const std::string& what) {
    throw Error(ErrorKind::Database, what + ": " + trimBlanks(PQerrorMessage(server)));
}

}  // namespace

CopyIn::CopyIn(pg_conn* server, const std::string& sql, std::string what)
    : server_(server), what_(std::move(what)) {
    RawResult started(PQexec(server, sql.c_str()));
    if (PQresultStatus(started.get()) != PGRES_COPY_IN) {
        open_ = false;
        throw Error(ErrorKind::Database, what_ + ": " + trimBlanks(PQresultErrorMessage(started.get())));
    }
}

CopyIn::~CopyIn() {
    if (!open_) return;
    // A non-null message makes the server fail the COPY instead of keeping the rows.
    PQputCopyEnd(server_, "the copy was abandoned");
    drain();
}

void CopyIn::send(const std::string& data) {
    if (PQputCopyData(server_, data.data(), static_cast<int>(data.size())) != 1)
        serverFailure(server_, what_);
}

void CopyIn::finish() {
    // Cleared first, so a failure below cannot make the destructor end the copy again.
    open_ = false;
    if (PQputCopyEnd(server_, nullptr) != 1) serverFailure(server_, what_);
    std::string failure = drain();
    if (!failure.empty()) throw Error(ErrorKind::Database, what_ + ": " + failure);
}

// Reads the results to the end; the first failure's text.
std::string CopyIn::drain() {
    std::string failure;
    while (PGresult* raw = PQgetResult(server_)) {
        RawResult r(raw);
        if (PQresultStatus(raw) != PGRES_COMMAND_OK && failure.empty())
            failure = trimBlanks(PQresultErrorMessage(raw));
    }
    return failure;
}

}  // namespace db::postgres
