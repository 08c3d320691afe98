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

// The process-wide database session. It owns the connections it opened (the handles a host
// passes to the plug-in) and knows the database components by alias. Host and plug-in share it
// because both use the one engine library.
class DB_API Session {
  public:
    static Session& defaultSession();

    // Opens a connection from a parameter list: SERVER NAME is the database folder, USER NAME
    // the database user. The session keeps it until closeConnection.
    Connection* openConnection(const ParamList& params);
    sqlite::Connection* openConnection(const sqlite::ConnectionOptions& options);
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
