// NORVA.PKG_NORVA (current company, rights), NORVA.SET_NLS_PARAMETERS, NORVA.PERMISSAO_EMPRESA and
// the session id behind norva.norva_session.

#include <sqlite3.h>

#include <cmath>

#include "hostdb/routines/RoutineSupport.h"
#include "hostdb/routines/Routines.h"
#include "platform/db/sqlite/ConnectionContext.h"

namespace hostdb::routines {
namespace {

using db::sqlite::ConnectionContext;
using db::sqlite::contextOf;

constexpr const char* kCompanyKey = "PKG_NORVA.EMPRESA";

void sessionId(sqlite3_context* fn, int, sqlite3_value**) {
    sqlite3_result_int64(fn, contextOf(fn).sessionId);
}

// The conventions of a Brazilian ERP session; the dialect's TO_CHAR and TO_DATE read them.
void setNlsParameters(sqlite3_context* fn, int, sqlite3_value**) {
    ConnectionContext& ctx = contextOf(fn);
    ctx.packageState["NLS_LANGUAGE"] = db::Variant("BRAZILIAN PORTUGUESE");
    ctx.packageState["NLS_TERRITORY"] = db::Variant("BRAZIL");
    ctx.packageState["NLS_NUMERIC_CHARACTERS"] = db::Variant(",.");
    ctx.packageState["NLS_DATE_FORMAT"] = db::Variant("DD/MM/YYYY");
    sqlite3_result_null(fn);
}

void setEmpresa(sqlite3_context* fn, int, sqlite3_value** argv) {
    guarded(fn, [&] {
        ConnectionContext& ctx = contextOf(fn);
        auto code = numberArg(argv[0]);
        // A package variable of type NUMBER(4): the value is rounded as Oracle assigns it.
        ctx.packageState[kCompanyKey] = code ? db::Variant(static_cast<long long>(std::llround(*code))) : db::Variant();
        sqlite3_result_null(fn);
    });
}

// Until the session sets one, the current company is the user's default company.
void getEmpresa(sqlite3_context* fn, int, sqlite3_value**) {
    guarded(fn, [&] {
        ConnectionContext& ctx = contextOf(fn);
        auto it = ctx.packageState.find(kCompanyKey);
        if (it == ctx.packageState.end()) {
            db::Variant preset = queryValue(ctx.db, "SELECT CODIGO_EMPRESA_PADRAO FROM NORVA.USUARIO WHERE USUARIO = ?1",
                                            {db::Variant(ctx.user)});
            it = ctx.packageState.emplace(kCompanyKey, preset).first;
        }
        setResult(fn, it->second);
    });
}

template <const char* Column>
void userRight(sqlite3_context* fn, int, sqlite3_value**) {
    guarded(fn, [&] {
        ConnectionContext& ctx = contextOf(fn);
        std::string sql = std::string("SELECT ") + Column + " FROM NORVA.USUARIO WHERE USUARIO = ?1";
        setResult(fn, queryValue(ctx.db, sql.c_str(), {db::Variant(ctx.user)}));
    });
}
constexpr char kNoInsert[] = "NO_INSERT";
constexpr char kNoUpdate[] = "NO_UPDATE";
constexpr char kNoDelete[] = "NO_DELETE";

void permissaoEmpresa(sqlite3_context* fn, int, sqlite3_value** argv) {
    guarded(fn, [&] {
        ConnectionContext& ctx = contextOf(fn);
        auto code = numberArg(argv[0]);
        if (!code) {
            sqlite3_result_int(fn, 0);
            return;
        }
        db::Variant found = queryValue(ctx.db,
                                       "SELECT 1 FROM NORVA.USUARIO_EMPRESA WHERE USUARIO = ?1 AND CODIGO_EMPRESA = ?2",
                                       {db::Variant(ctx.user), db::Variant(*code)});
        sqlite3_result_int(fn, found.isNull() ? 0 : 1);
    });
}

}  // namespace

void registerSessionRoutines(ConnectionContext& context) {
    context.addFunction("NORVA_SESSION_ID", 0, sessionId);
    context.addRoutine("NORVA.SET_NLS_PARAMETERS", 0, setNlsParameters);
    context.addRoutine("NORVA.PKG_NORVA.SET_EMPRESA", 1, setEmpresa);
    context.addRoutine("NORVA.PKG_NORVA.GET_EMPRESA", 0, getEmpresa);
    context.addRoutine("NORVA.PKG_NORVA.GET_NO_INSERT", 0, userRight<kNoInsert>);
    context.addRoutine("NORVA.PKG_NORVA.GET_NO_UPDATE", 0, userRight<kNoUpdate>);
    context.addRoutine("NORVA.PKG_NORVA.GET_NO_DELETE", 0, userRight<kNoDelete>);
    context.addRoutine("NORVA.PERMISSAO_EMPRESA", 1, permissaoEmpresa);
}

}  // namespace hostdb::routines
