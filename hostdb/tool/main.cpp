// norvadb: creates and configures the embedded ERP database.
//
//   norvadb create DIR --demo [--force]             the demo database
//   norvadb create DIR --requisitions N [--days D] [--force]
//                                                   N requisitions dated over the last D days
//   norvadb create DIR --empty [--force]            schemas only
//   norvadb set-clock-shift DIR SECONDS             shift SYSDATE (0: off)
//   norvadb set-role-password DIR                   password from NORVA_ROLE_PASSWORD or stdin

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "hostdb/build/Builder.h"

namespace {

int usage() {
    std::cerr << "usage:\n"
                 "  norvadb create DIR (--demo | --requisitions N [--days D] | --empty) [--force]\n"
                 "  norvadb set-clock-shift DIR SECONDS\n"
                 "  norvadb set-role-password DIR   (reads NORVA_ROLE_PASSWORD, else one line of stdin)\n";
    return 2;
}

long long parseCount(const std::string& text) {
    std::size_t used = 0;
    long long n = std::stoll(text, &used);
    if (used != text.size() || n < 1) throw std::invalid_argument("not a positive number: " + text);
    return n;
}

void report(const hostdb::BuildResult& r, const std::string& dir) {
    std::cout << "Created " << dir << ": " << r.requisitions << " requisitions in " << r.seconds << " s, "
              << r.bytes / (1024.0 * 1024.0) << " MiB\n";
}

int create(const std::vector<std::string>& args) {
    if (args.size() < 2) return usage();
    const std::string& dir = args[1];
    bool force = false, demo = false, empty = false;
    long long requisitions = 0, days = 0;
    for (std::size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--force")
            force = true;
        else if (args[i] == "--demo")
            demo = true;
        else if (args[i] == "--empty")
            empty = true;
        else if (args[i] == "--requisitions" && i + 1 < args.size())
            requisitions = parseCount(args[++i]);
        else if (args[i] == "--days" && i + 1 < args.size())
            days = parseCount(args[++i]);
        else
            return usage();
    }
    if (demo + empty + (requisitions > 0) != 1 || (days > 0 && requisitions == 0) || days > 36500) return usage();
    auto overwrite = force ? hostdb::Overwrite::Replace : hostdb::Overwrite::Refuse;
    if (demo)
        report(hostdb::createDemoDatabase(dir, overwrite), dir);
    else if (empty)
        report(hostdb::createEmptyDatabase(dir, overwrite), dir);
    else
        report(hostdb::generateDatabase(dir, requisitions, overwrite, 20240607, static_cast<int>(days)), dir);
    return 0;
}

int setRolePassword(const std::string& dir) {
    // Never from the command line, where other users of the machine could read it.
    std::string password;
    if (const char* env = std::getenv("NORVA_ROLE_PASSWORD"))
        password = env;
    else
        std::getline(std::cin, password);
    if (!password.empty() && password.back() == '\r') password.pop_back();
    hostdb::setRolePassword(dir, password);
    std::cout << "Role password set.\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage();
    try {
        if (args[0] == "create") return create(args);
        if (args[0] == "set-clock-shift" && args.size() == 3) {
            hostdb::setServerClockShift(args[1], std::stod(args[2]));
            std::cout << "Server clock shift set to " << args[2] << " s.\n";
            return 0;
        }
        if (args[0] == "set-role-password" && args.size() == 2) return setRolePassword(args[1]);
    } catch (const std::exception& e) {
        std::cerr << "norvadb: " << e.what() << "\n";
        return 1;
    }
    return usage();
}
