// norvasql: runs Oracle statements on an embedded database folder, or on the ERP database of a
// PostgreSQL server, and prints their rows.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "ParamValue.h"
#include "ScriptReader.h"
#include "TablePrinter.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/SqlLexer.h"
#include "platform/db/Text.h"
#include "platform/db/postgres/Connection.h"
#include "platform/db/sqlite/Connection.h"
#include "platform/db/sqlite/OracleDialect.h"

namespace {

// Printed with -h, and after every argument error.
const char* const kUsage =
    "usage: norvasql [options] DATABASE_FOLDER [STATEMENT ...] [:NAME=value ...]\n"
    "       norvasql [options] --server CONNINFO [STATEMENT ...] [:NAME=value ...]\n"
    "Runs Oracle statements on the embedded database, or with --server on the ERP database of a\n"
    "PostgreSQL server (a libpq connection string; its login is the database user): those given\n"
    "as arguments, else those of the file given with -f, else those read from standard input\n"
    "(ending with ';' or a line '/').\n"
    "  -f FILE        read the statements from FILE\n"
    "  -u USER        database user of the session on a folder (default NORVA, which holds the\n"
    "                 schemas but has no company rights; the demo's user is NORVA_DEMO)\n"
    "  -t, --translate  print the SQLite (on a server: PostgreSQL) text of each statement instead\n"
    "                 of running it\n"
    "  -k, --keep-going continue after a failing statement\n"
    "  :NAME=value    a parameter: number, date dd/mm/yyyy [hh:nn[:ss]], text ('quoted' stays a\n"
    "                 text), empty for NULL\n"
    "Exit status: 0 every statement ran, 1 a statement failed, 2 the arguments, the script or\n"
    "the database folder could not be used (nothing ran).\n";

// userGiven is tracked apart from user because user starts at "NORVA", and a given -u cannot be
// told from the default by value alone.
struct Options {
    std::string folder;
    std::string server;  // a connection string, in place of the folder
    bool userGiven = false;
    std::string user = "NORVA";
    std::string file;
    std::vector<std::string> statements;
    std::vector<norvasql::NamedValue> params;
    bool translate = false;
    bool keepGoing = false;
};

// The first argument that is neither an option nor a parameter becomes the folder, unless --server
// came earlier; each later one is a statement. Errors are thrown as std::invalid_argument and
// turned into exit code 2 by main.
Options parseArguments(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Consumes the next argument by advancing i, so an option's value is never read again as a
        // folder or statement.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::invalid_argument("Option " + a + " needs a value");
            return argv[++i];
        };
        if (a == "-h" || a == "--help") {
            std::cout << kUsage;
            // Exits at once with 0, whatever the other arguments are.
            std::exit(0);
        } else if (a == "-f") {
            o.file = value();
        } else if (a == "-u") {
            o.user = value();
            o.userGiven = true;
        } else if (a == "--server") {
            if (!o.server.empty()) throw std::invalid_argument("--server is given twice");
            o.server = value();
            if (o.server.empty()) throw std::invalid_argument("--server needs a connection string");
        } else if (a == "-t" || a == "--translate") {
            o.translate = true;
        } else if (a == "-k" || a == "--keep-going") {
            o.keepGoing = true;
        } else if (norvasql::isParamArgument(a)) {
            o.params.push_back(norvasql::parseParamArgument(a));
        } else if (a.size() > 1 && a[0] == '-' && a.find_first_of(" \t\n") == std::string::npos) {
            // A word with a dash in front is an option (a statement holds blanks), never a folder.
            throw std::invalid_argument("Unknown option " + a);
        } else if (o.folder.empty() && o.server.empty()) {
            o.folder = a;
        } else {
            o.statements.push_back(a);
        }
    }
    if (!o.server.empty() && !o.folder.empty())
        throw std::invalid_argument("A database folder and --server: give one or the other");
    if (o.folder.empty() && o.server.empty()) throw std::invalid_argument("No database folder given");
    if (!o.server.empty() && o.userGiven)
        throw std::invalid_argument(
            "-u goes with a database folder: on a server the login of CONNINFO is the user");
    return o;
}

