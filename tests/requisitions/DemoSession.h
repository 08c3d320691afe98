#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "hostdb/HostDb.h"
#include "hostdb/build/Builder.h"
#include "hostdb/server/ServerBuilder.h"
#include "platform/db/Database.h"
#include "platform/db/DateTime.h"
#include "platform/db/Session.h"
#include "platform/db/Text.h"
#include "platform/db/postgres/Connection.h"
#include "platform/db/postgres/RawConnection.h"
#include "platform/db/sqlite/Connection.h"
#include "platform/db/sqlite/Statement.h"
#include "tests/support/ErpUser.h"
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

// The server demo, built once per process into a database every server demo is copied from,
// with this process's role password.
inline const std::string& serverDemoTemplate() {
    static const testsupport::ServerDatabase demo;
    static const bool built =
        (hostdb::server::createServerDatabase(demo.conninfo(), {}),
         hostdb::server::setServerRolePassword(demo.conninfo(), testsupport::testRolePassword()), true);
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

// On the server a database user is a login role of the cluster, an ERP user of `conninfo`'s
// database as norvadb grant-user makes it (the owner of the database is not one). Returns the
// connection string that logs in as it.
inline std::string serverUser(const std::string& conninfo, const std::string& user) {
    return testsupport::erpUserConninfo(conninfo, user);
}

// A connection to it as the demo user (on the server: the login of the connection string) with
// the "Data_Base" component attached, as the host hands it to the library.
struct DemoSession {
    // Another workstation's connection is not attached: the library's component is one. Another
    // program of the ERP (the purchasing side, its administrators) is not attached either, and on
    // the server logs in as the database's owner, whom neither the user's companies nor the
    // administration tables' locks hold.
    enum class Attach { DataBase, None, OtherProgram };

    explicit DemoSession(const std::filesystem::path& folder, const std::string& user = hostdb::kDemoUser) {
        openEmbedded(folder, user);
        attach();
    }
    explicit DemoSession(const DemoDatabase& demo, const std::string& user = hostdb::kDemoUser,
                         Attach attaching = Attach::DataBase)
        : backend(demo.backend) {
        if (demo.backend == Backend::Embedded) {
            openEmbedded(demo.path, user);
        } else {
            db::postgres::ConnectionOptions options;
            if (attaching == Attach::OtherProgram) {
                options.conninfo = demo.conninfo();
            } else {
                options.conninfo = serverUser(demo.conninfo(), user);
                // The host enables the ERP's role, as the ERP does when it opens its connection.
                options.rolePassword = testsupport::testRolePassword();
            }
            server = db::Session::defaultSession().openConnection(options);
            host = server;
            ownerConninfo = demo.conninfo();
        }
        if (attaching == Attach::DataBase) attach();
    }
    ~DemoSession() {
        database.reset();
        db::Session::defaultSession().closeConnection(host);
    }
    DemoSession(const DemoSession&) = delete;
    DemoSession& operator=(const DemoSession&) = delete;

    // Runs SQL of the backend itself (SQLite's or PostgreSQL's), not the ERP's Oracle SQL, as the
    // database's administrator would: on the server through a connection of the owner (the ERP
    // user may not change the configuration, the users or the catalogues), which gives up rather
    // than wait long for a lock the session holds.
    void exec(const std::string& sql) const {
        host->finishPendingReads();
        if (embedded) return db::sqlite::execSimple(embedded->raw(), sql);
        if (!owner) {
            owner = std::make_unique<db::postgres::RawConnection>(ownerConninfo);
            db::postgres::exec(owner->get(), "SET lock_timeout = '20s'");
        }
        db::postgres::exec(owner->get(), sql);
    }

    // A date in the native SQL of exec: the embedded database stores the day number, the server a
    // timestamp (to the second, as Oracle's DATE).
    std::string dateLiteral(double day) const {
        char text[64];
        if (embedded) {
            std::snprintf(text, sizeof text, "%.8f", day);
            return text;
        }
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
        const db::DateTime at(day);
        at.decode(y, mo, d);
        at.decodeTime(h, mi, s, ms);
        std::snprintf(text, sizeof text, "TIMESTAMP '%04d-%02d-%02d %02d:%02d:%02d'", y, mo, d, h, mi, s);
        return text;
    }
    // Bytes given in hex digits, in the native SQL of exec.
    std::string bytesLiteral(const std::string& hex) const {
        return embedded ? "x'" + hex + "'" : "'\\x" + hex + "'::bytea";
    }

    // Makes every `event` (INSERT, UPDATE or DELETE) on the table of NORVA_MAT refuse with
    // `message`, as a database refusing the statement would, until dropFailure(name).
    void failOn(const std::string& name, const std::string& event, const std::string& table,
                const std::string& message) const {
        if (embedded) {
            exec("CREATE TRIGGER NORVA_MAT." + name + " BEFORE " + event + " ON " + table +
                 " BEGIN SELECT RAISE(ABORT, '" + message + "'); END");
            return;
        }
        exec("CREATE FUNCTION norva_mat." + name +
             "() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RAISE EXCEPTION USING MESSAGE = '" + message +
             "'; END$$");
        exec("CREATE TRIGGER " + name + " BEFORE " + event + " ON norva_mat." + table +
             " FOR EACH ROW EXECUTE FUNCTION norva_mat." + name + "()");
    }
    void dropFailure(const std::string& name) const {
        exec(embedded ? "DROP TRIGGER IF EXISTS NORVA_MAT." + name
                      : "DROP FUNCTION IF EXISTS norva_mat." + name + "() CASCADE");
    }

    Backend backend = Backend::Embedded;
    db::Connection* host = nullptr;
    db::sqlite::Connection* embedded = nullptr;  // one of the two
    db::postgres::Connection* server = nullptr;
    std::unique_ptr<db::Database> database;
    std::string ownerConninfo;                                   // the server database's owner
    mutable std::unique_ptr<db::postgres::RawConnection> owner;  // opened by the first exec

  private:
    void openEmbedded(const std::filesystem::path& folder, const std::string& user) {
        db::sqlite::ConnectionOptions options;
        options.directory = folder.string();
        options.user = user;
        embedded = db::Session::defaultSession().openConnection(options);
        host = embedded;
    }
    void attach() {
        database = std::make_unique<db::Database>("Data_Base");
        database->attachHandle(host);
    }
};

}  // namespace reqtest
