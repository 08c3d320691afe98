#pragma once

// ERP users of a database on the test cluster, as norvadb grant-user makes them, and the role
// password the tests' databases get.

#include <random>
#include <string>

#include "hostdb/server/ServerAdministration.h"
#include "platform/db/Text.h"

namespace testsupport {

// The connection string logging in as `role`: in libpq's key=value form the last of two equal
// keys wins, and the value is quoted (a backslash or a quote in it escaped).
inline std::string withUser(const std::string& conninfo, const std::string& role) {
    std::string value;
    for (char ch : role) {
        if (ch == '\\' || ch == '\'') value += '\\';
        value += ch;
    }
    return conninfo + " user='" + value + "'";
}

// A role password as the library accepts it, made for this test process: none is built in.
inline const std::string& testRolePassword() {
    static const std::string password = [] {
        std::random_device rd;
        std::string out = "Pw_";
        for (int i = 0; i < 16; ++i) out += "abcdefghijkmnpqrstuvwxyz23456789"[rd() % 32];
        return out;
    }();
    return password;
}

// Makes `name` an ERP user of `conninfo`'s database, its login role made when missing (roles
// belong to the cluster: another test process may be making the same one at the same moment, so
// a failed attempt is tried again). Returns the connection string that logs in as it.
inline std::string erpUserConninfo(const std::string& conninfo, const std::string& name) {
    for (int attempt = 0;; ++attempt) {
        try {
            hostdb::server::grantUser(conninfo, name, true);
            break;
        } catch (const std::exception&) {
            if (attempt == 3) throw;
        }
    }
    return withUser(conninfo, db::lowerAscii(name));
}

}  // namespace testsupport
