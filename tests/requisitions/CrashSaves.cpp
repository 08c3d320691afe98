// A workstation killed at random moments while it saves requisitions with attachments, then
// started again, over and over. Afterwards every database file must pass SQLite's integrity
// check, everything the workstation wrote down as committed must be stored whole, and no number
// handed out after a restart may be at or below one handed out before.
//
//   crash_saves [--kills N] [--seed S] [--max-delay MS] [--db DIR]
//
// The workstation (the same program with --child) saves through the list's "Novo", adds its files
// through the detail window's page "Anexos" and closes the window with "Grava". The requisition
// and each of its files are committed one after another, each in a transaction of its own, so a
// requisition may be stored with only the first of its files; each file stored must be the whole
// file of a stored requisition. After each step the workstation appends a line to a log and
// syncs it, so the log says what is surely committed:
//
//   RUN N NUMBER        the number was handed out (before anything of the requisition is written)
//   RUN A NUMBER K      file K of the requisition is committed (so is the requisition)
//   RUN C NUMBER        the window closed saved with every file
//
// The first run is killed once it has saved a requisition whole; the others after a random delay
// up to --max-delay ms or twice that first run's time, whichever is longer. Without --db a demo
// database is made in a temporary folder. Exit status 0 when all is well.

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hostdb/build/DemoFacts.h"
#include "platform/forms/HeadlessApplication.h"
#include "platform/forms/UserInput.h"
#include "requisitions/U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "requisitions/U_Solicitacao_Compra_Usuario.h"
#include "tests/requisitions/DemoSession.h"
#include "tests/requisitions/ValidRequisition.h"
#include "tests/requisitions/WorkstationProgram.h"

namespace {

namespace facts = hostdb::facts;
namespace fs = std::filesystem;
using Detail = TF_Detalhe_Solicitacao_Compra_Usuario;
// The material of every requisition the workers write.
constexpr int kMaterial = facts::kMaterialNeedsApproval;

struct Options {
    int kills = 20;
    unsigned seed = 0;
    bool seedGiven = false;
    int maxDelayMs = 2500;
    std::string db;
    bool child = false;
    int run = 0;
};

std::optional<Options> parse(int argc, char** argv) {
    Options o;
    const bool read = reqtest::readOptions(argc, argv, [&](const std::string& a, const auto& value) {
        if (a == "--kills") {
            o.kills = std::stoi(value());
        } else if (a == "--seed") {
            o.seed = static_cast<unsigned>(std::stoul(value()));
            o.seedGiven = true;
        } else if (a == "--max-delay") {
            o.maxDelayMs = std::stoi(value());
        } else if (a == "--db") {
            o.db = value();
        } else if (a == "--child") {
            o.child = true;
            o.run = std::stoi(value());
        } else {
            return false;
        }
        return true;
    });
    if (!read) return std::nullopt;
    if (o.kills < 1 || o.kills > 100000 || o.maxDelayMs < 1 || o.maxDelayMs > 600000) return std::nullopt;
    if (o.child && o.db.empty()) return std::nullopt;
    return o;
}

// ---- what a requisition holds, known from its number alone ----

int filesOf(long long numero) { return 1 + static_cast<int>(numero % 3); }
double quantityOf(long long numero) { return 1.0 + static_cast<double>(numero % 50); }
std::string fileName(long long numero, int k) {
    return "anexo-" + std::to_string(numero) + "-" + std::to_string(k) + ".bin";
}
// From a few bytes to about 1.5 MB, so that some writes take long enough to be cut.
db::Bytes contentOf(long long numero, int k) {
    std::uint64_t state = static_cast<std::uint64_t>(numero) * 1000003u + static_cast<std::uint64_t>(k);
    auto next = [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint8_t>(state >> 56);
    };
    const std::size_t sizes[] = {17, 4000, 70000, 400000, 1500000};
    db::Bytes bytes(sizes[(numero + k) % 5] + static_cast<std::size_t>(numero % 101));
    for (auto& b : bytes) b = next();
    return bytes;
}

// ---- the log of what is surely committed ----

fs::path logPath(const std::string& db) { return fs::path(db) / "crash_saves.log"; }

class Log {
  public:
    explicit Log(const fs::path& path) : fd_(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644)) {
        if (fd_ < 0) throw std::runtime_error("cannot open the log " + path.string());
    }
    ~Log() { ::close(fd_); }
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;
    // One write and a sync: a kill leaves the line whole or absent.
    void line(const std::string& text) {
        const std::string l = text + "\n";
        if (::write(fd_, l.data(), l.size()) != static_cast<ssize_t>(l.size()) || ::fsync(fd_) != 0)
            throw std::runtime_error("cannot write the log");
    }

  private:
    int fd_;
};

