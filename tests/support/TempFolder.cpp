/*
 * Builds a folder name from the prefix, the process id, a per-process counter and a random number,
 * wipes anything already at that path, and removes the folder again on destruction.
 */
#include "tests/support/TempFolder.h"

#include <unistd.h>

#include <atomic>
#include <random>

namespace testsupport {

TempFolder::TempFolder(const std::string& prefix) {
    static std::atomic<int> counter{0};
    const std::string name = prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) +
                             "-" + std::to_string(std::random_device{}() % 100000);
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    // The error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace testsupport
