// The detail window's stock panel on a database of 1,000,000 requisitions, for the material with
// the most requisitions (about 10,000): AtualizaPainelMaterial (the panel's statement with its
// six database routines, the nine figures formatted into their boxes) against the same nine
// figures read by plain SQLite statements written by hand, both in every iteration. Target: the
// panel at most 1.5 times the hand-written cost. The fixture first checks that both give the same
// figures and that no statement the panel runs, nor any statement its routines run, reads the
// requisitions, movements or purchase items in full (EXPLAIN QUERY PLAN).
// Run on a Release build: bench_material_panel. The database is generated on first use in
// NORVA_BENCH_MATERIAL_DB, else in the temporary folder, and kept for later runs.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include "bench/requisitions/GeneratedList.h"
#include "hostdb/HostDb.h"
#include "hostdb/build/Builder.h"
#include "hostdb/build/DemoFacts.h"
#include "platform/db/Database.h"
#include "platform/db/DateTime.h"
#include "platform/db/Session.h"
#include "platform/db/sqlite/Connection.h"
#include "platform/db/sqlite/Statement.h"
#include "platform/forms/HeadlessApplication.h"
#include "requisitions/U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "requisitions/U_Solicitacao_Compra_Usuario.h"

namespace {

// The material and warehouse that every statement in this file binds; the hand-written figures and
// the panel are compared only for this pair.
constexpr int kMaterial = hostdb::facts::kMaterialPlain;
constexpr int kWarehouse = hostdb::facts::kWarehouseCentral;

// An environment value that is set but empty counts as unset, so the run falls back to the folder
// under the system's temporary directory.
std::string databaseFolder() {
    if (const char* env = std::getenv("NORVA_BENCH_MATERIAL_DB"); env && *env) return env;
    return (std::filesystem::temp_directory_path() / "norva-material-bench-1m").string();
}

// The record whose panel is shown: the newest requisition of the material in the warehouse.
struct Record {
    // The requisition's date in days, fraction included, as DateTime::days() gives it; the pending
    // and last-price figures are cut off from it.
    double data = 0;
    // Company, year and number of the shown requisition: the pending figure excludes exactly this
    // one, and its company filters the order figures.
    long long empresa = 0, ano = 0, numero = 0;
};

// The nine figures, by hand: the statements a developer would write for them on SQLite.
struct HandWritten {
    // The fixture's connection handle, borrowed for the statements and never closed here.
    sqlite3* raw;
    Record record;

    // Counts months from a single index so that going back crosses year ends: for month m=2 and
    // back=3, index = y*12+1-3 = (y-1)*12+10, which gives day 1 of month 11 of the year before.
    static double monthStart(double day, int back) {
        int y = 0, m = 0, d = 0;
        db::DateTime(day).decode(y, m, d);
        const int index = y * 12 + (m - 1) - back;
        return db::DateTime::fromDate(index / 12, index % 12 + 1, 1).days();
    }

    // Binds the arguments as doubles to ?1, ?2, … in list order and returns the first column of
    // the first row, or 0 when the statement yields no row; an empty list binds nothing.
    double one(const char* sql, std::initializer_list<double> args) const {
        db::sqlite::RawStatement st(raw, sql);
        int i = 1;
        for (double a : args) sqlite3_bind_double(st.get(), i++, a);
        return st.step() ? sqlite3_column_double(st.get(), 0) : 0.0;
    }

