/*
 * Registers SQLite scalar functions with the ConnectionContext as their user data, so contextOf
 * can recover it inside each call; dotted routine names are mapped to SQLite function names and
 * recorded.
 */
#include "ConnectionContext.h"

#include <sqlite3.h>

#include "../Error.h"
#include "../Text.h"

namespace db::sqlite {

// For example, "pkg.get_x" becomes "PKG__GET_X".
std::string routineSqlName(std::string_view dottedName) {
    std::string out;
    for (char c : upperAscii(dottedName)) {
        if (c == '.')
            out += "__";
        else
            out += c;
    }
    return out;
}

void ConnectionContext::addFunction(std::string_view name, int nArgs, ScalarFunction fn, bool deterministic) {
    int flags = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0);
    std::string n(name);
    // This context's address is stored with the function, so the context must stay at that address
    // while the handle is open.
    int rc = sqlite3_create_function_v2(db, n.c_str(), nArgs, flags, this, fn, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw Error(ErrorKind::Connection, "Cannot register function " + n, rc, sqlite3_errmsg(db));
}

void ConnectionContext::addRoutine(std::string_view dottedName, int nArgs, ScalarFunction fn,
                                   bool deterministic) {
    addFunction(routineSqlName(dottedName), nArgs, fn, deterministic);
    // Recorded in dotted form only after registration succeeded.
    routines.insert(upperAscii(dottedName));
}

ConnectionContext& contextOf(sqlite3_context* fn) {
    return *static_cast<ConnectionContext*>(sqlite3_user_data(fn));
}

}  // namespace db::sqlite
