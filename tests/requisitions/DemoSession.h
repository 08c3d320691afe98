#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "hostdb/HostDb.h"
#include "hostdb/build/Builder.h"
#include "hostdb/server/ServerBuilder.h"
#include "platform/db/Database.h"
#include "platform/db/Session.h"
#include "platform/db/postgres/Connection.h"
#include "platform/db/postgres/RawConnection.h"
#include "platform/db/sqlite/Connection.h"
#include "platform/db/sqlite/Statement.h"
#include "tests/support/ServerDatabase.h"
#include "tests/support/TempFolder.h"

namespace reqtest {

// Where the demo database lives: a folder of the embedded engine, or a PostgreSQL server (the
// test cluster, see tests/support/ServerDatabase.h).
enum class Backend { Embedded, Server };

inline const char* backendName(Backend backend) { return backend == Backend::Server ? "Server" : "Embedded"; }

// A demo database in a folder of its own, removed at the end.
struct DemoFolder {
    explicit DemoFolder(const std::string& prefix) : folder(prefix), path(folder.path()) {
        hostdb::createDemoDatabase(path.string());
    }
    testsupport::TempFolder folder;
    std::filesystem::path path;
};

// The server demo, built once per process into a database every server demo is copied from.
inline const std::string& serverDemoTemplate() {
    static const testsupport::ServerDatabase demo;
    static const bool built = (hostdb::server::createServerDatabase(demo.conninfo(), {}), true);
    (void)built;
    return demo.name();
}

// A demo database of its own on the backend, removed at the end. Beside a server database there
// is a folder too, for the files tests write.
struct DemoDatabase {
    DemoDatabase(Backend backend, const std::string& prefix) : backend(backend) {
        if (backend == Backend::Embedded) {
            embedded = std::make_unique<DemoFolder>(prefix);
            path = embedded->path;
        } else {
            server = std::make_unique<testsupport::ServerDatabase>(serverDemoTemplate());
            files = std::make_unique<testsupport::TempFolder>(prefix);
            path = files->path();
        }
    }
    std::string conninfo() const { return server ? server->conninfo() : std::string(); }

    Backend backend;
    std::unique_ptr<DemoFolder> embedded;
    std::unique_ptr<testsupport::ServerDatabase> server;
    std::unique_ptr<testsupport::TempFolder> files;
    std::filesystem::path path;  // the embedded database's folder, or the server's files folder
};

// A connection to it as the demo user (on the server: the login of the connection string) with
// the "Data_Base" component attached, as the host hands it to the library.
struct DemoSession {
    explicit DemoSession(const std::filesystem::path& folder, const std::string& user = hostdb::kDemoUser) {
        openEmbedded(folder, user);
    }
    explicit DemoSession(const DemoDatabase& demo, const std::string& user = hostdb::kDemoUser)
        : backend(demo.backend) {
        if (demo.backend == Backend::Embedded) {
            openEmbedded(demo.path, user);
            return;
        }
        db::postgres::ConnectionOptions options;
        options.conninfo = demo.conninfo();
        server = db::Session::defaultSession().openConnection(options);
        host = server;
        attach();
    }
    ~DemoSession() {
        database.reset();
        db::Session::defaultSession().closeConnection(host);
    }
    DemoSession(const DemoSession&) = delete;
    DemoSession& operator=(const DemoSession&) = delete;

    // Runs SQL of the backend itself (SQLite's or PostgreSQL's), not the ERP's Oracle SQL.
    void exec(const std::string& sql) const {
        host->finishPendingReads();
        if (embedded)
            db::sqlite::execSimple(embedded->raw(), sql);
        else
            db::postgres::exec(server->raw(), sql);
    }

    Backend backend = Backend::Embedded;
    db::Connection* host = nullptr;
    db::sqlite::Connection* embedded = nullptr;  // one of the two
    db::postgres::Connection* server = nullptr;
    std::unique_ptr<db::Database> database;

  private:
    void openEmbedded(const std::filesystem::path& folder, const std::string& user) {
        db::sqlite::ConnectionOptions options;
        options.directory = folder.string();
        options.user = user;
        embedded = db::Session::defaultSession().openConnection(options);
        host = embedded;
        attach();
    }
    void attach() {
        database = std::make_unique<db::Database>("Data_Base");
        database->attachHandle(host);
    }
};

}  // namespace reqtest
