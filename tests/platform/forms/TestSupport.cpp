/*
 * Builds each fixture's embedded database in a temporary folder and attaches it under the alias
 * "Data_Base", with helpers that open or execute a statement on it.
 */
#include "tests/platform/forms/TestSupport.h"

#include "platform/db/Session.h"
#include "platform/db/sqlite/Connection.h"

namespace formstest {

Fixture::Fixture() {
    db::sqlite::ConnectionOptions options;
    options.directory = dir_.string();
    options.createSchemas = {"NORVA"};
    connection_ = db::Session::defaultSession().openConnection(options);
    database_ = std::make_unique<db::Database>("Data_Base");
    database_->attachHandle(connection_);
}

Fixture::~Fixture() {
    // The database goes before the connection it was attached to is closed.
    database_.reset();
    db::Session::defaultSession().closeConnection(connection_);
}

std::unique_ptr<db::Query> Fixture::open(const std::string& sql) {
    auto q = std::make_unique<db::Query>();
    q->cachedUpdates = true;
    q->sql().setText(sql);
    q->open();
    return q;
}

void Fixture::exec(const std::string& sql) {
    db::Query q;
    q.sql().setText(sql);
    q.execSQL();
}

}  // namespace formstest
