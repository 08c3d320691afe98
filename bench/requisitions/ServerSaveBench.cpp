// Saving a new requisition on a PostgreSQL server holding 1,000,000 requisitions, as the detail
// window's "Grava" runs it (the list's new record and next number, the save checks, the insert,
// the row read back, the commit), against the same statements with the same parameters sent by
// raw libpq, as the driver sent them in a recorded save (savepoints and commit included) with a
// fresh number, in the same run. Target: the save at most 1.3 times the raw cost ("ratio").
// Run on a Release build with NORVA_BENCH_PG_CONNINFO naming the server, as bench_list_server
// (which makes the same rows there on first use): bench_save_server.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/requisitions/GeneratedList.h"
#include "hostdb/build/DemoFacts.h"
#include "hostdb/server/ServerBuilder.h"
#include "platform/db/postgres/Connection.h"
#include "platform/db/postgres/RawConnection.h"
#include "requisitions/U_Detalhe_Solicitacao_Compra_Usuario.h"

namespace {

std::string conninfo() {
    const char* env = std::getenv("NORVA_BENCH_PG_CONNINFO");
    return env ? env : "";
}

void ensureGenerated(const std::string& info) {
    db::postgres::RawConnection raw(info);
    if (db::postgres::exec(raw.get(), "SELECT count(*) FROM pg_namespace WHERE nspname = 'norva_mat'")
            .value(0, 0) != "0")
        return;
    hostdb::server::ServerContents contents;
    contents.kind = hostdb::server::ServerContents::Kind::Generated;
    contents.requisitions = benchsupport::GeneratedList::kRequisitions;
    contents.requisitionDays = benchsupport::GeneratedList::kHistoryDays;
    hostdb::server::createServerDatabase(info, contents);
}

struct ServerSave : benchsupport::ListScreen<db::postgres::Connection> {
    explicit ServerSave(const std::string& info) : ListScreen(open(info)) {
        TF_Detalhe_Solicitacao_Compra_Usuario& d = list->Detalhe();
        d.MainTable = &list->MainTable;
        d.Utiliza_Baixa_Solicit_Compra = 1;
        d.plano_contas_unificado = 0;
        d.stSolicitacoesPendentes.setCaption("0.00");
        d.stOrdensPendentes.setCaption("0.00");
        const double day = std::floor(db::DateTime::now().days()) - 100;
        list->edtDataInicial.setDate(db::DateTime(day));
        list->edtDataFinal.setDate(db::DateTime(day));
        search();
    }
    void search() {
        list->B_LocalizaClick(list->B_Localiza);
        list->MainTable.fetchUpTo(std::numeric_limits<int>::max());
    }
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

  private:
    static db::postgres::Connection* open(const std::string& info) {
        ensureGenerated(info);
        db::postgres::ConnectionOptions options;
        options.conninfo = info;
        return db::Session::defaultSession().openConnection(options);
    }
};

ServerSave* fixture(benchmark::State& state) {
    if (conninfo().empty()) {
        state.SkipWithError("NORVA_BENCH_PG_CONNINFO names no server");
        return nullptr;
    }
    static ServerSave f(conninfo());
    return &f;
}

// The statements of one recorded save, sent again on a connection of their own; the number the
// sequence hands out replaces the recorded one in every later parameter.
struct RawSave {
    struct Sent {
        std::string sql;
        std::vector<db::postgres::Param> params;
    };
    db::postgres::RawConnection raw;
    std::vector<Sent> statements;
    std::string recordedNumber;
    std::size_t sequenceIndex = 0;

    explicit RawSave(ServerSave& f) : raw(conninfo()) {
        f.save();  // the caches warm, as every later save runs
        f.connection->sent = [this](const std::string& sql, const std::vector<db::postgres::Param>& params) {
            statements.push_back({sql, params});
        };
        recordedNumber = std::to_string(f.save());
        f.connection->sent = nullptr;
        db::postgres::exec(raw.get(), "SET DateStyle = 'ISO, YMD'; SET IntervalStyle = 'postgres'");
        sequenceIndex = statements.size();
        for (std::size_t i = 0; i < statements.size(); ++i)
            if (statements[i].sql.find("sq_solicitacao_compra'") != std::string::npos ||
                statements[i].sql.find("sq_solicitacao_compra)") != std::string::npos ||
                statements[i].sql.find("sq_solicitacao_compra\"") != std::string::npos) {
                sequenceIndex = i;
                break;
            }
        if (sequenceIndex == statements.size()) {
            for (const Sent& s : statements) std::cerr << s.sql.substr(0, 160) << "\n";
            throw std::runtime_error("no sequence statement recorded");
        }
    }

    void run() const {
        std::string number;
        for (std::size_t i = 0; i < statements.size(); ++i) {
            std::vector<db::postgres::Param> params = statements[i].params;
            if (i > sequenceIndex)
                for (db::postgres::Param& p : params)
                    if (p.value == recordedNumber) p.value = number;
            db::postgres::RawResult r = db::postgres::exec(raw.get(), statements[i].sql, params);
            if (i == sequenceIndex) number = std::to_string(std::stoll(std::string(r.value(0, 0))));
            for (int row = 0; row < r.rows(); ++row)
                for (int c = 0; c < r.columns(); ++c) benchmark::DoNotOptimize(r.value(row, c).data());
        }
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Both in each iteration, in turns: "ratio" is the save's time over the raw time, "median_ratio"
// the same of the medians.
void ServerSaveOverRaw(benchmark::State& state) {
    ServerSave* f = fixture(state);
    if (!f) return;
    static RawSave raw(*f);
    using Clock = std::chrono::steady_clock;
    std::vector<double> rawMs, saveMs;
    auto timed = [](auto&& work) {
        const auto t0 = Clock::now();
        work();
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    };
    bool rawFirst = true;
    for (auto _ : state) {
        f->search();
        if (rawFirst) rawMs.push_back(timed([&] { raw.run(); }));
        saveMs.push_back(timed([&] { benchmark::DoNotOptimize(f->save()); }));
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
    state.counters["statements"] = static_cast<double>(raw.statements.size());
}

BENCHMARK(ServerSaveOverRaw)->Unit(benchmark::kMillisecond)->MinTime(5);

}  // namespace
