#include "ChangeFeed.h"

#include <libpq-fe.h>

#include <charconv>
#include <memory>

#include "../Error.h"
#include "Connection.h"
#include "RawConnection.h"

namespace db::postgres {
namespace {

// Keys of a payload such as "12,40,41"; anything else in it is skipped.
void appendKeys(const char* payload, std::vector<long long>& keys) {
    std::string_view text(payload ? payload : "");
    while (!text.empty()) {
        const auto comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        long long key = 0;
        const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), key);
        if (ec == std::errc() && end == item.data() + item.size()) keys.push_back(key);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
}

}  // namespace

ChangeFeed::ChangeFeed(Connection& connection, ChangeSource source)
    : connection_(connection), source_(std::move(source)) {
    listen_ = quotedIdentifier(connection_.raw(), source_.channel);
    connection_.finishPendingReads();
    exec(connection_.raw(), "LISTEN " + listen_);
}

ChangeFeed::~ChangeFeed() {
    try {
        connection_.finishPendingReads();
        exec(connection_.raw(), "UNLISTEN " + listen_);
    } catch (...) {
        // A connection already lost has stopped listening.
    }
}

int ChangeFeed::socket() const { return PQsocket(connection_.raw()); }

std::vector<long long> ChangeFeed::takeChangedKeys() {
    std::vector<long long> keys;
    // A result still being read keeps its transaction open, and the server holds notifications
    // back until a transaction ends.
    connection_.finishPendingReads();
    pg_conn* conn = connection_.raw();
    if (!PQconsumeInput(conn))
        throw Error(ErrorKind::Connection,
                    std::string("Lost the connection to the server: ") + PQerrorMessage(conn));
    while (PGnotify* n = PQnotifies(conn)) {
        std::unique_ptr<PGnotify, decltype(&PQfreemem)> held(n, &PQfreemem);
        if (source_.channel == n->relname) appendKeys(n->extra, keys);
    }
    return keys;
}

}  // namespace db::postgres

namespace db::postgres {

std::unique_ptr<db::ChangeFeed> Connection::changeFeed(const ChangeSource& source) {
    return std::make_unique<ChangeFeed>(*this, source);
}

}  // namespace db::postgres
