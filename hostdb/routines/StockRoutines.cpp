// Stock and purchasing figures of NORVA_MAT (the material panel of the requisition form) and the
// service-order description of NORVA_MAN that the requisition view shows.

#include <sqlite3.h>

#include <cmath>
#include <limits>

#include "hostdb/routines/RoutineSupport.h"
#include "hostdb/routines/Routines.h"
#include "platform/db/DateTime.h"
#include "platform/db/sqlite/ConnectionContext.h"

namespace hostdb::routines {
namespace {

using db::Variant;
using db::sqlite::ConnectionContext;
using db::sqlite::contextOf;

// First day of the month `monthsBack` months before the month of `day`; no earlier than
// 01/01/0001, before which nothing is stored (the server counts those months, empty, too).
double monthStart(double day, int monthsBack) {
    int y = 0, m = 0, d = 0;
    db::DateTime(day).decode(y, m, d);
    int index = y * 12 + (m - 1) - monthsBack;
    if (index < 12) return db::DateTime::fromDate(1, 1, 1).days();
    return db::DateTime::fromDate(index / 12, index % 12 + 1, 1).days();
}

// Arguments that are NULL make the whole figure NULL, as in the ERP's functions.
template <std::size_t N>
bool anyNull(sqlite3_value** argv, const int (&indexes)[N]) {
    for (int i : indexes)
        if (isNull(argv[i])) return true;
    return false;
}

// Issues of whole days: the period's last day counts to its end, whatever time the caller's
// date carries (the ERP passes LAST_DAY(ADD_MONTHS(SYSDATE, -1)), which keeps the time of day).
double issues(sqlite3* db, double material, double from, double to, double company) {
    return queryValue(db,
                      "SELECT COALESCE(SUM(QUANTIDADE), 0) FROM NORVA_MAT.MOVIMENTO_ESTOQUE "
                      "WHERE CODIGO_MATERIAL = ?1 AND TIPO = 'S' AND DATA >= ?2 AND DATA < ?3 "
                      "AND (?4 = 0 OR CODIGO_EMPRESA = ?4)",
                      {Variant(material), Variant(std::floor(from)), Variant(std::floor(to) + 1.0),
                       Variant(company)})
        .asFloat();
}

// ESTOQUE_ATUAL_ALMOXARIFADO(material, almoxarifado, data): entries less issues up to the date.
void estoqueAtual(sqlite3_context* fn, int, sqlite3_value** argv) {
    guarded(fn, [&] {
        if (anyNull(argv, {0, 1, 2})) return sqlite3_result_null(fn);
        setResult(
            fn, queryValue(contextOf(fn).db,
                           "SELECT COALESCE(SUM(CASE TIPO WHEN 'E' THEN QUANTIDADE ELSE -QUANTIDADE END), 0) "
                           "FROM NORVA_MAT.MOVIMENTO_ESTOQUE "
                           "WHERE CODIGO_MATERIAL = ?1 AND CODIGO_ALMOXARIFADO = ?2 AND DATA <= ?3",
                           {Variant(*numberArg(argv[0])), Variant(*numberArg(argv[1])),
                            Variant(*dateArg(argv[2]))}));
    });
}

// SAIDAS(material, data_inicial, data_final, empresa): quantity issued from the first to the last
// day (company 0: all).
void saidas(sqlite3_context* fn, int, sqlite3_value** argv) {
    guarded(fn, [&] {
        if (anyNull(argv, {0, 1, 2})) return sqlite3_result_null(fn);
        sqlite3_result_double(fn, issues(contextOf(fn).db, *numberArg(argv[0]), *dateArg(argv[1]),
                                         *dateArg(argv[2]), numberArg(argv[3]).value_or(0)));
    });
}

// CONSUMO_MEDIO_TRIMESTRE(material, data, empresa): monthly average of the issues of the three
// whole months before the month of the date.
void consumoMedioTrimestre(sqlite3_context* fn, int, sqlite3_value** argv) {
    guarded(fn, [&] {
        if (anyNull(argv, {0, 1})) return sqlite3_result_null(fn);
        double day = *dateArg(argv[1]);
        double total = issues(contextOf(fn).db, *numberArg(argv[0]), monthStart(day, 3),
                              monthStart(day, 0) - 1.0, numberArg(argv[2]).value_or(0));
        sqlite3_result_double(fn, std::round(total / 3.0 * 10000.0) / 10000.0);
    });
}

// QUANTIDADE_SOLICITACAO(material, almoxarifado, empresa, data, ano, numero): quantity of the
// other requisitions still waiting to be bought, as the pending-requisitions window lists them:
// approved or awaiting approval, not taken up by a purchase item, dated on or before the day of
// the date (no date: any day); 0 means any warehouse or company. With write-offs in use a
// requisition written off by that day is done; without them, one whose process names an
// existing purchase order is.
constexpr const char* kPendentesComBaixa =
    "SELECT COALESCE(SUM(S.QUANTIDADE), 0) FROM NORVA_MAT.SOLICITACAO_COMPRA S "
    "WHERE S.CODIGO_MATERIAL = ?1 AND S.DATA < ?4 "
    "AND S.APROVADO IN ('S', 'P') AND S.ID_ITEM_COMPRA IS NULL "
    "AND (?2 = 0 OR S.CODIGO_ALMOXARIFADO = ?2) AND (?3 = 0 OR S.CODIGO_EMPRESA = ?3) "
    "AND NOT (S.ANO_SOLICITACAO IS ?5 AND S.NUMERO_SOLICITACAO IS ?6) "
    "AND (S.DATA_BAIXA IS NULL OR S.DATA_BAIXA >= ?4)";
constexpr const char* kPendentesSemBaixa =
    "SELECT COALESCE(SUM(S.QUANTIDADE), 0) FROM NORVA_MAT.SOLICITACAO_COMPRA S "
    "WHERE S.CODIGO_MATERIAL = ?1 AND S.DATA < ?4 "
    "AND S.APROVADO IN ('S', 'P') AND S.ID_ITEM_COMPRA IS NULL "
    "AND (?2 = 0 OR S.CODIGO_ALMOXARIFADO = ?2) AND (?3 = 0 OR S.CODIGO_EMPRESA = ?3) "
    "AND NOT (S.ANO_SOLICITACAO IS ?5 AND S.NUMERO_SOLICITACAO IS ?6) "
    "AND NOT EXISTS (SELECT 1 FROM NORVA_MAT.ORDEM_COMPRA O "
    "WHERE O.ANO_ORDEM_COMPRA = S.ANO_PROCESSO AND O.NUMERO_ORDEM_COMPRA = S.NUMERO_PROCESSO)";

void quantidadeSolicitacao(sqlite3_context* fn, int, sqlite3_value** argv) {
    guarded(fn, [&] {
        if (anyNull(argv, {0})) return sqlite3_result_null(fn);
        sqlite3* db = contextOf(fn).db;
        const auto day = dateArg(argv[3]);
        const auto year = numberArg(argv[4]), number = numberArg(argv[5]);
        const bool writeOffs =
            queryValue(db, "SELECT UTILIZA_BAIXA_SOLICIT_COMPRA FROM NORVA.CONFIG_NORVA").asFloat() == 1;
        // The day after, so that the index on material and date bounds the rows read.
        const double dayAfter = day ? std::floor(*day) + 1.0 : std::numeric_limits<double>::max();
        setResult(fn, queryValue(db, writeOffs ? kPendentesComBaixa : kPendentesSemBaixa,
                                 {Variant(*numberArg(argv[0])), Variant(numberArg(argv[1]).value_or(0)),
                                  Variant(numberArg(argv[2]).value_or(0)), Variant(dayAfter),
                                  year ? Variant(*year) : Variant(), number ? Variant(*number) : Variant()}));
    });
}

// VALOR_ULTIMA_COMPRA(material, data, empresa): unit price of the newest order item up to the date.
void valorUltimaCompra(sqlite3_context* fn, int, sqlite3_value** argv) {
    guarded(fn, [&] {
        if (anyNull(argv, {0})) return sqlite3_result_null(fn);
        auto day = dateArg(argv[1]);
        setResult(fn, queryValue(
                          contextOf(fn).db,
                          "SELECT I.VALOR_UNITARIO FROM NORVA_MAT.ITEM_COMPRA I "
                          "JOIN NORVA_MAT.ORDEM_COMPRA O ON O.ANO_ORDEM_COMPRA = I.ANO_ORDEM_COMPRA "
                          "AND O.NUMERO_ORDEM_COMPRA = I.NUMERO_ORDEM_COMPRA "
                          "WHERE I.CODIGO_MATERIAL = ?1 AND O.SITUACAO <> 'C' "
                          "AND (?2 IS NULL OR O.DATA_EMISSAO <= ?2) AND (?3 = 0 OR O.CODIGO_EMPRESA = ?3) "
                          "ORDER BY O.DATA_EMISSAO DESC, O.ANO_ORDEM_COMPRA DESC, O.NUMERO_ORDEM_COMPRA DESC "
                          "LIMIT 1",
                          {Variant(*numberArg(argv[0])), day ? Variant(*day) : Variant(),
                           Variant(numberArg(argv[2]).value_or(0))}));
    });
}

// PKG_ORDEM_COMPRA.QUANTIDADE_PENDENTE(material, empresa): quantity ordered in open orders and
// not yet received (company 0: all).
void quantidadePendente(sqlite3_context* fn, int, sqlite3_value** argv) {
    guarded(fn, [&] {
        if (anyNull(argv, {0})) return sqlite3_result_null(fn);
        setResult(
            fn,
            queryValue(contextOf(fn).db,
                       "SELECT COALESCE(SUM(MAX(I.QUANTIDADE - COALESCE(I.QUANTIDADE_RECEBIDA, 0), 0)), 0) "
                       "FROM NORVA_MAT.ITEM_COMPRA I "
                       "JOIN NORVA_MAT.ORDEM_COMPRA O ON O.ANO_ORDEM_COMPRA = I.ANO_ORDEM_COMPRA "
                       "AND O.NUMERO_ORDEM_COMPRA = I.NUMERO_ORDEM_COMPRA "
                       "WHERE I.CODIGO_MATERIAL = ?1 AND O.SITUACAO = 'A' "
                       "AND (?2 = 0 OR O.CODIGO_EMPRESA = ?2)",
                       {Variant(*numberArg(argv[0])), Variant(numberArg(argv[1]).value_or(0))}));
    });
}

// NORVA_MAN.PKG_ORDEM_SERVICO.DESCRICAO(sequencial)
void descricaoOrdemServico(sqlite3_context* fn, int, sqlite3_value** argv) {
    guarded(fn, [&] {
        auto seq = numberArg(argv[0]);
        if (!seq) return sqlite3_result_null(fn);
        setResult(fn, queryValue(contextOf(fn).db,
                                 "SELECT DESCRICAO_ORDEM_SERVICO FROM NORVA_MAN.ORDEM_SERVICO "
                                 "WHERE SEQUENCIAL_ORDEM_SERVICO = ?1",
                                 {Variant(*seq)}));
    });
}

}  // namespace

void registerStockRoutines(ConnectionContext& context) {
    context.addRoutine("NORVA_MAT.ESTOQUE_ATUAL_ALMOXARIFADO", 3, estoqueAtual);
    context.addRoutine("NORVA_MAT.SAIDAS", 4, saidas);
    context.addRoutine("NORVA_MAT.PKG_SOLICITACAO_COMPRA.CONSUMO_MEDIO_TRIMESTRE", 3, consumoMedioTrimestre);
    context.addRoutine("NORVA_MAT.PKG_SOLICITACAO_COMPRA.QUANTIDADE_SOLICITACAO", 6, quantidadeSolicitacao);
    context.addRoutine("NORVA_MAT.PKG_SOLICITACAO_COMPRA.VALOR_ULTIMA_COMPRA", 3, valorUltimaCompra);
    context.addRoutine("NORVA_MAT.PKG_ORDEM_COMPRA.QUANTIDADE_PENDENTE", 2, quantidadePendente);
    context.addRoutine("NORVA_MAN.PKG_ORDEM_SERVICO.DESCRICAO", 1, descricaoOrdemServico);
}

}  // namespace hostdb::routines
