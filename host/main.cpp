// The host program standing in for the ERP: opens the embedded database (creating the demo
// database on first run), hands its connection to the plug-in as the ERP does, and opens the
// requisition screen.
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "PluginLoader.h"
#include "hostdb/HostDb.h"
#include "hostdb/build/Builder.h"
#include "hostdb/build/Upgrade.h"
#include "hostdb/server/ServerUpgrade.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Variant.h"
#include "platform/db/postgres/Connection.h"
#include "platform/db/postgres/SessionSettings.h"
#include "platform/db/sqlite/Connection.h"
#include "platform/qt/QtTranslations.h"

namespace {

struct Options {
    std::string db = "demo-db";
    bool dbGiven = false;
    bool createDemo = false;
    std::string user = hostdb::kDemoUser;
    int language = 1;
    int company = 1;
    bool modeless = false;
    std::string script;
    std::string screenshots;
    std::string plugin;
    // --server: the connection string of the ERP database on a PostgreSQL server, in place of --db.
    std::string server;
    // --new-requisition: material, quantity, cost object, requester.
    std::optional<std::array<double, 4>> newRequisition;
};

// The command line cannot be used: the message names the option and what it expects.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

const char* const kUsage =
    "usage: norva-host [--db DIR [--create-demo] | --server CONNINFO] [--user NAME] [--lang 1|2|3] [--company N] [--modeless]\n"
    "                  [--script FILE] [--screenshot DIR] [--plugin PATH]\n"
    "                  [--new-requisition MATERIAL,QUANTITY,COST_OBJECT,REQUESTER]\n"
    "Exit status: 0 done (every line of a script passed), 1 a line of the script failed,\n"
    "2 an error (options, database, plug-in, or a script that cannot be run).\n";

// "-" takes the connection string from NORVA_SERVER_NAME (the installation setting), so that a
// password in it stays off the command line, where other local users could read it.
std::string serverOption(const std::string& value) {
    if (value != "-") return value;
    const char* fromEnvironment = std::getenv("NORVA_SERVER_NAME");
    if (!fromEnvironment || !*fromEnvironment)
        throw UsageError("--server - takes the connection string from NORVA_SERVER_NAME, which is not set");
    return fromEnvironment;
}

int wholeOption(const std::string& option, const std::string& text, int min, int max,
                const std::string& expects) {
    std::int64_t n = 0;
    if (!db::tryParseInteger(text, n) || n < min || n > max)
        throw UsageError(option + " expects " + expects + ", not '" + text + "'");
    return static_cast<int>(n);
}

// Four numbers separated by commas, "." before decimals; their ranges are the plug-in's to check.
std::array<double, 4> requisitionOption(const std::string& option, const std::string& text) {
    std::array<double, 4> values{};
    size_t start = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        const size_t comma = text.find(',', start);
        const bool last = i + 1 == values.size();
        if ((comma == std::string::npos) != last)
            throw UsageError(option + " expects MATERIAL,QUANTITY,COST_OBJECT,REQUESTER, not '" + text + "'");
        const std::string part = text.substr(start, last ? std::string::npos : comma - start);
        if (!db::tryParseFloat(part, values[i]))
            throw UsageError(option + " expects four numbers separated by commas, not '" + part + "' in '" +
                             text + "'");
        start = comma + 1;
    }
    return values;
}

Options parse(int argc, char** argv) {
    Options o;
    auto next = [&](int& i) -> std::string {
        std::string option = argv[i];
        if (i + 1 >= argc || argv[i + 1][0] == '\0') throw UsageError(option + " needs a value");
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--db")
            o.db = next(i), o.dbGiven = true;
        else if (a == "--server")
            o.server = serverOption(next(i));
        else if (a == "--create-demo")
            o.createDemo = true;
        else if (a == "--user")
            o.user = next(i);
        else if (a == "--lang")
            o.language = wholeOption(a, next(i), 1, 3, "1 (Portuguese), 2 (Spanish) or 3 (English)");
        else if (a == "--company")
            o.company = wholeOption(a, next(i), 1, 9999, "a company code from 1 to 9999");
        else if (a == "--modeless")
            o.modeless = true;
        else if (a == "--script")
            o.script = next(i);
        else if (a == "--screenshot")
            o.screenshots = next(i);
        else if (a == "--plugin")
            o.plugin = next(i);
        else if (a == "--new-requisition")
            o.newRequisition = requisitionOption(a, next(i));
        else if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            std::exit(0);
        } else
            throw UsageError("unknown option '" + a + "'");
    }
    if (!o.server.empty() && (o.dbGiven || o.createDemo))
        throw UsageError("--server takes the place of --db and --create-demo: give one or the other");
    if (o.newRequisition && o.modeless)
        throw UsageError("--new-requisition opens its own window: leave out --modeless");
    if (o.newRequisition && !o.screenshots.empty() && o.script.empty())
        throw UsageError(
            "--new-requisition with --screenshot needs --script: its screenshot commands take the pictures");
    return o;
}

