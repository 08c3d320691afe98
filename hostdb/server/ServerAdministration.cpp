/*
 * Two administrator commands on the ERP's PostgreSQL database, each opening its own connection and
 * doing its writes in one transaction through inTransaction. grantUser checks and lower-cases the
 * ERP name and requires the norva_user role. It may create the login role, grants it CONNECT on
 * the current database and membership in norva_user, and reports whether NORVA.USUARIO knows the
 * name. setServerRolePassword stores a password verifier in norva.config_banco_embutido.
 */
#include "hostdb/server/ServerAdministration.h"

#include <stdexcept>
#include <vector>

#include "hostdb/HostDb.h"
#include "platform/db/Text.h"
#include "platform/db/postgres/RawConnection.h"
#include "platform/db/postgres/RoleEnabling.h"

namespace hostdb::server {
namespace {

using db::postgres::exec;
using db::postgres::Param;
using db::postgres::quotedIdentifier;

// An ERP user name as NORVA.USUARIO keeps it: at most 30 characters, no blanks or control
// characters (a dot, as in JOAO.LIMA, is fine: the role's name is always quoted).
std::string roleOf(const std::string& name) {
    // The name is checked before any connection opens, so a bad name fails without touching the
    // server.
    if (name.empty() || name.size() > 30)
        throw std::runtime_error("An ERP user name has 1 to 30 characters, not '" + name + "'");
    // Every byte up to the blank, DEL (127) and the double quote are refused; bytes above 127
    // pass.
    for (unsigned char c : name)
        if (c <= ' ' || c == 127 || c == '"')
            throw std::runtime_error("An ERP user name holds no blanks, quotes or control characters: '" +
                                     name + "'");
    // The role is the lower-case form: JOAO.LIMA becomes joao.lima.
    return db::lowerAscii(name);
}

bool roleExists(pg_conn* c, const std::string& role) {
    // Compared exactly with rolname, so callers pass the already lowered name.
    return exec(c, "SELECT 1 FROM pg_roles WHERE rolname = $1", {Param::text(role)}).rows() > 0;
}

// Any exception from `work` causes a ROLLBACK and is rethrown unchanged. A failing ROLLBACK is
// swallowed so that the first error is the one that surfaces.
template <typename Work>
void inTransaction(pg_conn* c, Work work) {
    exec(c, "BEGIN");
    try {
        work();
        exec(c, "COMMIT");
    } catch (...) {
        try {
            exec(c, "ROLLBACK");
        } catch (...) {
            // The connection is gone; the server rolls back by itself.
        }
        throw;
    }
}

}  // namespace

GrantedUser grantUser(const std::string& conninfo, const std::string& name, bool createLogin,
                      const std::optional<std::string>& loginPassword) {
    GrantedUser out;
    out.role = roleOf(name);
    db::postgres::RawConnection connection(conninfo);
    pg_conn* c = connection.get();
    if (!roleExists(c, "norva_user"))
        throw std::runtime_error(
            "The database has no ERP role norva_user: create the ERP's schemas first "
            "(norvadb create --server)");
    // Quoted once and reused, so the name reaches SQL only as a quoted identifier.
    const std::string quoted = quotedIdentifier(c, out.role);
    inTransaction(c, [&] {
        // Checked inside the transaction, so the check and the CREATE ROLE see the same state.
        if (!roleExists(c, out.role)) {
            if (!createLogin)
                throw std::runtime_error("The login role " + quoted +
                                         " does not exist; --create-login makes it");
            std::string sql = "CREATE ROLE " + quoted + " LOGIN";
            // An absent or empty password makes a login role with no password.
            if (loginPassword && !loginPassword->empty())
                sql += " PASSWORD " + db::postgres::encryptedPasswordLiteral(c, out.role, *loginPassword);
            exec(c, sql);
            out.created = true;
        }
        // The name is asked of the server, so the grant covers whichever database `conninfo`
        // reached.
        const std::string database(exec(c, "SELECT current_database()").value(0, 0));
        exec(c, "GRANT CONNECT ON DATABASE " + quotedIdentifier(c, database) + " TO " + quoted);
        // Granted once: a second GRANT of the same membership changes nothing but the catalogue row.
        if (exec(c, "SELECT pg_has_role($1, 'norva_user', 'MEMBER')", {Param::text(out.role)}).value(0, 0) !=
            "t")
            exec(c, "GRANT norva_user TO " + quoted);
        // Looked up in upper case: joao.lima is searched as JOAO.LIMA.
        out.knownToErp =
            exec(c, "SELECT 1 FROM norva.usuario WHERE usuario = $1", {Param::text(db::upperAscii(out.role))})
                .rows() > 0;
    });
    return out;
}

void setServerRolePassword(const std::string& conninfo, const std::string& password) {
    // The verifier is computed before connecting; only it is written to the table.
    const std::string verifier = db::postgres::rolePasswordVerifier(password);
    db::postgres::RawConnection connection(conninfo);
    pg_conn* c = connection.get();
    // The table's integrity trigger refuses a second row before any ON CONFLICT could act.
    inTransaction(c, [&] {
        const std::vector<Param> values = {Param::text(kSettingRolePassword), Param::text(verifier)};
        // Update first; no affected row means the parameter has no row yet, so it is inserted
        // inside the same transaction.
        if (exec(c, "UPDATE norva.config_banco_embutido SET valor = $2 WHERE parametro = $1", values)
                .affectedRows() == 0)
            exec(c, "INSERT INTO norva.config_banco_embutido (parametro, valor) VALUES ($1, $2)", values);
    });
}

}  // namespace hostdb::server
