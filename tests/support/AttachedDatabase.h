#pragma once

#include <memory>

#include "platform/db/Database.h"
#include "platform/db/Session.h"
#include "platform/db/sqlite/Connection.h"

namespace testsupport {

// A connection opened as the host opens it, with the "Data_Base" component attached to it, as
// the host hands it to the library; closed in the reverse order at the end.
class AttachedDatabase {
  public:
    explicit AttachedDatabase(const db::sqlite::ConnectionOptions& options);
    ~AttachedDatabase();
    AttachedDatabase(const AttachedDatabase&) = delete;
    AttachedDatabase& operator=(const AttachedDatabase&) = delete;

    db::sqlite::Connection& host() const { return *host_; }
    db::sqlite::Connection* hostPointer() const { return host_; }
    db::Database& database() const { return *database_; }

  private:
    db::sqlite::Connection* host_ = nullptr;
    std::unique_ptr<db::Database> database_;
};

}  // namespace testsupport
