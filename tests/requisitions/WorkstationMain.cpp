// The main of concurrent_saves and crash_saves: wrong arguments print the usage and end with 2,
// as does a failure, named with the process it happened in.

#include <unistd.h>

#include <exception>
#include <iostream>

#include "tests/requisitions/WorkstationProgram.h"

int main(int argc, char** argv) {
    const reqtest::WorkstationProgram program = reqtest::workstationProgram();
    try {
        const auto run = program.plan(argc, argv, "/proc/self/exe");
        if (!run) {
            std::cerr << program.usage;
            return 2;
        }
        return run();
    } catch (const std::exception& e) {
        std::cerr << "process " << getpid() << ": " << e.what() << "\n";
        return 2;
    }
}
