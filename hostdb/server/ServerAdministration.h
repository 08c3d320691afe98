#pragma once

// The administrator's commands for the ERP database on a PostgreSQL server: ERP users and the
// role password (see hostdb/server/sql/40_security.sql for what they give).

#include <optional>
#include <string>

namespace hostdb::server {

struct GrantedUser {
    std::string role;         // the login role, as the server names it (the ERP name in lower case)
    bool created = false;     // the login role was made now
    bool knownToErp = false;  // NORVA.USUARIO has a row for the name (companies, rights)
};

// Makes the ERP user NAME (Oracle's USER: the login role's name in upper case) a member of
// norva_user, able to connect to the database. With `createLogin`, a missing login role is made,
// with `loginPassword` when one is given (sent already hashed, as psql's \password does);
// without it a missing login role is refused. Failures raise db::Error or std::runtime_error.
GrantedUser grantUser(const std::string& conninfo, const std::string& name, bool createLogin,
                      const std::optional<std::string>& loginPassword = std::nullopt);

// Sets the role password of NORVA_USER: the server keeps only its verifier, computed here.
void setServerRolePassword(const std::string& conninfo, const std::string& password);

}  // namespace hostdb::server
