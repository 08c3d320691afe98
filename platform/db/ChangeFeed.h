#pragma once

#include <string>
#include <vector>

#include "Api.h"

namespace db {

// Where another connection's changes to one table are told. The embedded database keeps a log
// table that a trigger fills with the changed keys; the server sends a notification on a channel
// whose payload names them.
struct ChangeSource {
    std::string schema;     // the table's schema, e.g. NORVA_MAT
    std::string log;        // embedded: the log table in that schema (key, sequence)
    std::string keyColumn;  // embedded: the log's key column
    std::string channel;    // server: the notification channel
};

// Follows the changes of one table on a connection. Nothing here waits or polls: the caller
// watches `files()` or `socket()` from its event loop and calls `takeChangedKeys` when woken.
class DB_API ChangeFeed {
  public:
    virtual ~ChangeFeed();
    ChangeFeed(const ChangeFeed&) = delete;
    ChangeFeed& operator=(const ChangeFeed&) = delete;

    // Files whose change means the table may have changed (empty when the feed has a socket).
    virtual std::vector<std::string> files() const { return {}; }
    // A socket that becomes readable when a notification arrives; -1 when the feed has files.
    virtual int socket() const { return -1; }
    // The keys changed by other connections since the last call; empty when nothing changed.
    // These are the driver's own commands (a counter, the log, the socket), never traced as the
    // library's statements; while nothing changed nothing is read but the counter.
    virtual std::vector<long long> takeChangedKeys() = 0;

  protected:
    ChangeFeed() = default;
};

}  // namespace db
