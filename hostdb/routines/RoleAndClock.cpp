// SET ROLE of the embedded database (checked against the hashed role password setting) and the
// server clock, which a setting may shift so that tests can put the server ahead or behind.

#include <sqlite3.h>

#include <cmath>

#include "hostdb/HostDb.h"
#include "hostdb/routines/PasswordHash.h"
#include "hostdb/routines/RoutineSupport.h"
#include "hostdb/routines/Routines.h"
#include "platform/db/Text.h"
#include "platform/db/sqlite/ConnectionContext.h"

namespace hostdb::routines {
namespace {

using db::sqlite::ConnectionContext;
using db::sqlite::contextOf;

db::Variant setting(sqlite3* db, const char* name) {
    return queryValue(db, "SELECT VALOR FROM NORVA.CONFIG_BANCO_EMBUTIDO WHERE PARAMETRO = ?1",
                      {db::Variant(name)});
}

// ORA_SET_ROLE(role, password): what the dialect makes of SET ROLE ... IDENTIFIED BY.
void setRole(sqlite3_context* fn, int, sqlite3_value** argv) {
    guarded(fn, [&] {
        ConnectionContext& ctx = contextOf(fn);
        std::string role = db::upperAscii(db::trimBlanks(textArg(argv[0]).value_or("")));
        if (role != kUserRole) throw RoutineError("ORA-01919: role '" + role + "' does not exist");
        std::string password = textArg(argv[1]).value_or("");
        db::Variant stored = setting(ctx.db, kSettingRolePassword);
        // No password set means the role cannot be enabled: there is no built-in password.
        if (stored.isNull() || !verifyPassword(password, stored.asString()))
            throw RoutineError("ORA-01979: missing or invalid password for role '" + role + "'");
        ctx.packageState["SESSION.ROLE"] = db::Variant(role);
        sqlite3_result_null(fn);
    });
}

double clockShiftSeconds(sqlite3* db) {
    try {
        db::Variant v = setting(db, kSettingClockShift);
        double seconds = 0;
        // A value outside the range the tool accepts was not set by it: the clock stays as it is.
        if (!v.isNull() && db::tryParseFloat(v.asString(), seconds) &&
            std::fabs(seconds) <= kMaxClockShiftSeconds)
            return seconds;
    } catch (const std::exception&) {
        // A folder without the NORVA schema has no settings: the clock is not shifted.
    }
    return 0;
}

}  // namespace

void registerRoleAndClock(ConnectionContext& context) {
    context.addFunction("ORA_SET_ROLE", 2, setRole);
    sqlite3* db = context.db;
    // Read at every call, so a changed setting applies to connections already open.
    context.serverClock = [db] { return db::DateTime::now() + clockShiftSeconds(db) / 86400.0; };
}

}  // namespace hostdb::routines
