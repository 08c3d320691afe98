// Peak memory of one 32 MB attachment: added from disk and opened again, through the detail
// window's "Anexos" page, on the embedded database and on a PostgreSQL server (the latter when
// NORVA_BENCH_PG_CONNINFO names one; its ERP schemas are replaced by the demo). The figure is the
// process's resident-set peak during the step above the resident set before it, over the file's
// size ("peak_over_file"; the peak is reset before each step through /proc/self/clear_refs).
// Run on a Release build: bench_attachment_peak.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "hostdb/HostDb.h"
#include "hostdb/build/Builder.h"
#include "hostdb/server/ServerBuilder.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/postgres/Connection.h"
#include "platform/db/sqlite/Connection.h"
#include "platform/forms/HeadlessApplication.h"
#include "platform/forms/UserInput.h"
#include "requisitions/U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "requisitions/U_Solicitacao_Compra_Usuario.h"

namespace {

namespace fs = std::filesystem;
// 33,554,432 bytes, the divisor of both reported peaks.
constexpr std::size_t kFileBytes = 32u * 1024 * 1024;

// kB of a line of /proc/self/status.
double statusKiB(const char* field) {
    // Scans the lines for one that starts with `field` (rfind at 0 is a prefix test). It returns 0
    // if no line matches or the file cannot be read.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::string(field).size());
    return 0;
}

// The peak of the resident set during `step`, above the resident set before it, in bytes.
double peakDuring(const std::function<void()>& step) {
    // Writing "5" resets the process's VmHWM to the current resident set. The temporary stream is
    // flushed and closed at the end of this statement, so the reset happens before `before` is
    // read.
    std::ofstream("/proc/self/clear_refs") << "5";
    const double before = statusKiB("VmRSS:");
    step();
    // Example: before is 204800 kB and the peak is 270336 kB. The difference, 65536 kB, gives
    // 67,108,864 bytes, twice the file.
    return (statusKiB("VmHWM:") - before) * 1024.0;
}

// Runs one statement through a fresh Query on the database's alias, without opening a result set.
void run(db::Database& database, const std::string& sql) {
    db::Query q(database.alias());
    q.sql().add(sql);
    q.execSQL();
}

struct Fixture {
    fs::path dir = fs::temp_directory_path() / ("norva-attachment-peak-" + std::to_string(getpid()));
    db::Connection* connection = nullptr;
    std::unique_ptr<db::Database> database;
    forms::HeadlessApplication app;
    std::unique_ptr<forms::ApplicationScope> scope;
    forms::FormPtr<TF_Solicitacao_Compra_Usuario> list;
    fs::path file = dir / "desenho.bin";
    long long numero = 0;