struct Entry {
    int run;
    char kind;
    long long numero;
    int k;
};

std::vector<Entry> readLog(const fs::path& path) {
    std::vector<Entry> out;
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream lines(text);
    std::string l;
    // A line not ended by its newline was cut by the kill before it was synced.
    const bool lastCut = !text.empty() && text.back() != '\n';
    std::vector<std::string> all;
    while (std::getline(lines, l)) all.push_back(l);
    if (lastCut && !all.empty()) all.pop_back();
    for (const auto& s : all) {
        std::istringstream fields(s);
        Entry e{0, 0, 0, 0};
        fields >> e.run >> e.kind >> e.numero;
        if (e.kind == 'A') fields >> e.k;
        if (fields.fail()) throw std::runtime_error("unreadable log line: " + s);
        out.push_back(e);
    }
    return out;
}

// ---- the workstation ----

void writeFile(const fs::path& path, const db::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

// Saves requisitions until it is killed; returns only on a failure a user would have seen.
int workstation(const Options& o) {
    reqtest::DemoSession session(o.db);
    forms::HeadlessApplication app;
    forms::ApplicationScope scope(app);
    const fs::path files = fs::path(o.db) / ("files-" + std::to_string(o.run));
    fs::create_directories(files / "tmp");
    app.setTempFolder((files / "tmp").string() + "/");
    Log log(logPath(o.db));
    const std::string run = std::to_string(o.run) + " ";
    auto list = forms::createForm<TF_Solicitacao_Compra_Usuario>();
    list->show();
    for (;;) {
        std::string failure;
        app.answerModal("F_Detalhe_Solicitacao_Compra_Usuario", [&](forms::Form& f) {
            auto& d = static_cast<Detail&>(f);
            const long long numero = list->MainTable.fieldByName("NUMERO_SOLICITACAO").asInteger();
            log.line(run + "N " + std::to_string(numero));
            // Awaiting approval once stored: an approved one turns read-only after its first file,
            // and the further files could not be added.
            for (const auto& [name, v] : reqtest::validRequisition(quantityOf(numero), kMaterial))
                list->MainTable.fieldByName(name).setValue(v);
            // No pending purchases shown: the first file's save asks nothing.
            d.stSolicitacoesPendentes.setCaption("0,00");
            d.stOrdensPendentes.setCaption("0,00");
            d.PageControl1.setActivePage(&d.Anexos);
            for (int k = 1; k <= filesOf(numero) && failure.empty(); ++k) {
                const fs::path file = files / fileName(numero, k);
                writeFile(file, contentOf(numero, k));
                app.answerFileDialog(file.string());
                forms::user::click(d.B_AdicionaAnexo);
                if (d.Q_Anexos.recordCount() != k)
                    failure = "file " + std::to_string(k) + " of " + std::to_string(numero) + " not added";
                else
                    log.line(run + "A " + std::to_string(numero) + " " + std::to_string(k));
                fs::remove(file);
            }
            if (failure.empty()) {
                d.PageControl1.setActivePage(&d.TabSheet1);
                forms::user::focus(d.DBMemo1);
                forms::user::click(d.B_Grava);
                if (d.visible())
                    failure = "requisition " + std::to_string(numero) + " not saved";
                else
                    log.line(run + "C " + std::to_string(numero));
            }
            if (d.visible()) {
                app.answerMessage(forms::ModalResult::No);  // "Dados alterados": discard
                f.close();
            }
        });
        forms::user::click(list->B_Novo);
        app.clearAnswers();
        for (const auto& m : app.takeMessages()) failure += "\n" + m.text;
        if (!failure.empty()) {
            std::cerr << "run " << o.run << ": " << failure << "\n";
            return 1;
        }
    }
}

// ---- the checks ----

struct Findings {
    std::vector<std::string> faults;
    void fault(const std::string& text) {
        if (faults.size() < 50) std::cerr << "FAULT: " << text << "\n";
        faults.push_back(text);
    }
};

void checkIntegrity(const fs::path& folder, Findings& findings, int& files) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".db" && ext != ".seq") continue;
        ++files;
        sqlite3* d = nullptr;
        std::string result;
        if (sqlite3_open_v2(entry.path().c_str(), &d, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            db::sqlite::RawStatement st(d, "PRAGMA integrity_check");
            while (st.step()) result += reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
        } else {
            result = sqlite3_errmsg(d);
        }
        sqlite3_close_v2(d);
        if (result != "ok") findings.fault(entry.path().filename().string() + ": integrity check: " + result);
    }
}

struct Stored {
    double quantidade = 0;
    std::map<int, db::Bytes> files;  // by K, from the file's name
};

