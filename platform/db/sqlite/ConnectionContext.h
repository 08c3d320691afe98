#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "../Api.h"
#include "../DateTime.h"
#include "../Variant.h"

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

namespace db::sqlite {

class SequenceStore;

// Per-connection state that the database's own routines and functions work on: what Oracle
// keeps per session (user, package variables, current company) lives here.
struct DB_API ConnectionContext {
    sqlite3* db = nullptr;
    std::string directory;                        // the database folder
    std::string user;                             // database user of the session, upper-case (SQL USER)
    std::int64_t sessionId = 0;                   // unique per connection, also across processes
    std::map<std::string, Variant> packageState;  // package variables by upper-case name
    std::set<std::string> routines;               // upper-case dotted names callable from SQL
    std::function<DateTime()> serverClock;        // SYSDATE; the local clock unless a routine sets it
    SequenceStore* sequences = nullptr;
    // The NEXTVAL of the current row of a statement that reads a sequence more than once, and
    // which of its reads took it; by sequence name and statement key (see the dialect).
    struct RowSequenceValue {
        std::int64_t value = 0;
        std::vector<bool> taken;
    };
    std::map<std::string, RowSequenceValue> rowSequences;

    DateTime sysdate() const { return serverClock ? serverClock() : DateTime::now(); }

    using ScalarFunction = void (*)(sqlite3_context*, int, sqlite3_value**);
    // Registers a routine of the database under its dotted Oracle name (for example
    // "NORVA.PKG_NORVA.GET_EMPRESA"); nArgs -1 takes any number of arguments. The function's
    // user data is this context.
    void addRoutine(std::string_view dottedName, int nArgs, ScalarFunction fn, bool deterministic = false);
    // Registers a plain SQL function (no dotted name), user data this context.
    void addFunction(std::string_view name, int nArgs, ScalarFunction fn, bool deterministic = false);
};

// The SQLite name under which a dotted routine is registered: dots become "__", upper-case.
DB_API std::string routineSqlName(std::string_view dottedName);

// The context a function was registered with.
DB_API ConnectionContext& contextOf(sqlite3_context* fn);

}  // namespace db::sqlite
