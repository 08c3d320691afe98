#pragma once

// The ERP's role NORVA_USER on a server session, the equivalent of Oracle's SET ROLE ...
// IDENTIFIED BY (hostdb/server/sql/40_security.sql): the server hands out a one-time challenge
// and the client answers it with a proof made from the role password, in the manner of SCRAM, so
// that the password never travels and no server log can hold it.

#include <string>
#include <string_view>

#include "../Api.h"

struct pg_conn;

namespace db::postgres {

// Enables `role` on the connection; refused (ORA-01979) when the password does not match, or when
// the database has none set.
DB_API void enableErpRole(pg_conn* conn, std::string_view role, std::string_view password);

// The verifier the server keeps for a password: "scram-sha256$<iterations>$<salt hex>$<stored key
// hex>", with a fresh random salt. The password cannot be read back from it.
DB_API std::string rolePasswordVerifier(std::string_view password, int iterations = 20000);

}  // namespace db::postgres
