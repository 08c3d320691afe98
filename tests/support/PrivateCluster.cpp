#include "tests/support/PrivateCluster.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace testsupport {
namespace {

std::string script() { return std::string(NORVA_PGCLUSTER_SCRIPT); }

// The script's output; a failure raises with the command.
std::string run(const std::string& verb, const std::string& folder) {
    const std::string command = "'" + script() + "' " + verb + " '" + folder + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run " + command);
    std::string out;
    std::array<char, 512> chunk{};
    while (std::fgets(chunk.data(), chunk.size(), pipe)) out += chunk.data();
    if (pclose(pipe) != 0) throw std::runtime_error(command + " failed: " + out);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

}  // namespace

PrivateCluster::PrivateCluster() {
    static std::atomic<int> counter{0};
    folder_ = "/tmp/norva-pg-own-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    const std::string out = run("start", folder_);
    // The connection string is the script's last line.
    conninfo_ = out.substr(out.rfind('\n') == std::string::npos ? 0 : out.rfind('\n') + 1);
}

PrivateCluster::~PrivateCluster() {
    try {
        run("stop", folder_);
    } catch (...) {
        // Nothing more to do: the folder is in /tmp.
    }
}

void PrivateCluster::restart() { run("restart", folder_); }
void PrivateCluster::halt() { run("halt", folder_); }

}  // namespace testsupport
