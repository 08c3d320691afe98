#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Api.h"
#include "Connection.h"
#include "ParamList.h"

namespace db {

class Database;
namespace sqlite {
struct ConnectionOptions;
class Connection;
}  // namespace sqlite
namespace postgres {
struct ConnectionOptions;
class Connection;
}  // namespace postgres

// The values of the parameter DRIVER NAME.
inline constexpr const char* kEmbeddedDriver = "EMBEDDED";
inline constexpr const char* kPostgresDriver = "POSTGRES";

// The process-wide database session. It owns the connections it opened (the handles a host
// passes to the plug-in) and knows the database components by alias. Host and plug-in share it
// because both use the one engine library.
class DB_API Session {
  public:
    static Session& defaultSession();

    // Opens a connection from a parameter list: DRIVER NAME picks the database (EMBEDDED, the
    // default, or POSTGRES); SERVER NAME is the database folder, or the server's connection string; USER NAME
    // the database user. The session keeps it until closeConnection.
    Connection* openConnection(const ParamList& params);
    sqlite::Connection* openConnection(const sqlite::ConnectionOptions& options);
    postgres::Connection* openConnection(const postgres::ConnectionOptions& options);
    void closeConnection(Connection* connection);

    // The connection behind a handle; a handle this session did not open is refused.
    Connection& checkedConnection(const void* handle) const;
    bool ownsHandle(const void* handle) const;

    Database* findDatabase(std::string_view alias) const;  // case-insensitive
    Database& database(std::string_view alias) const;      // raises when unknown

  private:
    friend class Database;
    void registerDatabase(Database* database);
    void unregisterDatabase(Database* database);

    std::unordered_map<const void*, std::unique_ptr<Connection>> connections_;
    std::vector<Database*> databases_;
};

}  // namespace db
