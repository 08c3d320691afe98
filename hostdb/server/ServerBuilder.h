#pragma once

// The ERP database on a PostgreSQL server: the same schemas, rows and sequences as the embedded
// database the builder makes (hostdb/build/Builder.h), with the stored routines and the integrity
// triggers as PL/pgSQL (hostdb/server/sql).

#include <cstdint>
#include <string>

#include "hostdb/build/Builder.h"

struct pg_conn;
namespace db::postgres {
struct ServerCatalogue;
}

namespace hostdb::server {

struct ServerBuildResult {
    long long requisitions = 0;
    long long rows = 0;      // rows copied to the server, all tables
    double seconds = 0;      // the whole creation
    double copySeconds = 0;  // of which copying the rows
};

// What to create: the schemas only, the demo or a generated database (see hostdb/build/Builder.h).
struct ServerContents {
    enum class Kind { Empty, Demo, Generated } kind = Kind::Demo;
    long long requisitions = 0;  // Generated only
    int requisitionDays = 0;     // Generated only; 0: the demo's 400
    std::uint32_t seed = 20240607;
};

// The requisition view of the embedded Oracle DDL as the server makes it: the user's companies
// joined rather than asked of a routine row by row.
std::string serverView(const std::string& oracle);

// Runs the server scripts (hostdb/server/sql) whose names start with `prefix`, and an Oracle
// statement translated for the server.
void runScripts(pg_conn* c, const char* prefix);
void runTranslated(pg_conn* c, const std::string& oracle, const db::postgres::ServerCatalogue& catalogue);
// What this build's database holds beyond its tables, views, indexes and rows: the integrity
// triggers and change notices, the privileges and policies, and the version. The builder makes
// them once the rows are in, an upgrade again once the views and routines are made anew.
void finishServerSchema(pg_conn* c);

// Creates the ERP's schemas in the database `conninfo` names and fills them. Schemas of the ERP
// that already exist are refused, unless told to replace them (DROP SCHEMA ... CASCADE of the
// ERP's schemas only). Everything happens in one transaction: a failure leaves the database as
// it was. Failures raise db::Error (the server's) or std::runtime_error.
ServerBuildResult createServerDatabase(const std::string& conninfo, const ServerContents& contents,
                                       Overwrite overwrite = Overwrite::Refuse);

// The same with the rows of an embedded database that exists (made by hostdb/build/Builder.h):
// every table and the sequences' next numbers. The embedded database is only read.
ServerBuildResult copyToServer(const std::string& conninfo, const std::string& embeddedFolder,
                               Overwrite overwrite = Overwrite::Refuse);

}  // namespace hostdb::server
