#pragma once

#include <string>

namespace testsupport {

// The test cluster's connection string (env NORVA_PG_CONNINFO, key=value form, set by ctest for
// the tests of the "postgres" fixture); empty when unset.
std::string clusterConninfo();

// A database of its own on the test cluster, so that tests never see each other's rows: empty,
// or a copy of `templateName` (CREATE DATABASE ... TEMPLATE, a file copy on the server). Its name
// holds the process and a counter; it is dropped WITH (FORCE) at the end, also when connections
// to it are still open because the test failed.
class ServerDatabase {
  public:
    explicit ServerDatabase(const std::string& templateName = {});
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;

    const std::string& name() const { return name_; }
    // The cluster's connection string with this database in it.
    const std::string& conninfo() const { return conninfo_; }

  private:
    std::string name_;
    std::string conninfo_;
};

}  // namespace testsupport
