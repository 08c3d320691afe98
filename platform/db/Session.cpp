/*
 * Keeps the process's connections and database components and opens a connection from a parameter
 * list. openConnection reads DRIVER NAME to pick the embedded or PostgreSQL connection type and
 * stores the connection keyed by its own address. That address is the handle that
 * checkedConnection and ownsHandle later accept. Database components register under an alias that
 * is unique without regard to case. closeConnection detaches each component attached to a
 * connection before destroying it.
 */
#include "Session.h"

#include <algorithm>

#include "Database.h"
#include "Error.h"
#include "Text.h"
#include "postgres/Connection.h"
#include "postgres/SessionSettings.h"
#include "sqlite/Connection.h"

namespace db {

// A function-local static, created once on first use even when threads race, and destroyed at
// process exit.
Session& Session::defaultSession() {
    static Session session;
    return session;
}

Connection* Session::openConnection(const ParamList& params) {
    // DRIVER NAME chooses the database: the embedded one by default, or a PostgreSQL server whose
    // connection string is the SERVER NAME.
    const std::string driver = upperAscii(trimBlanks(params.value("DRIVER NAME").value_or("")));
    if (driver == kPostgresDriver) {
        postgres::ConnectionOptions options;
        // A missing SERVER NAME, USER NAME or PASSWORD reaches withLogin as an empty string.
        options.conninfo = postgres::withLogin(params.value("SERVER NAME").value_or(""),
                                               params.value("USER NAME").value_or(""),
                                               params.value("PASSWORD").value_or(""));
        postgres::readTimeouts(params, options);
        return openConnection(options);
    }
    // Any other driver name is refused before a connection is created.
    if (!driver.empty() && driver != kEmbeddedDriver)
        throw Error(ErrorKind::Connection, "Unknown database driver: " + driver + " (use " + kEmbeddedDriver +
                                               " or " + kPostgresDriver + ")");
    sqlite::ConnectionOptions options;
    options.directory = params.value("SERVER NAME").value_or("");
    // An empty USER NAME counts as absent and leaves options.user at its default.
    if (auto user = params.value("USER NAME"); user && !user->empty()) options.user = *user;
    return openConnection(options);
}

sqlite::Connection* Session::openConnection(const sqlite::ConnectionOptions& options) {
    auto connection = std::make_unique<sqlite::Connection>(options);
    sqlite::Connection* raw = connection.get();
    // The raw pointer is both the map key and the handle returned, and it stays valid until
    // closeConnection erases the entry.
    connections_.emplace(raw, std::move(connection));
    return raw;
}

postgres::Connection* Session::openConnection(const postgres::ConnectionOptions& options) {
    auto connection = std::make_unique<postgres::Connection>(options);
    postgres::Connection* raw = connection.get();
    connections_.emplace(raw, std::move(connection));
    return raw;
}

void Session::closeConnection(Connection* connection) {
    // Detached first, because erasing the entry destroys the connection while an attached
    // component would still refer to it.
    for (Database* d : databases_)
        if (d->handleAttached() && &d->connection() == connection) d->detachHandle();
    // A pointer the session does not hold erases nothing.
    connections_.erase(connection);
}

bool Session::ownsHandle(const void* handle) const { return handle && connections_.count(handle) != 0; }

Connection& Session::checkedConnection(const void* handle) const {
    auto it = connections_.find(handle);
    // Null and foreign handles both raise a Connection error, so no caller gets a reference to a
    // connection the session does not own.
    if (!handle || it == connections_.end())
        throw Error(ErrorKind::Connection, "The database handle does not belong to this session");
    return *it->second;
}

Database* Session::findDatabase(std::string_view alias) const {
    for (Database* d : databases_)
        if (equalsNoCase(d->alias(), alias)) return d;
    return nullptr;
}

Database& Session::database(std::string_view alias) const {
    if (Database* d = findDatabase(alias)) return *d;
    throw Error(ErrorKind::Usage, "Unknown database alias: " + std::string(alias));
}

void Session::registerDatabase(Database* database) {
    // Compared without regard to case, so an alias differing only in case counts as a duplicate.
    if (findDatabase(database->alias()))
        throw Error(ErrorKind::Usage, "Duplicate database alias: " + database->alias());
    databases_.push_back(database);
}

void Session::unregisterDatabase(Database* database) {
    // Removes every occurrence; a component that is not registered leaves the list unchanged.
    databases_.erase(std::remove(databases_.begin(), databases_.end(), database), databases_.end());
}

}  // namespace db
