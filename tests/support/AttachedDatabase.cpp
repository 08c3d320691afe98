/*
 * Opens a host connection through the default session and attaches a "Data_Base" database to it;
 * if attaching throws, the connection is closed again before the exception goes on.
 */
#include "tests/support/AttachedDatabase.h"

#include "platform/db/sqlite/Connection.h"

namespace testsupport {

AttachedDatabase::AttachedDatabase(const db::sqlite::ConnectionOptions& options)
    : host_(db::Session::defaultSession().openConnection(options)) {
    try {
        database_ = std::make_unique<db::Database>("Data_Base");
        database_->attachHandle(host_);
    } catch (...) {
        database_.reset();
        db::Session::defaultSession().closeConnection(host_);
        throw;
    }
}

AttachedDatabase::~AttachedDatabase() {
    // The database goes first, while the connection it is attached to is still open.
    database_.reset();
    db::Session::defaultSession().closeConnection(host_);
}

}  // namespace testsupport
