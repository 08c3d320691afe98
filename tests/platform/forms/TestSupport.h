#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/sqlite/Connection.h"
#include "platform/forms/HeadlessApplication.h"
#include "tests/support/TempFolder.h"

namespace formstest {

// A fresh embedded database on the alias "Data_Base" and a headless application object.
class Fixture {
  public:
    Fixture();
    ~Fixture();

    forms::HeadlessApplication app;
    db::Database& database() { return *database_; }
    // A query with cached updates over a statement, opened.
    std::unique_ptr<db::Query> open(const std::string& sql);
    void exec(const std::string& sql);

  private:
    testsupport::TempFolder dir_{"norva-forms"};
    db::sqlite::Connection* connection_ = nullptr;
    std::unique_ptr<db::Database> database_;
    forms::ApplicationScope scope_{app};
};

}  // namespace formstest