    // Index i of the result matches index i of PanelFixture::shown(). When the material has no
    // active stock row in the warehouse, every figure stays 0.
    std::array<double, 9> figures() const {
        // `now` keeps the time of day for the stock balance; `today + 1` is the exclusive end that
        // takes in every issue of the current day.
        const double now = db::DateTime::now().days(), today = std::floor(now);
        std::array<double, 9> f{};
        double empresa = 0;
        {
            // The stock row's minimum and maximum win over the material's own; the warehouse's
            // company, not the record's, later filters the issues.
            db::sqlite::RawStatement st(
                raw,
                "SELECT COALESCE(E.ESTOQUE_MINIMO, M.ESTOQUE_MINIMO), COALESCE(E.ESTOQUE_MAXIMO, "
                "M.ESTOQUE_MAXIMO), "
                "A.CODIGO_EMPRESA FROM NORVA_MAT.MATERIAL M JOIN NORVA_MAT.ESTOQUE E ON E.CODIGO_MATERIAL = "
                "M.CODIGO_MATERIAL JOIN NORVA_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = "
                "M.CODIGO_ALMOXARIFADO "
                "WHERE M.CODIGO_MATERIAL = ?1 AND E.CODIGO_ALMOXARIFADO = ?2 AND E.ATIVO = 1");
            sqlite3_bind_int(st.get(), 1, kMaterial);
            sqlite3_bind_int(st.get(), 2, kWarehouse);
            if (!st.step()) return f;
            f[1] = sqlite3_column_double(st.get(), 0);
            f[2] = sqlite3_column_double(st.get(), 1);
            empresa = sqlite3_column_double(st.get(), 2);
        }
        // Entries add and every other movement type subtracts, up to this moment; a material
        // without movements gives 0 through COALESCE.
        f[0] =
            one("SELECT COALESCE(SUM(CASE TIPO WHEN 'E' THEN QUANTIDADE ELSE -QUANTIDADE END), 0) "
                "FROM NORVA_MAT.MOVIMENTO_ESTOQUE WHERE CODIGO_MATERIAL = ?1 AND CODIGO_ALMOXARIFADO = ?2 "
                "AND DATA <= ?3",
                {kMaterial, kWarehouse, now});
        // One statement for the three consumption figures, each with a half-open range [?2, ?3) of
        // dates.
        const char* issues =
            "SELECT COALESCE(SUM(QUANTIDADE), 0) FROM NORVA_MAT.MOVIMENTO_ESTOQUE "
            "WHERE CODIGO_MATERIAL = ?1 AND TIPO = 'S' AND DATA >= ?2 AND DATA < ?3 "
            "AND CODIGO_EMPRESA = ?4";
        f[3] = one(issues, {kMaterial, monthStart(now, 0), today + 1, empresa});
        // The whole previous month: from its first day up to, but not including, the first day of
        // the current month.
        f[4] = one(issues, {kMaterial, monthStart(now, 1), monthStart(now, 0), empresa});
        // The three full months before the record's month, not before today, averaged and rounded
        // to four places: 10 units issued gives 10/3*10000 = 33333.33, rounded to 33333, then
        // 3.3333.
        f[5] = std::round(
                   one(issues, {kMaterial, monthStart(record.data, 3), monthStart(record.data, 0), empresa}) /
                   3.0 * 10000.0) /
               10000.0;
        // A missing configuration row reads as 0 through one(), which picks the second statement.
        const bool writeOffs = one("SELECT UTILIZA_BAIXA_SOLICIT_COMPRA FROM NORVA.CONFIG_NORVA", {}) == 1;
        // Pending requisitions dated before the end of the record's day, the record itself left
        // out. With write-offs, one written off on or after that cutoff still counts; without
        // them, any whose process already has a purchase order drops out. ?2 appears twice and is
        // bound once.
        f[6] = one(writeOffs
                       ? "SELECT COALESCE(SUM(QUANTIDADE), 0) FROM NORVA_MAT.SOLICITACAO_COMPRA "
                         "WHERE CODIGO_MATERIAL = ?1 AND DATA < ?2 AND APROVADO IN ('S', 'P') "
                         "AND ID_ITEM_COMPRA IS NULL AND CODIGO_ALMOXARIFADO = ?3 AND CODIGO_EMPRESA = ?4 "
                         "AND NOT (ANO_SOLICITACAO = ?5 AND NUMERO_SOLICITACAO = ?6) "
                         "AND (DATA_BAIXA IS NULL OR DATA_BAIXA >= ?2)"
                       : "SELECT COALESCE(SUM(S.QUANTIDADE), 0) FROM NORVA_MAT.SOLICITACAO_COMPRA S "
                         "WHERE S.CODIGO_MATERIAL = ?1 AND S.DATA < ?2 AND S.APROVADO IN ('S', 'P') "
                         "AND S.ID_ITEM_COMPRA IS NULL AND S.CODIGO_ALMOXARIFADO = ?3 "
                         "AND S.CODIGO_EMPRESA = ?4 AND NOT (S.ANO_SOLICITACAO = ?5 AND "
                         "S.NUMERO_SOLICITACAO = ?6) AND NOT EXISTS (SELECT 1 FROM NORVA_MAT.ORDEM_COMPRA O "
                         "WHERE O.ANO_ORDEM_COMPRA = S.ANO_PROCESSO AND O.NUMERO_ORDEM_COMPRA = "
                         "S.NUMERO_PROCESSO)",
                   {kMaterial, std::floor(record.data) + 1, kWarehouse, static_cast<double>(record.empresa),
                    static_cast<double>(record.ano), static_cast<double>(record.numero)});
        // The two-argument MAX is the scalar one, so an item received beyond its quantity adds 0
        // instead of lowering the sum of what open orders still owe.
        f[7] =
            one("SELECT COALESCE(SUM(MAX(I.QUANTIDADE - COALESCE(I.QUANTIDADE_RECEBIDA, 0), 0)), 0) "
                "FROM NORVA_MAT.ITEM_COMPRA I JOIN NORVA_MAT.ORDEM_COMPRA O ON O.ANO_ORDEM_COMPRA = "
                "I.ANO_ORDEM_COMPRA AND O.NUMERO_ORDEM_COMPRA = I.NUMERO_ORDEM_COMPRA "
                "WHERE I.CODIGO_MATERIAL = ?1 AND O.SITUACAO = 'A' AND O.CODIGO_EMPRESA = ?2",
                {kMaterial, static_cast<double>(record.empresa)});
        // The newest order not in situation 'C' issued up to the record's date; orders of the same
        // date are ordered by year, then number. 0 when there is none.
        f[8] = one(
            "SELECT I.VALOR_UNITARIO FROM NORVA_MAT.ITEM_COMPRA I JOIN NORVA_MAT.ORDEM_COMPRA O "
            "ON O.ANO_ORDEM_COMPRA = I.ANO_ORDEM_COMPRA AND O.NUMERO_ORDEM_COMPRA = I.NUMERO_ORDEM_COMPRA "
            "WHERE I.CODIGO_MATERIAL = ?1 AND O.SITUACAO <> 'C' AND O.DATA_EMISSAO <= ?2 "
            "AND O.CODIGO_EMPRESA = ?3 "
            "ORDER BY O.DATA_EMISSAO DESC, O.ANO_ORDEM_COMPRA DESC, O.NUMERO_ORDEM_COMPRA DESC LIMIT 1",
            {kMaterial, record.data, static_cast<double>(record.empresa)});
        return f;
    }
};

// Every statement run on the connection while `action` runs, the routines' own included.
template <class Action>
std::set<std::string> statementsRunBy(sqlite3* raw, Action&& action) {
    // Collects the unexpanded text of each statement, with its placeholders, so a statement run
    // many times with other values appears once.
    std::set<std::string> run;
    // A lambda without captures, so it converts to the plain function pointer that
    // sqlite3_trace_v2 takes; it returns 0, as the trace interface expects.
    auto record = [](unsigned, void* out, void* stmt, void*) {
        if (const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)))
            static_cast<std::set<std::string>*>(out)->insert(sql);
        return 0;
    };
    sqlite3_trace_v2(raw, SQLITE_TRACE_STMT, record, &run);
    action();
    // Removes the callback before `run` goes out of scope, since the callback writes through a
    // pointer to it.
    sqlite3_trace_v2(raw, 0, nullptr, nullptr);
    return run;
}

