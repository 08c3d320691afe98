// Several processes save new requisitions into one database at the same time, each through the
// list's "Novo" and the detail window's "Grava", as users at several workstations would.
// Afterwards every requisition must be stored, each under a number of its own, and no user may
// have seen an error ("database is locked" least of all).
//
//   concurrent_saves [--processes N] [--requisitions M] [--db DIR | --server CONNINFO [--create-demo]]
//
// Without --db or --server a demo database is made in a temporary folder; --db DIR makes it in DIR
// when DIR holds none. --server works on the ERP database of a PostgreSQL server as the connection
// string's user, the ERP's role enabled with NORVA_ROLE_PASSWORD; --create-demo first replaces its
// ERP schemas with the demo as the string's user, the database's owner, and the workstations log in
// as the demo's ERP user. The role password reaches the workstation processes through the
// environment, never their command line.
// Exit status 0 when all is well.

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hostdb/build/DemoFacts.h"
#include "hostdb/server/ServerAdministration.h"
#include "hostdb/server/ServerBuilder.h"
#include "platform/db/Query.h"
#include "platform/db/postgres/Connection.h"
#include "platform/db/postgres/RawConnection.h"
#include "platform/forms/HeadlessApplication.h"
#include "platform/forms/UserInput.h"
#include "requisitions/U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "requisitions/U_Solicitacao_Compra_Usuario.h"
#include "tests/requisitions/DemoSession.h"
#include "tests/requisitions/ValidRequisition.h"
#include "tests/requisitions/WorkstationProgram.h"

namespace {

using Detail = TF_Detalhe_Solicitacao_Compra_Usuario;

struct Options {
    int processes = 4;
    int requisitions = 50;
    std::string db;
    std::string server;
    bool createDemo = false;
    bool child = false;
};

std::optional<Options> parse(int argc, char** argv) {
    Options o;
    const bool read = reqtest::readOptions(argc, argv, [&](const std::string& a, const auto& value) {
        if (a == "--processes")
            o.processes = std::stoi(value());
        else if (a == "--requisitions")
            o.requisitions = std::stoi(value());
        else if (a == "--db")
            o.db = value();
        else if (a == "--server") {
            // "-": from NORVA_SERVER_NAME, as the workstation processes get it.
            const char* fromEnvironment = std::getenv("NORVA_SERVER_NAME");
            o.server = value();
            if (o.server == "-") o.server = fromEnvironment ? fromEnvironment : "";
        } else if (a == "--create-demo")
            o.createDemo = true;
        else if (a == "--child")
            o.child = true;
        else
            return false;
        return true;
    });
    if (!read) return std::nullopt;
    if (o.processes < 1 || o.processes > 64 || o.requisitions < 1 || o.requisitions > 100000)
        return std::nullopt;
    if (!o.server.empty() && !o.db.empty()) return std::nullopt;
    if (o.createDemo && o.server.empty()) return std::nullopt;
    if (o.child && o.db.empty() && o.server.empty()) return std::nullopt;
    return o;
}

// The database as a workstation opens it, as the demo user with "Data_Base" attached: the
// embedded folder or the server.
struct Station {
    explicit Station(const Options& o) {
        if (o.server.empty()) {
            db::sqlite::ConnectionOptions options;
            options.directory = o.db;
            options.user = hostdb::kDemoUser;
            connection = db::Session::defaultSession().openConnection(options);
        } else {
            db::postgres::ConnectionOptions options;
            options.conninfo = o.server;
            if (const char* password = std::getenv("NORVA_ROLE_PASSWORD")) options.rolePassword = password;
            connection = db::Session::defaultSession().openConnection(options);
        }
        database = std::make_unique<db::Database>("Data_Base");
        database->attachHandle(connection);
    }
    ~Station() {
        database.reset();
        db::Session::defaultSession().closeConnection(connection);
    }
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    long long count(const std::string& sql) const {
        db::Query q;
        q.sql() << sql;
        q.open();
        return q.eof() || q.field(0).isNull() ? -1 : q.field(0).value().asInteger();
    }
    void exec(const std::string& sql) const {
        db::Query q;
        q.sql() << sql;
        q.execSQL();
    }

