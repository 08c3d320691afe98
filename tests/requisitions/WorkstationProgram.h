#pragma once

// What concurrent_saves and crash_saves share: each is a program that starts copies of itself as
// workstations (the same program with --child), with one main (WorkstationMain.cpp).

#include <spawn.h>
#include <sys/types.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace reqtest {

// The program the shared main runs.
struct WorkstationProgram {
    const char* usage;
    // What the arguments ask for, run by main with `self` the program's own path; an empty
    // function when they are wrong.
    std::function<std::function<int()>(int argc, char** argv, const char* self)> plan;
};
// Defined once by each program.
WorkstationProgram workstationProgram();

// Calls `option(name, value)` for each option; `value()` takes the argument after it. False when
// `option` knows no such option, when an option lacks its value or a value is refused by throwing.
inline bool readOptions(
    int argc, char** argv,
    const std::function<bool(const std::string& name, const std::function<std::string()>& value)>& option) {
    for (int i = 1; i < argc; ++i) {
        const auto value = [&] {
            if (i + 1 >= argc) throw std::invalid_argument("no value");
            return std::string(argv[++i]);
        };
        try {
            if (!option(argv[i], value)) return false;
        } catch (const std::exception&) {
            return false;
        }
    }
    return true;
}

// Starts this program again with `args` (the first is the program's path); its process id.
inline pid_t spawnSelf(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start a workstation process");
    return pid;
}

}  // namespace reqtest