// Statements given as arguments win: -f and standard input are then not read, and the file is not
// even checked.
std::vector<std::string> readStatements(const Options& o) {
    if (!o.statements.empty()) return o.statements;
    std::string script;
    if (!o.file.empty()) {
        std::error_code ec;
        // The error_code overload does not throw; a missing path, a folder such as /tmp, or an
        // unreadable entry all give this message.
        if (!std::filesystem::is_regular_file(o.file, ec))
            throw std::invalid_argument("not a file that can be read");
        std::ifstream in(o.file, std::ios::binary);
        if (!in) throw std::invalid_argument("the file cannot be read");
        // Read in binary so that every byte, including CR and NUL, reaches the splitter and the
        // tokenizer as it is.
        script.assign(std::istreambuf_iterator<char>(in), {});
    } else {
        script.assign(std::istreambuf_iterator<char>(std::cin), {});
    }
    return norvasql::splitScript(script);
}

// Skips blanks, comments and '(' tokens, so "(select ...)" and "with ..." count as queries.
// Anything else is run with execSQL, and its affected-row count is printed.
bool returnsRows(const std::string& statement) {
    for (const db::Token& t : db::tokenizeSql(statement)) {
        if (t.kind == db::TokenKind::Space || t.kind == db::TokenKind::Comment || t.text == "(") continue;
        return db::equalsNoCase(t.text, "SELECT") || db::equalsNoCase(t.text, "WITH");
    }
    return false;
}

// Each parameter of the query is compared, ignoring case, with every :NAME=value given; when a
// name is given twice, the later value wins. Given values the statement does not use are ignored.
// A missing one throws, which counts as a failing statement (exit 1).
void bindParams(db::Query& q, const Options& o) {
    for (int i = 0; i < q.paramCount(); ++i) {
        db::Param& p = q.param(i);
        bool found = false;
        for (const auto& nv : o.params)
            if (db::equalsNoCase(nv.name, p.name())) p = nv.value, found = true;
        if (!found)
            throw std::invalid_argument("Parameter :" + p.name() + " has no value (give :" + p.name() +
                                        "=value)");
    }
}

void runOne(db::Database& database, const std::string& statement, const Options& o) {
    if (o.translate) {
        // A PostgreSQL connection translates the statement itself; any other connection is cast to
        // SQLite, whose dialect translator is called directly. Parameters are not bound in this
        // mode.
        if (auto* server = dynamic_cast<db::postgres::Connection*>(&database.connection())) {
            for (const auto& s : server->translate(statement)->statements) std::cout << s << ";\n";
            return;
        }
        auto& connection = dynamic_cast<db::sqlite::Connection&>(database.connection());
        auto t = db::sqlite::translateOracle(statement, connection.context());
        for (const auto& s : t.statements) std::cout << s << ";\n";
        return;
    }
    db::Query q;
    q.sql().setText(statement);
    bindParams(q, o);
    if (returnsRows(statement)) {
        q.open();
        norvasql::printTable(q, std::cout);
    } else {
        q.execSQL();
        std::cout << q.rowsAffected() << (q.rowsAffected() == 1 ? " row" : " rows") << " affected\n";
    }
}

}  // namespace

// Arguments, then the statements, then the database are dealt with in turn, each refusal ending
// with exit code 2. Because the script is read and split before the database is opened, a broken
// script leaves the database untouched.
int main(int argc, char** argv) {
    Options options;
    std::vector<std::string> statements;
    try {
        options = parseArguments(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "norvasql: " << e.what() << "\n" << kUsage;
        return 2;
    }
    try {
        statements = readStatements(options);
    } catch (const std::exception& e) {
        std::cerr << "norvasql: " << (options.file.empty() ? "standard input" : options.file) << ": "
                  << e.what() << "\n";
        return 2;
    }
    db::Database database(db::kDataBase);
    try {
        db::ParamList params;
        // On a folder the folder and user are passed; on a server only the driver and the
        // connection string are passed, so the login inside the connection string is the user.
        if (options.server.empty()) {
            params.set("SERVER NAME", options.folder);
            params.set("USER NAME", options.user);
        } else {
            params.set("DRIVER NAME", db::kPostgresDriver);
            params.set("SERVER NAME", options.server);
        }
        database.setParams(params);
        database.open();
    } catch (const std::exception& e) {
        std::cerr << "norvasql: " << e.what() << "\n";
        return 2;
    }
    int failures = 0;
    // Statements run in order, and the output of earlier ones is already printed. Without -k the
    // first failure ends the run with 1; with -k every statement runs, and the exit code is 1 if
    // any failed.
    for (const std::string& statement : statements) {
        try {
            runOne(database, statement, options);
        } catch (const std::exception& e) {
            ++failures;
            std::cerr << "norvasql: " << e.what() << "\n";
            if (!options.keepGoing) return 1;
        }
    }
    return failures ? 1 : 0;
}