    explicit Fixture(const std::string& server) {
        fs::remove_all(dir);
        // "tmp" becomes the application's temporary folder, set after the scope exists.
        fs::create_directories(dir / "tmp");
        // An empty string selects the embedded demo in dir/db. Otherwise the string is a
        // PostgreSQL conninfo, and createServerDatabase replaces that server's contents.
        if (server.empty()) {
            hostdb::createDemoDatabase((dir / "db").string());
            db::sqlite::ConnectionOptions options;
            options.directory = (dir / "db").string();
            options.user = hostdb::kDemoUser;
            connection = db::Session::defaultSession().openConnection(options);
        } else {
            hostdb::server::createServerDatabase(server, {}, hostdb::Overwrite::Replace);
            db::postgres::ConnectionOptions options;
            options.conninfo = server;
            connection = db::Session::defaultSession().openConnection(options);
        }
        database = std::make_unique<db::Database>("Data_Base");
        database->attachHandle(connection);
        run(*database, "BEGIN NORVA.SET_NLS_PARAMETERS; END;");
        run(*database, "BEGIN NORVA.PKG_NORVA.SET_EMPRESA(1); END;");
        run(*database,
            "UPDATE NORVA.CONFIG_NORVA SET PLANO_CONTAS_UNIFICADO = 0, UTILIZA_BAIXA_SOLICIT_COMPRA = 1, "
            "UTILIZA_GRUPO_CONTAS = 0");
        {
            db::Query q("Data_Base");
            // The requisition this selects is the one addAndOpen locates and attaches the file to.
            q.sql().add("SELECT MAX(NUMERO_SOLICITACAO) - 2 N FROM NORVA_MAT.SOLICITACAO_COMPRA");
            q.open();
            numero = q.fieldByName("N").asInteger();
        }
        run(*database,
            "INSERT INTO NORVA_GER.OBJETO_CUSTO_FUNCIONARIO (CODIGO_OBJETO_CUSTO, CODIGO_FUNCIONARIO) VALUES "
            "(131, 1)");
        run(*database,
            "UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET CODIGO_OBJETO_CUSTO_ORCAMENTO = 131 WHERE "
            "NUMERO_SOLICITACAO = " +
                std::to_string(numero));
        {
            std::ofstream out(file, std::ios::binary);
            // A 1 MiB buffer written 32 times. Every 512th byte is set to mb + i / 512, truncated
            // to char, so the chunks differ and are not all zero. For example, with mb = 1 and i =
            // 1024 the byte is 3.
            std::string chunk(1024 * 1024, '\0');
            for (std::size_t mb = 0; mb < kFileBytes / chunk.size(); ++mb) {
                for (std::size_t i = 0; i < chunk.size(); i += 512)
                    chunk[i] = static_cast<char>(mb + i / 512);
                out << chunk;
            }
        }
        scope = std::make_unique<forms::ApplicationScope>(app);
        app.setTempFolder((dir / "tmp").string() + "/");
        list = forms::createForm<TF_Solicitacao_Compra_Usuario>();
        list->show();
    }
    // Tears down in reverse order of setup: the form, then its scope, then the database before its
    // connection is closed. Removing the directory last deletes the database and the file.
    ~Fixture() {
        list.reset();
        scope.reset();
        database.reset();
        db::Session::defaultSession().closeConnection(connection);
        fs::remove_all(dir);
    }

    // Adds the file to the awaiting requisition and opens it again, in its detail window.
    void addAndOpen(double& addPeak, double& openPeak) {
        // Reopens the list, then puts the cursor on the requisition, so B_Altera opens the detail
        // window on it.
        list->MainTable.close();
        list->MainTable.open();
        list->MainTable.locate("NUMERO_SOLICITACAO", db::Variant(numero));
        // Registers a handler that runs when the detail window opens modally, so the body runs
        // inside the click below.
        app.answerModal("F_Detalhe_Solicitacao_Compra_Usuario", [&](forms::Form& f) {
            auto& d = list->Detalhe();
            d.PageControl1.setActivePage(&d.Anexos);
            // Queued before the add click: Yes for its message and the file path for its file
            // dialog.
            app.answerMessage(forms::ModalResult::Yes);
            app.answerFileDialog(file.string());
            // Each click is measured on its own, since peakDuring resets the peak first.
            addPeak = peakDuring([&] { forms::user::click(d.B_AdicionaAnexo); });
            openPeak = peakDuring([&] { forms::user::click(d.B_VisualizaAnexo); });
            // Drops answers that were not used; any later message gets No.
            app.clearAnswers();
            app.answerMessage(forms::ModalResult::No);
            // Closing the window ends the modal, so the click on B_Altera returns.
            f.close();
        });
        forms::user::click(list->B_Altera);
        app.clearAnswers();
        // An error message raised by the application aborts the run, rather than reporting the
        // peaks of a failed step.
        for (const auto& m : app.takeMessages())
            if (m.kind == forms::MessageKind::Error) throw std::runtime_error(m.text);
    }
};

void AttachmentPeak(benchmark::State& state, bool server) {
    const char* env = std::getenv("NORVA_BENCH_PG_CONNINFO");
    const std::string info = server && env ? env : "";
    // Returns before a Fixture is built, so no server is touched.
    if (server && info.empty()) return state.SkipWithError("NORVA_BENCH_PG_CONNINFO names no server");
    // Built once per case, outside the timed loop. With one iteration, add and open hold that
    // run's peaks.
    Fixture f(info);
    double add = 0, open = 0;
    for (auto _ : state) f.addAndOpen(add, open);
    // A peak of 67,108,864 bytes gives 2.0, twice the file's size.
    state.counters["add_peak_over_file"] = add / kFileBytes;
    state.counters["open_peak_over_file"] = open / kFileBytes;
}

// Each addAndOpen call adds the file once more, so each case runs a single iteration.
BENCHMARK_CAPTURE(AttachmentPeak, Embedded, false)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AttachmentPeak, Server, true)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