// The requisitions numbered above `before`, with their files, read past the engine.
std::map<long long, Stored> storedAfter(const reqtest::DemoSession& session, long long before,
                                        Findings& findings) {
    std::map<long long, Stored> out;
    {
        db::sqlite::RawStatement st(session.embedded->raw(),
                                    "SELECT NUMERO_SOLICITACAO, QUANTIDADE, CODIGO_MATERIAL FROM "
                                    "NORVA_MAT.SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO > " +
                                        std::to_string(before));
        while (st.step()) {
            const long long numero = sqlite3_column_int64(st.get(), 0);
            if (out.count(numero)) findings.fault("number " + std::to_string(numero) + " stored twice");
            out[numero].quantidade = sqlite3_column_double(st.get(), 1);
            if (sqlite3_column_int64(st.get(), 2) != kMaterial)
                findings.fault("requisition " + std::to_string(numero) + " holds another material");
        }
    }
    db::sqlite::RawStatement st(
        session.embedded->raw(),
        "SELECT A.NUMERO_SOLICITACAO, A.NOME_ARQUIVO, A.ANEXO, S.NUMERO_SOLICITACAO FROM "
        "NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS A LEFT JOIN NORVA_MAT.SOLICITACAO_COMPRA S ON "
        "S.ANO_SOLICITACAO = A.ANO_SOLICITACAO AND S.NUMERO_SOLICITACAO = A.NUMERO_SOLICITACAO WHERE "
        "A.NUMERO_SOLICITACAO > " +
            std::to_string(before));
    while (st.step()) {
        const long long numero = sqlite3_column_int64(st.get(), 0);
        const std::string nome = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1));
        const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(st.get(), 2));
        const db::Bytes anexo(bytes, bytes + sqlite3_column_bytes(st.get(), 2));
        if (sqlite3_column_type(st.get(), 3) == SQLITE_NULL) {
            findings.fault("file " + nome + " belongs to no stored requisition");
            continue;
        }
        int k = 0;
        for (int candidate = 1; candidate <= 3; ++candidate)
            if (nome == fileName(numero, candidate)) k = candidate;
        if (k == 0) {
            findings.fault("file " + nome + " stored under requisition " + std::to_string(numero));
            continue;
        }
        if (out[numero].files.count(k)) findings.fault("file " + nome + " stored twice");
        out[numero].files[k] = anexo;
    }
    return out;
}

struct Figures {
    int startup = 0, saving = 0, files = 0, closing = 0;  // where the kills fell
    long long complete = 0, requisitions = 0, attachments = 0, partial = 0;
};

void checkRequisitions(const std::map<long long, Stored>& stored, const std::vector<Entry>& log,
                       Findings& findings, Figures& figures) {
    std::map<long long, int> run;  // the run that was handed the number
    for (const Entry& e : log)
        if (e.kind == 'N' && !run.emplace(e.numero, e.run).second)
            findings.fault("number " + std::to_string(e.numero) + " handed out twice");
    for (const Entry& e : log) {
        if (e.kind == 'N') continue;
        auto it = stored.find(e.numero);
        if (it == stored.end()) {
            findings.fault("requisition " + std::to_string(e.numero) + " was committed but is not stored");
            continue;
        }
        if (e.kind == 'A' && !it->second.files.count(e.k))
            findings.fault("file " + fileName(e.numero, e.k) + " was committed but is not stored");
        if (e.kind == 'C' && static_cast<int>(it->second.files.size()) != filesOf(e.numero))
            findings.fault("requisition " + std::to_string(e.numero) + " was saved whole but holds " +
                           std::to_string(it->second.files.size()) + " files");
        if (e.kind == 'C') ++figures.complete;
    }
    for (const auto& [numero, s] : stored) {
        ++figures.requisitions;
        if (!run.count(numero))
            findings.fault("requisition " + std::to_string(numero) + " was never handed out");
        if (s.quantidade != quantityOf(numero))
            findings.fault("requisition " + std::to_string(numero) + " holds another quantity");
        // Files are added one after another: K stored means every one before it is too.
        int k = 0;
        for (const auto& [key, bytes] : s.files) {
            ++figures.attachments;
            if (key != ++k)
                findings.fault("requisition " + std::to_string(numero) + " lacks a file before " +
                               fileName(numero, key));
            if (bytes != contentOf(numero, key))
                findings.fault("file " + fileName(numero, key) + " is not stored as it was written");
        }
        if (static_cast<int>(s.files.size()) < filesOf(numero)) ++figures.partial;
    }
    // Every number a run was handed exceeds every number seen before it.
    long long highest = 0;
    int lastRun = -1;
    long long highestOfRun = 0;
    for (const Entry& e : log) {
        if (e.kind != 'N') continue;
        if (e.run != lastRun) {
            highest = std::max(highest, highestOfRun);
            lastRun = e.run;
        }
        if (e.numero <= highest)
            findings.fault("run " + std::to_string(e.run) + " was handed " + std::to_string(e.numero) +
                           ", not above " + std::to_string(highest) + " handed out before");
        highestOfRun = std::max(highestOfRun, e.numero);
    }
}

