#pragma once

// Copying the rows of one table of the embedded database to the same table on a server, with
// COPY FROM STDIN: the fastest way to load rows into PostgreSQL, and exact, since every value
// goes as the text the server reads back as the same value.

#include <string>

struct sqlite3;
struct pg_conn;

namespace hostdb::server {

// Copies every row of schema.table (server names, lower-case) from the embedded database, whose
// schema files are attached under their upper-case names, into the server's table of the same
// columns. Returns the number of rows copied. A failure raises db::Error with the server's text.
long long copyTable(sqlite3* embedded, pg_conn* server, const std::string& schema, const std::string& table);

}  // namespace hostdb::server