// The plans of the statements; a full read of a table other than the one-row configuration is
// an error.
void checkPlans(sqlite3* raw, const std::set<std::string>& statements) {
    for (const std::string& sql : statements) {
        // Column 3 of an EXPLAIN QUERY PLAN row is its detail text, such as "SEARCH … USING INDEX
        // …" or "SCAN …".
        db::sqlite::RawStatement plan(raw, "EXPLAIN QUERY PLAN " + sql);
        std::cout << "plan of: " << sql.substr(0, 110) << (sql.size() > 110 ? "..." : "") << "\n";
        while (plan.step()) {
            const std::string detail = reinterpret_cast<const char*>(sqlite3_column_text(plan.get(), 3));
            std::cout << "    " << detail << "\n";
            // rfind at position 0 tests for a prefix. Any SCAN fails, apart from the configuration
            // table and a constant row.
            if (detail.rfind("SCAN", 0) == 0 && detail.find("CONFIG_NORVA") == std::string::npos &&
                detail.find("CONSTANT ROW") == std::string::npos)
                throw std::runtime_error("full scan: " + detail + " in " + sql);
            // The requisitions are read by material, never through a key most of them share.
            if (detail.find("SOLICITACAO_COMPRA") != std::string::npos &&
                detail.find("(CODIGO_MATERIAL=?") == std::string::npos)
                throw std::runtime_error("requisitions not read by material: " + detail + " in " + sql);
        }
    }
}

