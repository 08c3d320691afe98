#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/sqlite/Connection.h"
#include "platform/db/sqlite/Statement.h"
#include "tests/support/TempFolder.h"

namespace dialect_test {

// A fresh database folder with every schema of the ERP, the "Data_Base" component attached to
// it, and fake routines of the host schema that record how they were called.
class DialectFixture : public ::testing::Test {
  public:
    // Calls of the fake routines, in order: "NAME(arg,arg)".
    static std::vector<std::string>& calls();

  protected:
    void SetUp() override;
    void TearDown() override;

    // Plain SQLite for fixtures: nothing of the code under test runs.
    void exec(const std::string& sql) { db::sqlite::execSimple(host_->raw(), sql); }
    db::sqlite::ConnectionContext& context() { return host_->context(); }

    // Runs an Oracle statement through the engine and returns the rows, each as the values'
    // texts joined with '|' (NULL as "~").
    std::vector<std::string> rows(const std::string& oracleSql,
                                  const std::vector<std::pair<std::string, db::Variant>>& params = {});
    // The one value of a one-row, one-column result, as text (NULL as "~").
    std::string value(const std::string& oracleSql,
                      const std::vector<std::pair<std::string, db::Variant>>& params = {});
    int execute(const std::string& oracleSql,
                const std::vector<std::pair<std::string, db::Variant>>& params = {});

    testsupport::TempFolder folder_{"norva-dialect"};
    std::filesystem::path dir_ = folder_.path();
    db::sqlite::Connection* host_ = nullptr;
    std::unique_ptr<db::Database> database_;
};

std::string text(const db::Variant& v);

}  // namespace dialect_test
