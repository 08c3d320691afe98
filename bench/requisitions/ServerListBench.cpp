// The requisition list on a PostgreSQL server holding 1,000,000 requisitions: the list query
// through the screen's MainTable with every row read (all boxes ticked, every company), against
// the same translated statement run by raw libpq in the same run. Target: the record set at most
// 1.3 times the raw cost ("ratio").
// Run on a Release build with the database owner's connection string in NORVA_BENCH_PG_CONNINFO,
// for example a cluster of scripts/pgcluster.sh:
//   NORVA_BENCH_PG_CONNINFO="host=/tmp/norva-pg-bench port=5432 dbname=norva user=norva_owner"
//   bench_list_server
// The ERP's schemas are created there with the generated rows on first use (a few minutes) and
// kept for later runs. Both sides read as the demo's ERP user with the role enabled (row-level
// security included), the role password set anew for each run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/requisitions/GeneratedList.h"
#include "hostdb/HostDb.h"
#include "hostdb/build/Builder.h"
#include "hostdb/server/ServerAdministration.h"
#include "hostdb/server/ServerBuilder.h"
#include "platform/db/Database.h"
#include "platform/db/Session.h"
#include "platform/db/postgres/Connection.h"
#include "platform/db/postgres/RawConnection.h"
#include "platform/db/postgres/RoleEnabling.h"
#include "platform/db/postgres/Values.h"
#include "platform/db/sqlite/Connection.h"

namespace {

constexpr long long kRequisitions = 1000000;
constexpr int kHistoryDays = 3660;

std::string conninfo() {
    const char* env = std::getenv("NORVA_BENCH_PG_CONNINFO");
    return env ? env : "";
}

// The role password of this run: none is built in.
const std::string& rolePassword() {
    static const std::string password = "Bench_" + std::to_string(std::random_device{}());
    return password;
}

// The demo's ERP user on the database, its role password set for this run.
const std::string& userConninfo() {
    static const std::string info = [] {
        hostdb::server::setServerRolePassword(conninfo(), rolePassword());
        const hostdb::server::GrantedUser g = hostdb::server::grantUser(conninfo(), hostdb::kDemoUser, true);
        return conninfo() + " user=" + g.role;
    }();
    return info;
}

// The server's requisitions, generated when the ERP's schemas are not there yet.
void ensureGenerated(const std::string& info) {
    db::postgres::RawConnection raw(info);
    db::postgres::RawResult r =
        db::postgres::exec(raw.get(), "SELECT count(*) FROM pg_namespace WHERE nspname = 'norva_mat'");
    if (r.value(0, 0) != "0") return;
    hostdb::server::ServerContents contents;
    contents.kind = hostdb::server::ServerContents::Kind::Generated;
    contents.requisitions = kRequisitions;
    contents.requisitionDays = kHistoryDays;
    hostdb::server::createServerDatabase(info, contents);
}

// The list screen on the server, set to list every company in every situation.
struct ServerList : benchsupport::ListScreen<db::postgres::Connection> {
    explicit ServerList(const std::string& info) : ListScreen(open(info)) { listEverything(); }

  private:
    static db::postgres::Connection* open(const std::string& info) {
        ensureGenerated(info);
        db::postgres::ConnectionOptions options;
        options.conninfo = userConninfo();
        options.rolePassword = rolePassword();
        return db::Session::defaultSession().openConnection(options);
    }
};

ServerList* fixture(benchmark::State& state) {
    const std::string info = conninfo();
    if (info.empty()) {
        state.SkipWithError("NORVA_BENCH_PG_CONNINFO names no server");
        return nullptr;
    }
    static ServerList f(info);
    return &f;
}

// The same statement as MainTable's, as the driver translates and numbers it, run on a
// connection of its own with every value read.
struct RawList {
    db::postgres::RawConnection raw;
    std::string sql;
    std::vector<std::string> names;

    explicit RawList(ServerList& f) : raw(userConninfo()) {
        db::postgres::enableErpRole(raw.get(), "NORVA_USER", rolePassword());
        f.list->B_LocalizaClick(f.list->B_Localiza);
        auto translation = f.connection->translate(f.list->MainTable.sql().text());
        const db::postgres::NumberedStatement& form = f.connection->numbered(translation->statements.back());
        sql = form.text;
        names = form.names;
    }

