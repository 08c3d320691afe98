// norvadb: creates and configures the embedded ERP database.
//
//   norvadb create DIR --demo [--force]             the demo database
//   norvadb create DIR --requisitions N [--days D] [--force]
//                                                   N requisitions dated over the last D days
//   norvadb create DIR --empty [--force]            schemas only
//   norvadb create --server CONNINFO (--demo | --requisitions N [--days D] | --empty) [--force]
//                                                   the same on a PostgreSQL server; --force drops
//                                                   the ERP's schemas there first
//   norvadb set-clock-shift DIR SECONDS             shift SYSDATE (0: off)
//   norvadb set-role-password DIR                   password from NORVA_ROLE_PASSWORD or stdin
//   norvadb set-role-password --server CONNINFO     the same on a server (its verifier only)
//   norvadb grant-user --server CONNINFO NAME [--create-login]
//                                                   makes NAME an ERP user of the server database
//   norvadb upgrade DIR | --server CONNINFO         an older build's database to this build's views,
//                                                   triggers, routines and indexes; rows stay as they are
//
// Exit status: 0 done, 1 the database refused or failed the operation, 2 wrong arguments.

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "hostdb/HostDb.h"
#include "hostdb/build/Builder.h"
#include "hostdb/build/Upgrade.h"
#include "hostdb/server/ServerAdministration.h"
#include "hostdb/server/ServerBuilder.h"
#include "hostdb/server/ServerUpgrade.h"
#include "platform/db/RolePassword.h"
#include "platform/db/Text.h"
#include "platform/db/Variant.h"
#include "platform/db/postgres/RawConnection.h"