    db::Connection* connection = nullptr;
    std::unique_ptr<db::Database> database;
};

// One workstation: `requisitions` new requisitions saved one after another. Each error a user
// would have seen is printed; the exit status counts the requisitions that were not saved.
int workstation(const Options& o) {
    Station station(o);
    forms::HeadlessApplication app;
    forms::ApplicationScope scope(app);
    auto list = forms::createForm<TF_Solicitacao_Compra_Usuario>();
    list->show();
    int failed = 0;
    for (int i = 0; i < o.requisitions; ++i) {
        bool saved = false;
        app.answerModal("F_Detalhe_Solicitacao_Compra_Usuario", [&](forms::Form& f) {
            auto& d = static_cast<Detail&>(f);
            for (const auto& [name, v] : reqtest::validRequisition(1.0 + i))
                list->MainTable.fieldByName(name).setValue(v);
            forms::user::focus(d.DBMemo1);
            app.answerMessage(forms::ModalResult::Yes);  // the pending-purchases question
            forms::user::click(d.B_Grava);
            saved = !d.visible();
            if (!saved) {
                app.answerMessage(forms::ModalResult::No);  // "Dados alterados": discard
                f.close();
            }
        });
        forms::user::click(list->B_Novo);
        app.clearAnswers();
        for (const auto& m : app.takeMessages())
            if (m.kind != forms::MessageKind::Confirmation)
                std::cerr << "process " << getpid() << ", requisition " << i + 1 << ": " << m.text << "\n";
        if (!saved) ++failed;
    }
    return std::min(failed, 100);
}

int run(const Options& o, const char* self) {
    std::unique_ptr<reqtest::DemoFolder> folder;
    Options child = o;
    if (o.createDemo) {
        hostdb::server::ServerContents demo;
        hostdb::server::createServerDatabase(o.server, demo, hostdb::Overwrite::Replace);
        hostdb::server::setServerRolePassword(o.server, testsupport::testRolePassword());
        setenv("NORVA_ROLE_PASSWORD", testsupport::testRolePassword().c_str(), 1);
        db::postgres::RawConnection owner(o.server);
        db::postgres::exec(
            owner.get(),
            "UPDATE NORVA.CONFIG_NORVA SET PLANO_CONTAS_UNIFICADO = 0, UTILIZA_BAIXA_SOLICIT_COMPRA = 1, "
            "UTILIZA_GRUPO_CONTAS = 0");
        child.server = testsupport::erpUserConninfo(o.server, hostdb::kDemoUser);
    } else if (child.db.empty() && child.server.empty()) {
        folder = std::make_unique<reqtest::DemoFolder>("norva-concurrent");
        child.db = folder->path.string();
    } else if (!child.db.empty() && !hostdb::databaseExists(child.db)) {
        hostdb::createDemoDatabase(child.db);  // a folder given that holds no database yet
    }
    long long before = 0, lastNumber = 0;
    {
        Station station(child);
        // The configuration is the administrator's; on a server made here it is set above.
        if (!o.createDemo)
            station.exec(
                "UPDATE NORVA.CONFIG_NORVA SET PLANO_CONTAS_UNIFICADO = 0, UTILIZA_BAIXA_SOLICIT_COMPRA = 1, "
                "UTILIZA_GRUPO_CONTAS = 0");
        before = station.count("SELECT COUNT(*) FROM NORVA_MAT.SOLICITACAO_COMPRA");
        lastNumber = station.count("SELECT MAX(NUMERO_SOLICITACAO) FROM NORVA_MAT.SOLICITACAO_COMPRA");
    }
    const std::string requisitions = std::to_string(o.requisitions);
    std::vector<pid_t> children;
    const auto start = std::chrono::steady_clock::now();
    // A connection string may hold a password: the workstations take it from the environment.
    if (!child.server.empty()) setenv("NORVA_SERVER_NAME", child.server.c_str(), 1);
    for (int p = 0; p < o.processes; ++p) {
        children.push_back(
            reqtest::spawnSelf({self, "--child", child.server.empty() ? "--db" : "--server",
                                child.server.empty() ? child.db : "-", "--requisitions", requisitions}));
    }
    int failedProcesses = 0;
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failedProcesses;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    Station station(child);
    const long long expected = static_cast<long long>(o.processes) * o.requisitions;
    const long long added = station.count("SELECT COUNT(*) FROM NORVA_MAT.SOLICITACAO_COMPRA") - before;
    const std::string newRows =
        " FROM NORVA_MAT.SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO > " + std::to_string(lastNumber);
    const long long rows = station.count("SELECT COUNT(*)" + newRows);
    const long long numbers = station.count("SELECT COUNT(DISTINCT NUMERO_SOLICITACAO)" + newRows);
    std::printf(
        "%d processes x %d requisitions: %lld rows added (expected %lld), %s, %d process(es) failed, %.1f "
        "s\n",
        o.processes, o.requisitions, added, expected,
        numbers == rows ? "every number distinct" : "NUMBERS REPEATED", failedProcesses, seconds);
    return added == expected && rows == expected && numbers == rows && failedProcesses == 0 ? 0 : 1;
}

}  // namespace

reqtest::WorkstationProgram reqtest::workstationProgram() {
    return {
        "usage: concurrent_saves [--processes N] [--requisitions M] [--db DIR | --server CONNINFO "
        "[--create-demo]]\n",
        [](int argc, char** argv, const char* self) -> std::function<int()> {
            const auto o = parse(argc, argv);
            if (!o) return {};
            if (o->child) return [o] { return workstation(*o); };
            return [o, self] { return run(*o, self); };
        }};
}