// Where the kill fell, from the last line the run wrote.
void countKill(const std::vector<Entry>& log, int run, Figures& figures) {
    const Entry* last = nullptr;
    for (const Entry& e : log)
        if (e.run == run) last = &e;
    if (!last)
        ++figures.startup;
    else if (last->kind == 'N')
        ++figures.saving;
    else if (last->kind == 'A' && last->k < filesOf(last->numero))
        ++figures.files;
    else
        ++figures.closing;
}

// Waits until run 0 has logged a requisition saved with every file; the time it took, or -1 when
// the process ended or two minutes passed first.
int firstSaveMs(pid_t pid, const std::string& db) {
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count());
    };
    while (elapsed() < 120000) {
        for (const Entry& e : readLog(logPath(db)))
            if (e.kind == 'C') return elapsed();
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

int run(const Options& o, const char* self) {
    std::unique_ptr<reqtest::DemoFolder> folder;
    std::string db = o.db;
    if (db.empty()) {
        folder = std::make_unique<reqtest::DemoFolder>("norva-crash");
        db = folder->path.string();
    }
    const unsigned seed = o.seedGiven ? o.seed : std::random_device{}();
    std::printf("crash_saves: %d kills, seed %u\n", o.kills, seed);
    std::fflush(stdout);
    long long before = 0;
    {
        reqtest::DemoSession session(db);
        session.exec(
            "UPDATE NORVA.CONFIG_NORVA SET PLANO_CONTAS_UNIFICADO = 0, UTILIZA_BAIXA_SOLICIT_COMPRA = 1, "
            "UTILIZA_GRUPO_CONTAS = 0");
        db::sqlite::RawStatement st(session.embedded->raw(),
                                    "SELECT MAX(NUMERO_SOLICITACAO) FROM NORVA_MAT.SOLICITACAO_COMPRA");
        before = st.step() ? sqlite3_column_int64(st.get(), 0) : 0;
    }
    fs::remove(logPath(db));
    std::mt19937 random(seed);
    Figures figures;
    Findings findings;
    const auto start = std::chrono::steady_clock::now();
    // The first run is killed once it has saved a requisition whole: so something is always saved,
    // and the later delays span a start and a save however slow the machine is.
    int maxDelay = o.maxDelayMs;
    for (int r = 0; r < o.kills; ++r) {
        const pid_t pid = reqtest::spawnSelf({self, "--child", std::to_string(r), "--db", db});
        if (r == 0) {
            const int first = firstSaveMs(pid, db);
            if (first < 0) findings.fault("the first run saved no requisition");
            maxDelay = std::max(maxDelay, 2 * first);
            std::printf("first requisition saved after %d ms; delays up to %d ms\n", first, maxDelay);
            std::fflush(stdout);
        } else {
            std::this_thread::sleep_for(
                std::chrono::milliseconds(std::uniform_int_distribution<int>(0, maxDelay)(random)));
        }
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
            findings.fault("run " + std::to_string(r) + " ended before it was killed");
        countKill(readLog(logPath(db)), r, figures);
        if ((r + 1) % 25 == 0) {
            std::printf("  %d kills, %.0f s\n", r + 1,
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            std::fflush(stdout);
        }
        fs::remove_all(fs::path(db) / ("files-" + std::to_string(r)));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    int files = 0;
    checkIntegrity(db, findings, files);
    {
        reqtest::DemoSession session(db);
        const auto log = readLog(logPath(db));
        checkRequisitions(storedAfter(session, before, findings), log, findings, figures);
    }
    std::printf(
        "%d kills (%d while starting, %d saving a requisition or its first file, %d adding a further file, %d "
        "closing or opening the window), %.1f s\n"
        "%lld requisitions stored (%lld logged as saved with every file, %lld with only their first files or none), "
        "%lld files; %d "
        "database files checked\n%zu fault(s), seed %u\n",
        o.kills, figures.startup, figures.saving, figures.files, figures.closing, seconds,
        figures.requisitions, figures.complete, figures.partial, figures.attachments, files,
        findings.faults.size(), seed);
    return findings.faults.empty() ? 0 : 1;
}

}  // namespace

reqtest::WorkstationProgram reqtest::workstationProgram() {
    return {"usage: crash_saves [--kills N] [--seed S] [--max-delay MS] [--db DIR]\n",
            [](int argc, char** argv, const char* self) -> std::function<int()> {
                const auto o = parse(argc, argv);
                if (!o) return {};
                if (o->child) return [o] { return workstation(*o); };
                return [o, self] { return run(*o, self); };
            }};
}