namespace {

// Arguments that cannot be used: the message says which and what it expects.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

constexpr long long kMaxDays = 36500;

int usage() {
    std::cerr
        << "usage:\n"
           "  norvadb create DIR (--demo | --requisitions N [--days D] | --empty) [--force]\n"
           "  norvadb create --server CONNINFO (--demo | --requisitions N [--days D] | --empty) [--force]\n"
           "      (keep the password out of CONNINFO: PGPASSWORD or ~/.pgpass)\n"
           "  norvadb set-clock-shift DIR SECONDS\n"
           "  norvadb set-role-password DIR | --server CONNINFO\n"
           "      (reads NORVA_ROLE_PASSWORD, else one line of stdin)\n"
           "  norvadb grant-user --server CONNINFO NAME [--create-login]\n"
           "      (the new login's password, if any, from NORVA_LOGIN_PASSWORD, else one line of stdin)\n"
           "  norvadb upgrade DIR | --server CONNINFO\n";
    return 2;
}

long long wholeNumber(const std::string& option, const std::string& text, long long min, long long max) {
    std::int64_t n = 0;
    if (!db::tryParseInteger(text, n) || n < min || n > max)
        throw UsageError(option + " expects a whole number from " + std::to_string(min) + " to " +
                         std::to_string(max) + ", not '" + text + "'");
    return n;
}

void report(const hostdb::BuildResult& r, const std::string& dir) {
    std::cout << "Created " << dir << ": " << r.requisitions << " requisitions in " << r.seconds << " s, "
              << r.bytes / (1024.0 * 1024.0) << " MiB\n";
}

void reportServer(const hostdb::server::ServerBuildResult& r, const std::string& conninfo) {
    std::cout << "Created the ERP database on " << db::postgres::maskedConninfo(conninfo) << ": "
              << r.requisitions << " requisitions, " << r.rows << " rows in " << r.seconds << " s (copy "
              << r.copySeconds << " s)\n";
}

int create(const std::vector<std::string>& args) {
    if (args.size() < 2) return usage();
    const bool server = args[1] == "--server";
    if (server && args.size() < 3) throw UsageError("--server needs a connection string");
    // CONNINFO of --server takes the place of DIR.
    const std::string& dir = args[server ? 2 : 1];
    bool force = false, demo = false, empty = false;
    long long requisitions = 0, days = 0;
    for (std::size_t i = server ? 3 : 2; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool hasValue = i + 1 < args.size();
        if (a == "--force")
            force = true;
        else if (a == "--demo")
            demo = true;
        else if (a == "--empty")
            empty = true;
        else if (a == "--requisitions" && hasValue)
            requisitions = wholeNumber(a, args[++i], 1, 100'000'000);
        else if (a == "--days" && hasValue)
            days = wholeNumber(a, args[++i], 1, kMaxDays);
        else if (a == "--requisitions" || a == "--days")
            throw UsageError(a + " needs a value");
        else
            throw UsageError("unknown option '" + a + "'");
    }
    if (demo + empty + (requisitions > 0) != 1)
        throw UsageError("create needs exactly one of --demo, --requisitions N and --empty");
    if (days > 0 && requisitions == 0) throw UsageError("--days goes with --requisitions");
    auto overwrite = force ? hostdb::Overwrite::Replace : hostdb::Overwrite::Refuse;
    if (server) {
        using Kind = hostdb::server::ServerContents::Kind;
        hostdb::server::ServerContents contents;
        contents.kind = demo ? Kind::Demo : empty ? Kind::Empty : Kind::Generated;
        contents.requisitions = requisitions;
        contents.requisitionDays = static_cast<int>(days);
        reportServer(hostdb::server::createServerDatabase(dir, contents, overwrite), dir);
        return 0;
    }
    if (demo)
        report(hostdb::createDemoDatabase(dir, overwrite), dir);
    else if (empty)
        report(hostdb::createEmptyDatabase(dir, overwrite), dir);
    else
        report(hostdb::generateDatabase(dir, requisitions, overwrite, 20240607, static_cast<int>(days)), dir);
    return 0;
}

int setClockShift(const std::string& dir, const std::string& text) {
    double seconds = 0;
    const std::string limit = std::to_string(static_cast<long long>(hostdb::kMaxClockShiftSeconds));
    if (!db::tryParseFloat(text, seconds) || std::fabs(seconds) > hostdb::kMaxClockShiftSeconds)
        throw UsageError("SECONDS expects a number of seconds from -" + limit + " to " + limit +
                         " (100 years either way), not '" + text + "'");
    hostdb::setServerClockShift(dir, seconds);
    std::cout << "Server clock shift set to " << text << " s.\n";
    return 0;
}

// A secret from the environment variable, else one line of standard input: never from the
// command line, where other users of the machine could read it.
std::string secretInput(const char* variable) {
    std::string secret;
    if (const char* env = std::getenv(variable))
        secret = env;
    else
        std::getline(std::cin, secret);
    if (!secret.empty() && secret.back() == '\r') secret.pop_back();
    return secret;
}

int setRolePassword(const std::vector<std::string>& args) {
    const bool server = args.size() == 3 && args[1] == "--server";
    if (!server && args.size() != 2) return usage();
    std::string password = secretInput("NORVA_ROLE_PASSWORD");
    // Checked before the database is touched; the password itself is never echoed.
    if (!db::isValidRolePassword(password))
        throw UsageError("the role password must be " + std::string(db::kRolePasswordRule) +
                         " (the library refuses any other)");
    if (server)
        hostdb::server::setServerRolePassword(args[2], password);
    else
        hostdb::setRolePassword(args[1], password);
    std::cout << "Role password set.\n";
    return 0;
}

int grantUser(const std::vector<std::string>& args) {
    if (args.size() < 4 || args.size() > 5 || args[1] != "--server") return usage();
    if (args.size() == 5 && args[4] != "--create-login") throw UsageError("unknown option '" + args[4] + "'");
    const bool createLogin = args.size() == 5;
    std::optional<std::string> loginPassword;
    if (createLogin) loginPassword = secretInput("NORVA_LOGIN_PASSWORD");
    const hostdb::server::GrantedUser g =
        hostdb::server::grantUser(args[2], args[3], createLogin, loginPassword);
    std::cout << (g.created ? "Created the login role \"" : "The login role \"") << g.role
              << "\"; it is an ERP user of " << db::postgres::maskedConninfo(args[2]) << " (USER "
              << db::upperAscii(g.role) << ").\n";
    if (!g.knownToErp)
        std::cout << "NORVA.USUARIO has no row for " << db::upperAscii(g.role)
                  << " yet: without one the user sees no company and has no default company.\n";
    return 0;
}

int upgrade(const std::vector<std::string>& args) {
    if (args.size() == 3 && args[1] == "--server") {
        const int before = hostdb::server::upgradeServerDatabase(args[2]);
        std::cout << "Upgraded the ERP database on " << db::postgres::maskedConninfo(args[2])
                  << " from schema version " << before << " to " << hostdb::kSchemaVersion << ".\n";
        return 0;
    }
    if (args.size() != 2) return usage();
    const int before = hostdb::upgradeDatabase(args[1]);
    std::cout << "Upgraded " << args[1] << " from schema version " << before << " to "
              << hostdb::kSchemaVersion << ".\n";
    return 0;
}

int run(const std::vector<std::string>& args) {
    if (args.empty()) return usage();
    if (args[0] == "create") return create(args);
    if (args[0] == "set-clock-shift" && args.size() == 3) return setClockShift(args[1], args[2]);
    if (args[0] == "set-role-password") return setRolePassword(args);
    if (args[0] == "grant-user") return grantUser(args);
    if (args[0] == "upgrade") return upgrade(args);
    return usage();
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& e) {
        std::cerr << "norvadb: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "norvadb: " << e.what() << "\n";
        return 1;
    }
}
