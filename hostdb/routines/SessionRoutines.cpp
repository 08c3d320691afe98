// NORVA.PKG_NORVA (current company, rights), NORVA.SET_NLS_PARAMETERS, NORVA.PERMISSAO_EMPRESA and
// the session id behind norva.norva_session.

#include <sqlite3.h>

#include <cmath>
#include <set>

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
        ctx.packageState[kCompanyKey] =
            code ? db::Variant(static_cast<long long>(std::llround(*code))) : db::Variant();
        sqlite3_result_null(fn);
    });
}

// Until the session sets one, the current company is the user's default company.
void getEmpresa(sqlite3_context* fn, int, sqlite3_value**) {
    guarded(fn, [&] {
        ConnectionContext& ctx = contextOf(fn);
        auto it = ctx.packageState.find(kCompanyKey);
        if (it == ctx.packageState.end()) {
            db::Variant preset =
                queryValue(ctx.db, "SELECT CODIGO_EMPRESA_PADRAO FROM NORVA.USUARIO WHERE USUARIO = ?1",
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

// The companies the session's user may work with.
using Companies = std::set<double>;
Companies companiesOf(const ConnectionContext& ctx) {
    Companies companies;
    for (const db::Variant& code :
         queryColumn(ctx.db, "SELECT CODIGO_EMPRESA FROM NORVA.USUARIO_EMPRESA WHERE USUARIO = ?1",
                     {db::Variant(ctx.user)}))
        if (!code.isNull()) companies.insert(code.asFloat());
    return companies;
}

void resultPermitted(sqlite3_context* fn, sqlite3_value* company, const Companies& companies) {
    auto code = numberArg(company);
    sqlite3_result_int(fn, code && companies.count(*code) ? 1 : 0);
}

void permissaoEmpresa(sqlite3_context* fn, int, sqlite3_value** argv) {
    guarded(fn, [&] { resultPermitted(fn, argv[0], companiesOf(contextOf(fn))); });
}

// NORVA.PERMISSAO_EMPRESA for views that ask it for every row: the user's companies are read once
// per statement and kept on the second argument, a constant.
void empresaPermitida(sqlite3_context* fn, int, sqlite3_value** argv) {
    guarded(fn, [&] {
        if (const auto* kept = static_cast<const Companies*>(sqlite3_get_auxdata(fn, 1))) {
            resultPermitted(fn, argv[0], *kept);
            return;
        }
        const Companies companies = companiesOf(contextOf(fn));
        resultPermitted(fn, argv[0], companies);
        sqlite3_set_auxdata(fn, 1, new Companies(companies),
                            [](void* p) { delete static_cast<Companies*>(p); });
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
    context.addFunction("NORVA_EMPRESA_PERMITIDA", 2, empresaPermitida);
}

}  // namespace hostdb::routines