// The demo database is made by itself only in the default folder or when asked: a mistyped --db
// must not quietly hand the user a new demo database to write into.
void findDatabase(const Options& o) {
    // A database of another build has other views and triggers than the screens expect.
    if (hostdb::databaseExists(o.db)) return hostdb::requireCurrentSchema(o.db);
    if (!o.dbGiven || o.createDemo) {
        std::cout << "Creating the demo database in " << o.db << std::endl;
        hostdb::createDemoDatabase(o.db);
        return;
    }
    std::error_code ec;
    std::string what = std::filesystem::is_directory(o.db, ec)
                           ? "No database in the folder " + o.db
                           : "The database folder " + o.db + " does not exist";
    throw std::runtime_error(what + ": check --db, or add --create-demo to create the demo database there");
}

void run(db::Database& host, const std::string& text,
         std::vector<std::pair<const char*, db::Variant>> params = {}) {
    db::Query q(host.alias());
    q.sql().add(text);
    for (auto& [name, value] : params) q.paramByName(name) = value;
    q.execSQL();
}

// What the ERP does with its own session, then the parameters it leaves for the plug-in.
void prepareSession(db::Database& host, const Options& o) {
    run(host, "BEGIN NORVA.SET_NLS_PARAMETERS; END;");
    run(host, "BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:empresa); END;", {{"empresa", double(o.company)}});
    // The server's connection string may hold a password: the session rows keep it masked.
    const bool server = !o.server.empty();
    const std::pair<const char*, std::string> rows[] = {
        {"DRIVER NAME", server ? db::kPostgresDriver : db::kEmbeddedDriver},
        {"SERVER NAME", server ? db::postgres::maskedConninfo(o.server) : o.db},
        {"USER NAME", o.user},
        {"LANGUAGE", std::to_string(o.language)},
        {"DEFAULT COMPANY", std::to_string(o.company)}};
    int order = 0;
    for (const auto& [name, value] : rows)
        run(host, "insert into norva.norva_session (name, n_value, c_value) values (:name, :ordem, :valor)",
            {{"name", std::string("*BDE*") + name}, {"ordem", ++order}, {"valor", value}});
}

// A login the ERP does not know would only ever see empty lists: it is told so at once.
void requireErpUser(db::Database& host) {
    db::Query q(host.alias());
    q.sql().add("SELECT COUNT(*) N FROM NORVA.USUARIO WHERE USUARIO = USER");
    q.open();
    if (q.fieldByName("N").asInteger() == 0)
        throw std::runtime_error(
            "The database user " + host.connection().user() +
            " is no user of the ERP: NORVA.USUARIO has no row for it, so every list would be "
            "empty. An administrator adds it there, with its companies in "
            "NORVA.USUARIO_EMPRESA.");
}

bool displayAvailable() {
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char* s = std::getenv(v); s && *s) return true;
    return false;
}

void saveScreenshots(const std::string& dir) {
    std::filesystem::create_directories(dir);
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        QString name = w->objectName().isEmpty() ? QString("window%1").arg(++n) : w->objectName();
        QString path = QDir(QString::fromStdString(dir)).filePath(name + ".png");
        if (w->grab().save(path)) std::cout << "screenshot: " << path.toStdString() << std::endl;
    }
}

