// NORVA_FIS.PKG_CONTA_CONTABIL (chart of accounts) and NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL (the
// inconsistencies of the online accounting posting).
//
// The posting notes its inconsistencies in the session (REGISTRA_INCONSISTENCIA), as the ERP's
// package keeps them in a package variable: they survive the rollback of the failed posting.
// GRAVA_INCONSISTENCIA writes them to NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO so a window can list
// them; ZERA_INCONSISTENCIA forgets them.

#include <sqlite3.h>

#include "hostdb/routines/RoutineSupport.h"
#include "hostdb/routines/Routines.h"
#include "platform/db/sqlite/ConnectionContext.h"

namespace hostdb::routines {
namespace {

using db::sqlite::ConnectionContext;
using db::sqlite::contextOf;

// The count key holds how many inconsistencies are noted; each field of entry i lives under
// PKG_INCONSISTENCIA_CONTABIL.i.FIELD, with i starting at 1.
constexpr const char* kCountKey = "PKG_INCONSISTENCIA_CONTABIL.QTDE";
// Same order as REGISTRA_INCONSISTENCIA's arguments and the INSERT's columns: index 0 is a number,
// 1 a date and 2 to 5 are text.
constexpr const char* kFields[] = {"CODIGO_EMPRESA", "DATA",      "CHAVE",
                                   "ESPECIE",        "DOCUMENTO", "DESCRICAO_ERRO"};

// E.g. index 3 and field CHAVE give PKG_INCONSISTENCIA_CONTABIL.3.CHAVE.
std::string fieldKey(long long index, const char* field) {
    return "PKG_INCONSISTENCIA_CONTABIL." + std::to_string(index) + "." + field;
}

long long pendingCount(const ConnectionContext& ctx) {
    auto it = ctx.packageState.find(kCountKey);
    // A missing count key means nothing is noted yet, so the count is 0.
    return it == ctx.packageState.end() ? 0 : it->second.asInteger();
}

void possuiFilhos(sqlite3_context* fn, int, sqlite3_value** argv) {
    guarded(fn, [&] {
        auto code = numberArg(argv[0]);
        // Without a usable code the result is NULL rather than 0.
        if (!code) {
            sqlite3_result_null(fn);
            return;
        }
        db::Variant child = queryValue(
            contextOf(fn).db, "SELECT 1 FROM NORVA_FIS.CONTA_CONTABIL WHERE CODIGO_CONTA_PAI = ?1 LIMIT 1",
            {db::Variant(*code)});
        // The result is 1 when any account names this code as its parent, else 0; LIMIT 1 stops at
        // the first child found.
        sqlite3_result_int(fn, child.isNull() ? 0 : 1);
    });
}

// REGISTRA_INCONSISTENCIA(empresa, data, chave, especie, documento, descricao_erro)
void registraInconsistencia(sqlite3_context* fn, int, sqlite3_value** argv) {
    guarded(fn, [&] {
        ConnectionContext& ctx = contextOf(fn);
        // Appends after the existing entries: with 2 already noted, the new one takes index 3.
        long long index = pendingCount(ctx) + 1;
        auto empresa = numberArg(argv[0]);
        auto data = dateArg(argv[1]);
        // Absent arguments are stored as NULL variants, so each of the six field keys exists for
        // GRAVA_INCONSISTENCIA.
        ctx.packageState[fieldKey(index, kFields[0])] = empresa ? db::Variant(*empresa) : db::Variant();
        ctx.packageState[fieldKey(index, kFields[1])] = data ? db::Variant(*data) : db::Variant();
        for (int f = 2; f < 6; ++f) {
            auto text = textArg(argv[f]);
            ctx.packageState[fieldKey(index, kFields[f])] = text ? db::Variant(*text) : db::Variant();
        }
        // The count is raised only after all fields are stored, so an exception partway leaves the
        // count where it was.
        ctx.packageState[kCountKey] = db::Variant(index);
        sqlite3_result_null(fn);
    });
}

void gravaInconsistencia(sqlite3_context* fn, int, sqlite3_value**) {
    guarded(fn, [&] {
        ConnectionContext& ctx = contextOf(fn);
        const long long n = pendingCount(ctx);
        // Inserts entries 1 to n in order and leaves the session state as it is; only
        // ZERA_INCONSISTENCIA forgets them.
        for (long long i = 1; i <= n; ++i) {
            auto at = [&](int f) { return ctx.packageState[fieldKey(i, kFields[f])]; };
            execute(
                ctx.db,
                "INSERT INTO NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO "
                "(CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                {at(0), at(1), at(2), at(3), at(4), at(5)});
        }
        sqlite3_result_null(fn);
    });
}

void zeraInconsistencia(sqlite3_context* fn, int, sqlite3_value**) {
    ConnectionContext& ctx = contextOf(fn);
    const long long n = pendingCount(ctx);
    for (long long i = 1; i <= n; ++i)
        for (const char* f : kFields) ctx.packageState.erase(fieldKey(i, f));
    ctx.packageState.erase(kCountKey);
    sqlite3_result_null(fn);
}

}  // namespace

void registerAccountingRoutines(ConnectionContext& context) {
    // Each routine is registered under its package-qualified name with its exact argument count.
    context.addRoutine("NORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS", 1, possuiFilhos);
    context.addRoutine("NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.REGISTRA_INCONSISTENCIA", 6,
                       registraInconsistencia);
    context.addRoutine("NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA", 0, gravaInconsistencia);
    context.addRoutine("NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA", 0, zeraInconsistencia);
}

}  // namespace hostdb::routines
