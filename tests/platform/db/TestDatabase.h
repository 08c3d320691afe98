#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/sqlite/Connection.h"
#include "platform/db/sqlite/Statement.h"
#include "tests/support/TempFolder.h"

namespace testdb {

// A fresh database folder per test, removed afterwards, with the "Data_Base" component open
// on a connection of its own.
class DatabaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        db::sqlite::ConnectionOptions options;
        options.directory = dir_.string();
        options.createSchemas = {"NORVA", "NORVA_MAT"};
        host_ = db::Session::defaultSession().openConnection(options);
        database_ = std::make_unique<db::Database>("Data_Base");
        database_->attachHandle(host_);
    }

    void TearDown() override {
        database_.reset();
        db::Session::defaultSession().closeConnection(host_);
    }

    // Plain SQLite, for fixtures: nothing of the code under test runs.
    void exec(const std::string& sql) { db::sqlite::execSimple(host_->raw(), sql); }

    db::ParamList selfOpenParams() const {
        db::ParamList p;
        p.set("SERVER NAME", dir_.string());
        p.set("USER NAME", "ana");
        return p;
    }

    testsupport::TempFolder folder_{"norva-test"};
    std::filesystem::path dir_ = folder_.path();
    db::sqlite::Connection* host_ = nullptr;
    std::unique_ptr<db::Database> database_;
};

}  // namespace testdb
