#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/db/postgres/RawConnection.h"
#include "tests/support/ServerDatabase.h"

namespace testpg {

// The cluster ctest starts for these tests (the "postgres" fixture).
inline std::string serverConninfo() {
    const char* conninfo = std::getenv("NORVA_PG_CONNINFO");
    return conninfo ? conninfo : "";
}

// A database of its own on the test cluster per test, and one connection to it: tests running
// at once never see each other's schemas.
class ServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(serverConninfo().empty())
            << "NORVA_PG_CONNINFO is not set: run these tests through ctest";
        database_.emplace();
        connection_.emplace(database_->conninfo());
    }

    pg_conn* conn() const { return connection_->get(); }
    // The connection string of the test's database.
    const std::string& conninfo() const { return database_->conninfo(); }

    // The first value of a query's result, which must not be NULL.
    std::string scalar(const std::string& sql) {
        db::postgres::RawResult r = db::postgres::exec(conn(), sql);
        EXPECT_EQ(r.rows(), 1) << sql;
        EXPECT_FALSE(r.isNull(0, 0)) << sql;
        return std::string(r.value(0, 0));
    }

  private:
    std::optional<testsupport::ServerDatabase> database_;
    std::optional<db::postgres::RawConnection> connection_;
};

}  // namespace testpg
