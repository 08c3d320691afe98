#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// A fresh, empty folder under the system's temporary folder, named after `prefix`, the process
// and a counter, so that tests running at the same time never share one; removed with its
// files at the end.
class TempFolder {
  public:
    explicit TempFolder(const std::string& prefix = "norva-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string string() const { return path_.string(); }

  private:
    std::filesystem::path path_;
};

}  // namespace testsupport
