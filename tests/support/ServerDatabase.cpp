#include "tests/support/ServerDatabase.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>

#include "platform/db/postgres/RawConnection.h"

namespace testsupport {

namespace {

std::string uniqueName() {
    static std::atomic<int> counter{0};
    return "norva_test_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

// The cluster's connection string naming another database: in libpq's key=value form the last
// of two equal keys wins, and the name is quoted as a value.
std::string withDatabase(const std::string& conninfo, const std::string& name) {
    return conninfo + " dbname='" + name + "'";
}

}  // namespace

std::string clusterConninfo() {
    const char* c = std::getenv("NORVA_PG_CONNINFO");
    return c ? c : "";
}

ServerDatabase::ServerDatabase(const std::string& templateName) : name_(uniqueName()) {
    const std::string cluster = clusterConninfo();
    if (cluster.empty())
        throw std::runtime_error("NORVA_PG_CONNINFO is not set: run the server tests through ctest");
    db::postgres::RawConnection c(cluster);
    std::string sql = "CREATE DATABASE " + db::postgres::quotedIdentifier(c.get(), name_);
    if (!templateName.empty()) sql += " TEMPLATE " + db::postgres::quotedIdentifier(c.get(), templateName);
    db::postgres::exec(c.get(), sql);
    conninfo_ = withDatabase(cluster, name_);
}

ServerDatabase::~ServerDatabase() {
    try {
        db::postgres::RawConnection c(clusterConninfo());
        db::postgres::exec(c.get(), "DROP DATABASE IF EXISTS " +
                                        db::postgres::quotedIdentifier(c.get(), name_) + " WITH (FORCE)");
    } catch (...) {
        // The cluster is thrown away after the tests; a database left behind goes with it.
    }
}

}  // namespace testsupport
