#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "hostdb/HostDb.h"
#include "hostdb/build/Builder.h"
#include "platform/db/Database.h"
#include "platform/db/Session.h"
#include "platform/db/sqlite/Connection.h"
#include "platform/db/sqlite/Statement.h"
#include "tests/support/TempFolder.h"

namespace reqtest {

// A demo database in a folder of its own, removed at the end.
struct DemoFolder {
    explicit DemoFolder(const std::string& prefix) : folder(prefix), path(folder.path()) {
        hostdb::createDemoDatabase(path.string());
    }
    testsupport::TempFolder folder;
    std::filesystem::path path;
};

// A connection to it as the demo user with the "Data_Base" component attached, as the host
// hands it to the library.
struct DemoSession {
    explicit DemoSession(const std::filesystem::path& folder, const std::string& user = hostdb::kDemoUser) {
        db::sqlite::ConnectionOptions options;
        options.directory = folder.string();
        options.user = user;
        host = db::Session::defaultSession().openConnection(options);
        database = std::make_unique<db::Database>("Data_Base");
        database->attachHandle(host);
    }
    ~DemoSession() {
        database.reset();
        db::Session::defaultSession().closeConnection(host);
    }
    DemoSession(const DemoSession&) = delete;
    DemoSession& operator=(const DemoSession&) = delete;
    void exec(const std::string& sql) const { db::sqlite::execSimple(host->raw(), sql); }

    db::sqlite::Connection* host = nullptr;
    std::unique_ptr<db::Database> database;
};

}  // namespace reqtest
