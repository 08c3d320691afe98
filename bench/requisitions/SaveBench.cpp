// Saving a new requisition on a database of 1,000,000 requisitions: the list's new record (its
// defaults and the next number), the save checks of a stock requisition, the insert, the row
// read back for the list and the commit, as the detail window's "Grava" runs them; against the
// same SQLite statements, as the engine sent them in a recorded save, prepared and stepped on
// the raw handle with a fresh number, in the same run. Target: the save at most 1.3 times the
// raw cost. The closing lines give the statements of one save and the median times.
// Run on a Release build: bench_save. The database is generated on first use in
// NORVA_BENCH_SAVE_DB, else in the temporary folder, and kept for later runs (each run adds the
// requisitions it saves).

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/requisitions/GeneratedList.h"
#include "hostdb/HostDb.h"
#include "hostdb/build/Builder.h"
#include "hostdb/build/DemoFacts.h"
#include "platform/db/Database.h"
#include "platform/db/DateTime.h"
#include "platform/db/Session.h"
#include "platform/db/sqlite/Connection.h"
#include "platform/forms/HeadlessApplication.h"
#include "requisitions/U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "requisitions/U_Solicitacao_Compra_Usuario.h"

namespace {

std::string databaseFolder() {
    if (const char* env = std::getenv("NORVA_BENCH_SAVE_DB"); env && *env) return env;
    return (std::filesystem::temp_directory_path() / "norva-save-bench-1m").string();
}

struct SaveFixture : benchsupport::GeneratedList {
    SaveFixture() : GeneratedList(databaseFolder()) {
        // The detail window as it opens on the generated database's configuration, with the
        // material's pending figures at zero (no question).
        TF_Detalhe_Solicitacao_Compra_Usuario& d = list->Detalhe();
        d.MainTable = &list->MainTable;  // as the list's "Novo" hands it over
        d.Utiliza_Baixa_Solicit_Compra = 1;
        d.plano_contas_unificado = 0;
        d.stSolicitacoesPendentes.setCaption("0.00");
        d.stOrdensPendentes.setCaption("0.00");
        const double day = std::floor(db::DateTime::now().days()) - 100;
        list->edtDataInicial.setDate(db::DateTime(day));
        list->edtDataFinal.setDate(db::DateTime(day));
        search();
    }

    // The list as a search leaves it, read to its end (as the first statement of the detail
    // window reads it), so that every save starts from the same list rather than one holding
    // every requisition saved before. One day of a hundred days ago: some 270 requisitions.
    void search() {
        list->B_LocalizaClick(list->B_Localiza);
        list->MainTable.fetchUpTo(std::numeric_limits<int>::max());
    }

    // A new stock requisition of paper for the central warehouse, saved.
    long long save() {
        db::Query& table = list->MainTable;
        table.insert();
        const double today = std::floor(db::DateTime::now().days());
        table.fieldByName("CODIGO_ALMOXARIFADO").setValue(db::Variant(hostdb::facts::kWarehouseCentral));
        table.fieldByName("CODIGO_MATERIAL").setValue(db::Variant(hostdb::facts::kMaterialPlain));
        table.fieldByName("QUANTIDADE").setValue(db::Variant(2.0));
        table.fieldByName("PREVISAO_ENTREGA").setValue(db::Variant(db::DateTime(today + 10)));
        list->Detalhe().Grava();
        return table.fieldByName("NUMERO_SOLICITACAO").asInteger();
    }
};

SaveFixture& fixture() {
    static SaveFixture f;
    return f;
}

// The SQLite statements of one save as the engine stepped them, values in place; the new
// requisition's number is put back in each run.
struct RawSave {
    sqlite3* raw = nullptr;
    std::vector<std::string> statements;  // expanded
    std::vector<std::string> library;     // the library's own statements, as sent
    std::string recordedNumber;
    std::size_t sequenceIndex = 0;

