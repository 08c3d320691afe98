// The host program standing in for the ERP: opens the embedded database (creating the demo
// database on first run), hands its connection to the plug-in as the ERP does, and opens the
// requisition screen.
#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "PluginLoader.h"
#include "hostdb/HostDb.h"
#include "hostdb/build/Builder.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

namespace {

struct Options {
    std::string db = "demo-db";
    std::string user = hostdb::kDemoUser;
    int language = 1;
    int company = 1;
    bool modeless = false;
    std::string script;
    std::string screenshots;
    std::string plugin;
};

void usage() {
    std::cout << "usage: norva-host [--db DIR] [--user NAME] [--lang 1|2|3] [--company N] [--modeless]\n"
                 "                  [--script FILE] [--screenshot DIR] [--plugin PATH]\n";
}

Options parse(int argc, char** argv) {
    Options o;
    auto next = [&](int& i) -> std::string {
        if (i + 1 >= argc) throw std::runtime_error(std::string("Missing value after ") + argv[i]);
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--db") o.db = next(i);
        else if (a == "--user") o.user = next(i);
        else if (a == "--lang") o.language = std::stoi(next(i));
        else if (a == "--company") o.company = std::stoi(next(i));
        else if (a == "--modeless") o.modeless = true;
        else if (a == "--script") o.script = next(i);
        else if (a == "--screenshot") o.screenshots = next(i);
        else if (a == "--plugin") o.plugin = next(i);
        else if (a == "--help" || a == "-h") { usage(); std::exit(0); }
        else throw std::runtime_error("Unknown option " + a);
    }
    return o;
}

void run(db::Database& host, const std::string& text, std::vector<std::pair<const char*, db::Variant>> params = {}) {
    db::Query q(host.alias());
    q.sql().add(text);
    for (auto& [name, value] : params) q.paramByName(name) = value;
    q.execSQL();
}

// What the ERP does with its own session, then the parameters it leaves for the plug-in.
void prepareSession(db::Database& host, const Options& o) {
    run(host, "BEGIN NORVA.SET_NLS_PARAMETERS; END;");
    run(host, "BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:empresa); END;", {{"empresa", double(o.company)}});
    const std::pair<const char*, std::string> rows[] = {{"SERVER NAME", o.db},
                                                        {"USER NAME", o.user},
                                                        {"LANGUAGE", std::to_string(o.language)},
                                                        {"DEFAULT COMPANY", std::to_string(o.company)}};
    int order = 0;
    for (const auto& [name, value] : rows)
        run(host, "insert into norva.norva_session (name, n_value, c_value) values (:name, :ordem, :valor)",
            {{"name", std::string("*BDE*") + name}, {"ordem", ++order}, {"valor", value}});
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
    std::vector<std::string> args = {exe, "--db", o.db, "--user", o.user, "--lang", std::to_string(o.language),
                                     "--company", std::to_string(o.company), "--screenshot", dir, "--script", colours};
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

int runHost(Options o, int argc, char** argv) {
    o.db = std::filesystem::absolute(o.db).string();
    if (!hostdb::databaseExists(o.db)) {
        std::cout << "Creating the demo database in " << o.db << std::endl;
        hostdb::createDemoDatabase(o.db);
    }
    // A script with screenshots runs on the desktop application; alone, without one.
    bool scripted = !o.script.empty() && o.screenshots.empty();
    if (!scripted && o.screenshots.empty() && !displayAvailable()) {
        std::cout << "No display: running the scripted demo instead (host/scenarios/demo.scenario), "
                     "then saving screenshots of the screen to screenshots/.\n";
        std::cout.flush();
        o.script = (std::filesystem::path(argv[0]).parent_path() / "demo.scenario").string();
        scripted = true;
        if (int shots = saveOffscreenScreenshots(o, "screenshots"); shots != 0) return shots;
    }

    std::unique_ptr<QApplication> app;
    if (!scripted) {
        if (!displayAvailable()) qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
    }

    db::sqlite::ConnectionOptions options;
    options.directory = o.db;
    options.user = o.user;
    db::Connection* connection = db::Session::defaultSession().openConnection(options);
    int status = 0;
    {
        db::Database host("Host_Base");
        host.attachHandle(connection);
        prepareSession(host, o);

        PluginLoader plugin(o.plugin.empty() ? PluginLoader::defaultPath() : o.plugin);
        plugin.DBSync(0, connection, 0);
        if (*plugin.lastError()) {
            std::cerr << "DBSync failed: " << plugin.lastError() << std::endl;
            status = 1;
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
            QObject::connect(open, &QPushButton::clicked, [&] { plugin.ex_solicitacao_compra_usuario(0, 0); });
            window.resize(420, 120);
            window.show();
            app->exec();
        } else {
            plugin.ex_solicitacao_compra_usuario(0, 1);
        }
        if (*plugin.lastError()) {
            std::cerr << "error: " << plugin.lastError() << std::endl;
            status = status ? status : 1;
        }
        plugin.LibExit();
    }
    db::Session::defaultSession().closeConnection(connection);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return runHost(parse(argc, argv), argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "norva-host: " << e.what() << std::endl;
        return 2;
    }
}
