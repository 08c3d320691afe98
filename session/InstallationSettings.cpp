#include "InstallationSettings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/db/Text.h"

std::string InstallationSettings::hostFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "./";
    std::string folder = exe.parent_path().string();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::optional<std::string> InstallationSettings::value(const std::string& fileName,
                                                       const char* environmentName) {
    if (const char* env = std::getenv(environmentName); env && *env) return std::string(env);
    std::ifstream file(hostFolder() + "norva.conf");
    if (!file) return std::nullopt;
    std::stringstream text;
    text << file.rdbuf();
    return db::ParamList::fromText(text.str()).value(fileName);
}

bool InstallationSettings::liveList() {
    const auto v = value("LIVE LIST", "NORVA_LIVE_LIST");
    return !v || db::upperAscii(*v) != "N";
}