    long long run(db::Query& table) const {
        std::vector<db::postgres::Param> params;
        for (const std::string& name : names) {
            db::Param* p = table.findParam(name);
            params.push_back(db::postgres::paramOf(p ? p->value() : db::Variant()));
        }
        db::postgres::RawResult r = db::postgres::exec(raw.get(), sql, params);
        const int rows = r.rows(), columns = r.columns();
        for (int i = 0; i < rows; ++i)
            for (int c = 0; c < columns; ++c) {
                // What a caller holding the row would do: keep the text.
                std::string value(r.value(i, c));
                benchmark::DoNotOptimize(value.data());
            }
        return rows;
    }
};

// Both in each iteration, so that the machine's slow spells fall on both alike: "ratio" is the
// record set's time over the raw time.
void ServerListMainTableOverRaw(benchmark::State& state) {
    ServerList* f = fixture(state);
    if (!f) return;
    RawList raw(*f);
    using Clock = std::chrono::steady_clock;
    Clock::duration rawTime{}, tableTime{};
    long long rows = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        rows = raw.run(f->list->MainTable);
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(f->searchAndReadAll());
        auto t2 = Clock::now();
        rawTime += t1 - t0;
        tableTime += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["raw_ms"] = std::chrono::duration<double, std::milli>(rawTime).count() / n;
    state.counters["table_ms"] = std::chrono::duration<double, std::milli>(tableTime).count() / n;
    state.counters["ratio"] =
        std::chrono::duration<double>(tableTime) / std::chrono::duration<double>(rawTime);
}

// What the user waits for on the server: the search, then the first screenful of the grid drawn
// (cell texts and colours of the visible columns). Target: within 50 ms.
void ServerListFirstScreenful(benchmark::State& state) {
    ServerList* f = fixture(state);
    if (!f) return;
    forms::DataGrid& grid = f->list->cxGridPrincipalDBTV;
    const auto columns = grid.visibleColumns();
    constexpr int kScreenful = 30;
    for (auto _ : state) {
        f->list->B_LocalizaClick(f->list->B_Localiza);
        grid.readRows(kScreenful);
        for (int r = 0; r < grid.rowCount() && r < kScreenful; ++r)
            for (const forms::GridColumn* c : columns) {
                benchmark::DoNotOptimize(grid.cellText(r, *c));
                benchmark::DoNotOptimize(grid.cellStyle(r, *c));
            }
    }
    state.counters["rows"] = grid.rowCount();
}

// The embedded database of bench_list (NORVA_BENCH_LIST_DB, else its temporary folder), generated
// alike with the same rows, made on first use.
db::sqlite::Connection* embeddedList() {
    std::string folder = (std::filesystem::temp_directory_path() / "norva-list-bench-1m").string();
    if (const char* env = std::getenv("NORVA_BENCH_LIST_DB"); env && *env) folder = env;
    if (!hostdb::databaseExists(folder))
        hostdb::generateDatabase(folder, kRequisitions, hostdb::Overwrite::Refuse, 20240607, kHistoryDays);
    db::sqlite::ConnectionOptions options;
    options.directory = folder;
    options.user = hostdb::kDemoUser;
    static db::sqlite::Connection* c = db::Session::defaultSession().openConnection(options);
    return c;
}

// The server against the embedded database in one run, through the one list screen whose
// "Data_Base" is attached to each in turn: the whole list read ("ratio", target at most 1.3) and
// the first screenful drawn ("server_first_ms", target within 50 ms).
void ListServerOverEmbedded(benchmark::State& state) {
    ServerList* f = fixture(state);
    if (!f) return;
    db::sqlite::Connection* embedded = embeddedList();
    forms::DataGrid& grid = f->list->cxGridPrincipalDBTV;
    const auto columns = grid.visibleColumns();
    using Clock = std::chrono::steady_clock;
    auto timed = [](auto&& work) {
        const auto t0 = Clock::now();
        work();
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    };
    auto firstScreenful = [&] {
        f->list->B_LocalizaClick(f->list->B_Localiza);
        grid.readRows(30);
        for (int r = 0; r < grid.rowCount() && r < 30; ++r)
            for (const forms::GridColumn* c : columns) benchmark::DoNotOptimize(grid.cellText(r, *c));
    };
    double embeddedMs = 0, serverMs = 0, embeddedFirst = 0, serverFirst = 0;
    long long embeddedRows = 0, serverRows = 0;
    // Attaching another handle closes the screen's queries: it is shown again on each.
    auto attach = [&](db::Connection* c) {
        state.PauseTiming();
        f->list->close();
        f->database->attachHandle(c);
        f->list->show();
        f->listEverything();
        state.ResumeTiming();
    };
    for (auto _ : state) {
        attach(embedded);
        embeddedMs += timed([&] { embeddedRows = f->searchAndReadAll(); });
        embeddedFirst += timed(firstScreenful);
        attach(f->connection);
        serverMs += timed([&] { serverRows = f->searchAndReadAll(); });
        serverFirst += timed(firstScreenful);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["embedded_ms"] = embeddedMs / n;
    state.counters["server_ms"] = serverMs / n;
    state.counters["ratio"] = serverMs / embeddedMs;
    state.counters["embedded_first_ms"] = embeddedFirst / n;
    state.counters["server_first_ms"] = serverFirst / n;
    state.counters["embedded_rows"] = static_cast<double>(embeddedRows);
    state.counters["server_rows"] = static_cast<double>(serverRows);
}

BENCHMARK(ServerListMainTableOverRaw)->Unit(benchmark::kMillisecond)->MinTime(6);
BENCHMARK(ListServerOverEmbedded)->Unit(benchmark::kMillisecond)->MinTime(10);
BENCHMARK(ServerListFirstScreenful)->Unit(benchmark::kMillisecond);

}  // namespace