struct PanelFixture : benchsupport::GeneratedList {
    Record record;
    long long materialRequisitions = 0;

    // Replaces the list's own query, so the detail window opens on this requisition. When several
    // share the newest date, the first row the view returns is taken.
    PanelFixture() : GeneratedList(databaseFolder()) {
        // The list's record: the newest requisition of the material in the warehouse.
        list->MainTable.close();
        list->MainTable.sql().clear();
        list->MainTable.sql().add(
            "SELECT S.* FROM NORVA_MAT.V_SOLICITACAO_COMPRA_USUARIO S WHERE S.CODIGO_MATERIAL = :M "
            "AND S.CODIGO_ALMOXARIFADO = :A AND S.DATA = (SELECT MAX(DATA) FROM NORVA_MAT.SOLICITACAO_COMPRA "
            "WHERE CODIGO_MATERIAL = :M AND CODIGO_ALMOXARIFADO = :A)");
        // Each name is used twice in the statement and bound once.
        list->MainTable.paramByName("M") = kMaterial;
        list->MainTable.paramByName("A") = kWarehouse;
        list->MainTable.open();
        if (list->MainTable.eof()) throw std::runtime_error("no requisition of the material");
        record.data = list->MainTable.fieldByName("DATA").asDateTime().days();
        record.empresa = list->MainTable.fieldByName("CODIGO_EMPRESA").asInteger();
        record.ano = list->MainTable.fieldByName("ANO_SOLICITACAO").asInteger();
        record.numero = list->MainTable.fieldByName("NUMERO_SOLICITACAO").asInteger();
        db::sqlite::RawStatement count(
            connection->raw(), "SELECT COUNT(*) FROM NORVA_MAT.SOLICITACAO_COMPRA WHERE CODIGO_MATERIAL = " +
                                   std::to_string(kMaterial));
        // COUNT(*) always returns one row, so the unchecked step still leaves a value to read.
        count.step();
        materialRequisitions = sqlite3_column_int64(count.get(), 0);
    }
    TF_Detalhe_Solicitacao_Compra_Usuario& detail() { return list->Detalhe(); }
    // Recomputes the panel's nine captions, which shown() then reads back in the order of
    // HandWritten::figures().
    void refresh() { detail().AtualizaPainelMaterial(kMaterial); }
    std::array<std::string, 9> shown() {
        auto& d = detail();
        return {d.stEstoqueInicial.caption(),        d.stEstoqueMinimo.caption(),
                d.stEstoqueMaximo.caption(),         d.stConsumoAtual.caption(),
                d.stConsumoAnterior.caption(),       d.stConsumoTrimestral.caption(),
                d.stSolicitacoesPendentes.caption(), d.stOrdensPendentes.caption(),
                d.stPrecoUltimaCompra.caption()};
    }
};

