#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "hostdb/HostDb.h"
#include "hostdb/build/Builder.h"
#include "platform/db/Database.h"
#include "platform/db/sqlite/Connection.h"
#include "platform/db/sqlite/Statement.h"
#include "tests/support/TempFolder.h"

namespace sessiontest {

// An empty ERP database per test (schemas, configuration row, sequences), a host connection as
// the demo user, and the "Data_Base" component attached to it. `sent` records every statement.
class ErpDatabaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        hostdb::createEmptyDatabase(dir_.string());
        db::sqlite::ConnectionOptions options;
        options.directory = dir_.string();
        options.user = hostdb::kDemoUser;
        host_ = db::Session::defaultSession().openConnection(options);
        host_->trace = [this](std::string_view s) { sent.emplace_back(s); };
        if (attachDataBase) {
            database_ = std::make_unique<db::Database>("Data_Base");
            database_->attachHandle(host_);
        }
    }

    void TearDown() override {
        database_.reset();
        db::Session::defaultSession().closeConnection(host_);
    }

    void exec(const std::string& sql) { db::sqlite::execSimple(host_->raw(), sql); }

    bool attachDataBase = true;
    testsupport::TempFolder folder_{"norva-session"};
    std::filesystem::path dir_ = folder_.path();
    db::sqlite::Connection* host_ = nullptr;
    std::unique_ptr<db::Database> database_;
    std::vector<std::string> sent;
};

}  // namespace sessiontest