// The screenshots of the demo without a display: this program again, rendering offscreen.
int saveOffscreenScreenshots(const Options& o, const std::string& dir) {
    std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    // The list with every situation ticked, so that each situation's colour shows.
    std::string colours = (std::filesystem::path(exe).parent_path() / "colours.scenario").string();
    // A connection string may hold a password: it goes through the environment, never argv.
    if (!o.server.empty()) setenv("NORVA_SERVER_NAME", o.server.c_str(), 1);
    std::vector<std::string> args = {exe,
                                     o.server.empty() ? "--db" : "--server",
                                     o.server.empty() ? o.db : "-",
                                     "--user",
                                     o.user,
                                     "--lang",
                                     std::to_string(o.language),
                                     "--company",
                                     std::to_string(o.company),
                                     "--screenshot",
                                     dir,
                                     "--script",
                                     colours};
    if (!o.plugin.empty()) args.insert(args.end(), {"--plugin", o.plugin});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    pid_t pid = 0;
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return 1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// The embedded database in its folder, or the server the connection string names; on the server
// the login of the connection string is the database user.
db::Connection* openDatabase(const Options& o) {
    if (!o.server.empty()) {
        // A database of another build has other views and routines than the screens expect.
        hostdb::server::requireCurrentServerSchema(o.server);
        // As the ERP does, the host enables the ERP's role when it opens its connection; without
        // it an ERP user's login reaches nothing on the server.
        const char* rolePassword = std::getenv("NORVA_ROLE_PASSWORD");
        if (!rolePassword || !*rolePassword)
            throw std::runtime_error(
                "NORVA_ROLE_PASSWORD is not set: the host enables the role NORVA_USER with it on the server");
        db::postgres::ConnectionOptions options;
        options.conninfo = o.server;
        options.rolePassword = rolePassword;
        // The installation's waits, as the library's own connection reads them.
        db::ParamList waits;
        for (auto [name, variable] : {std::pair{"LOCK TIMEOUT", "NORVA_LOCK_TIMEOUT"},
                                      {"STATEMENT TIMEOUT", "NORVA_STATEMENT_TIMEOUT"}})
            if (const char* value = std::getenv(variable)) waits.set(name, value);
        db::postgres::readTimeouts(waits, options);
        return db::Session::defaultSession().openConnection(options);
    }
    db::sqlite::ConnectionOptions options;
    options.directory = o.db;
    options.user = o.user;
    return db::Session::defaultSession().openConnection(options);
}

int runHost(Options o, int argc, char** argv) {
    if (o.server.empty()) {
        o.db = std::filesystem::absolute(o.db).string();
        findDatabase(o);
    }
    // A script with screenshots runs on the desktop application; alone, without one.
    bool scripted = !o.script.empty() && o.screenshots.empty();
    if (o.newRequisition && o.script.empty() && !displayAvailable())
        throw std::runtime_error("--new-requisition needs a display, or --script to fill in its window");
    if (!o.newRequisition && !scripted && o.screenshots.empty() && !displayAvailable()) {
        std::cout << "No display: running the scripted demo instead (host/scenarios/demo.scenario), "
                     "then saving screenshots of the screen to screenshots/.\n";
        std::cout.flush();
        o.script = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "demo.scenario").string();
        scripted = true;
        if (int shots = saveOffscreenScreenshots(o, "screenshots"); shots != 0) return shots;
    }

    std::unique_ptr<QApplication> app;
    std::unique_ptr<QTranslator> qtTexts;  // goes before the application
    if (!scripted) {
        if (!displayAvailable()) qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
        qtTexts = qtview::installQtTranslation(o.language);
    }

    db::Connection* connection = openDatabase(o);
    int status = 0;
    {
        db::Database host("Host_Base");
        host.attachHandle(connection);
        prepareSession(host, o);
        requireErpUser(host);
        // A connection the server lost is opened again with the same session.
        connection->addSessionSetup(&host, [&host, &o] { prepareSession(host, o); });
        struct SetupGone {
            db::Connection* connection;
            const void* owner;
            ~SetupGone() { connection->removeSessionSetups(owner); }
        } setupGone{connection, &host};

        PluginLoader plugin(o.plugin.empty() ? PluginLoader::defaultPath() : o.plugin);
        plugin.DBSync(0, connection, 0);
        if (*plugin.lastError()) {
            std::cerr << "DBSync failed: " << plugin.lastError() << std::endl;
            status = 2;
        } else if (o.newRequisition) {
            if (!o.screenshots.empty()) {
                std::filesystem::create_directories(o.screenshots);
                plugin.screenshotFolder(std::filesystem::absolute(o.screenshots).string().c_str());
            }
            if (!o.script.empty()) plugin.nextScenario(o.script.c_str());
            const auto& [material, quantity, costObject, requester] = *o.newRequisition;
            status = plugin.criaSolicitacao(material, quantity, costObject, requester);
        } else if (scripted) {
            status = plugin.runScenario(o.script.c_str());
        } else if (!o.screenshots.empty()) {
            std::filesystem::create_directories(o.screenshots);
            plugin.screenshotFolder(std::filesystem::absolute(o.screenshots).string().c_str());
            if (o.script.empty())
                plugin.ex_solicitacao_compra_usuario(0, 0);
            else
                status = plugin.runScenario(o.script.c_str());
            app->processEvents();
            saveScreenshots(o.screenshots);
        } else if (o.modeless) {
            QMainWindow window;
            window.setWindowTitle("Norva ERP");
            auto* open = new QPushButton("Solicitação de Compra Usuário", &window);
            window.setCentralWidget(open);
            QObject::connect(open, &QPushButton::clicked,
                             [&] { plugin.ex_solicitacao_compra_usuario(0, 0); });
            window.resize(420, 120);
            window.show();
            app->exec();
        } else {
            plugin.ex_solicitacao_compra_usuario(0, 1);
        }
        if (*plugin.lastError()) {
            std::cerr << "error: " << plugin.lastError() << std::endl;
            status = 2;
        }
        plugin.LibExit();
    }
    db::Session::defaultSession().closeConnection(connection);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    try {
        options = parse(argc, argv);
    } catch (const UsageError& e) {
        std::cerr << "norva-host: " << e.what() << "\n" << kUsage;
        return 2;
    }
    try {
        return runHost(options, argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "norva-host: " << e.what() << std::endl;
        return 2;
    }
}