// The fixture and its checks are built on the first call from any benchmark. Any plan with a full
// scan, or any figure whose formatted hand value differs from the caption, throws and stops the
// run before timing.
PanelFixture& fixture() {
    static PanelFixture f;
    static bool checked = false;
    if (!checked) {
        checked = true;
        HandWritten hand{f.connection->raw(), f.record};
        // This refresh also leaves the captions that shown() reads below.
        checkPlans(f.connection->raw(), statementsRunBy(f.connection->raw(), [&] { f.refresh(); }));
        checkPlans(f.connection->raw(), statementsRunBy(f.connection->raw(), [&] { hand.figures(); }));
        const auto figures = hand.figures();
        const auto shown = f.shown();
        std::cout << "material " << kMaterial << ": " << f.materialRequisitions << " requisitions; panel:";
        for (std::size_t i = 0; i < shown.size(); ++i) {
            std::cout << " " << shown[i];
            // Hand figures go through the same "###,##0.00" pattern, so 3.3333 is compared as its
            // two-decimal text.
            if (shown[i] != forms::formatNumber(figures[i], "###,##0.00"))
                throw std::runtime_error("figure " + std::to_string(i + 1) + " differs: " + shown[i] +
                                         " by hand " + std::to_string(figures[i]));
        }
        std::cout << std::endl;
    }
    return f;
}

void PanelHandWritten(benchmark::State& state) {
    PanelFixture& f = fixture();
    HandWritten hand{f.connection->raw(), f.record};
    // DoNotOptimize keeps the returned array, so the statements are not dropped as unused work.
    for (auto _ : state) benchmark::DoNotOptimize(hand.figures());
}

void PanelAtualizaPainelMaterial(benchmark::State& state) {
    PanelFixture& f = fixture();
    for (auto _ : state) f.refresh();
    // Reported with the result so that the timing can be read against the material's requisition
    // count.
    state.counters["requisitions"] = static_cast<double>(f.materialRequisitions);
}

// Both in each iteration, so that the machine's slow spells fall on both alike: "ratio" is the
// panel's time over the hand-written time.
void PanelOverHandWritten(benchmark::State& state) {
    PanelFixture& f = fixture();
    // Built per benchmark run on the fixture's connection and record, like the one in
    // PanelHandWritten.
    HandWritten hand{f.connection->raw(), f.record};
    using Clock = std::chrono::steady_clock;
    Clock::duration handTime{}, panelTime{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(hand.figures());
        auto t1 = Clock::now();
        f.refresh();
        auto t2 = Clock::now();
        handTime += t1 - t0;
        panelTime += t2 - t1;
    }
    // Per-iteration averages in milliseconds; the ratio comes from the totals, so the iteration
    // count cancels out.
    const double n = static_cast<double>(state.iterations());
    state.counters["hand_ms"] = std::chrono::duration<double, std::milli>(handTime).count() / n;
    state.counters["panel_ms"] = std::chrono::duration<double, std::milli>(panelTime).count() / n;
    state.counters["ratio"] =
        std::chrono::duration<double>(panelTime) / std::chrono::duration<double>(handTime);
}

// Each benchmark keeps iterating for at least the given seconds; the paired one runs longer
// because each of its iterations does both.
BENCHMARK(PanelHandWritten)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(PanelAtualizaPainelMaterial)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(PanelOverHandWritten)->Unit(benchmark::kMillisecond)->MinTime(5);

}  // namespace