    explicit RawSave(SaveFixture& f) : raw(f.connection->raw()) {
        f.save();  // recorded once the engine's caches are warm, as every later save runs
        auto record = [](unsigned, void* self, void* stmt, void* text) {
            if (static_cast<const char*>(text)[0] == '-') return 0;  // a trigger's own
            if (char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt))) {
                static_cast<RawSave*>(self)->statements.emplace_back(expanded);
                sqlite3_free(expanded);
            }
            return 0;
        };
        f.connection->trace = [this](std::string_view s) { library.emplace_back(s); };
        sqlite3_trace_v2(raw, SQLITE_TRACE_STMT, record, this);
        const long long number = f.save();
        sqlite3_trace_v2(raw, 0, nullptr, nullptr);
        f.connection->trace = nullptr;
        recordedNumber = std::to_string(number);
        sequenceIndex = statements.size();
        for (std::size_t i = 0; i < statements.size(); ++i)
            if (statements[i].find("SQ_SOLICITACAO_COMPRA") != std::string::npos ||
                statements[i].find("sq_solicitacao_compra") != std::string::npos) {
                sequenceIndex = i;
                break;
            }
        if (sequenceIndex == statements.size()) throw std::runtime_error("no sequence statement recorded");
    }

    static void stepAll(sqlite3* raw, const std::string& sql, std::string* first) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(raw)) + " in " + sql);
        int rc = 0;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(st, c));
            if (first && first->empty()) *first = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) throw std::runtime_error(std::string(sqlite3_errmsg(raw)) + " in " + sql);
    }

    void run() const {
        std::string number;
        const std::regex recorded("\\b" + recordedNumber + "(\\.0)?\\b");
        for (std::size_t i = 0; i < statements.size(); ++i) {
            if (i == sequenceIndex) {
                stepAll(raw, statements[i], &number);
                number = std::to_string(static_cast<long long>(std::stod(number)));
            } else if (i > sequenceIndex && statements[i].find(recordedNumber) != std::string::npos) {
                stepAll(raw, std::regex_replace(statements[i], recorded, number), nullptr);
            } else {
                stepAll(raw, statements[i], nullptr);
            }
        }
    }
};

RawSave& rawSave() {
    static RawSave r(fixture());
    static bool shown = false;
    if (!shown) {
        shown = true;
        std::cout << "one save: " << r.library.size() << " statements of the library, " << r.statements.size()
                  << " SQLite statements stepped\n";
        for (const std::string& s : r.library) {
            const std::string line = s.substr(0, s.find('\n'));
            std::cout << "    " << line.substr(0, 110) << "\n";
        }
        std::cout << "SQLite statements, values in place:\n";
        for (const std::string& s : r.statements) {
            std::string line = s.substr(0, 100);
            std::replace(line.begin(), line.end(), '\n', ' ');
            std::cout << "    " << line << "\n";
        }
        std::cout << std::flush;
    }
    return r;
}

void SaveRawSqlite(benchmark::State& state) {
    RawSave& raw = rawSave();
    for (auto _ : state) raw.run();
}

void SaveNewRequisition(benchmark::State& state) {
    SaveFixture& f = fixture();
    rawSave();
    for (auto _ : state) {
        state.PauseTiming();
        f.search();
        state.ResumeTiming();
        benchmark::DoNotOptimize(f.save());
    }
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Both in each iteration, in turns, so that the machine's slow spells fall on both alike:
// "ratio" is the save's time over the raw time, "median_ratio" the same of the medians.
void SaveOverRaw(benchmark::State& state) {
    SaveFixture& f = fixture();
    RawSave& raw = rawSave();
    using Clock = std::chrono::steady_clock;
    std::vector<double> rawMs, saveMs;
    auto timed = [](auto&& work) {
        const auto t0 = Clock::now();
        work();
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    };
    bool rawFirst = true;  // taking turns, so that neither always follows the search
    for (auto _ : state) {
        f.search();
        if (rawFirst) rawMs.push_back(timed([&] { raw.run(); }));
        saveMs.push_back(timed([&] { benchmark::DoNotOptimize(f.save()); }));
        if (!rawFirst) rawMs.push_back(timed([&] { raw.run(); }));
        rawFirst = !rawFirst;
    }
    double rawTotal = 0, saveTotal = 0;
    for (double v : rawMs) rawTotal += v;
    for (double v : saveMs) saveTotal += v;
    state.counters["raw_median_ms"] = median(rawMs);
    state.counters["save_median_ms"] = median(saveMs);
    state.counters["median_ratio"] = median(saveMs) / median(rawMs);
    state.counters["ratio"] = saveTotal / rawTotal;
    state.counters["statements"] = static_cast<double>(raw.library.size());
    state.counters["sqlite_statements"] = static_cast<double>(raw.statements.size());
}

BENCHMARK(SaveRawSqlite)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(SaveNewRequisition)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(SaveOverRaw)->Unit(benchmark::kMillisecond)->MinTime(5);

}  // namespace
