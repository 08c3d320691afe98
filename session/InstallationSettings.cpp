/*
 * Resolves installation settings by name, reading the environment variable first and otherwise the
 * norva.conf file next to the running executable. value tries the environment, then reads the
 * whole file and hands its text to fileValue, which returns the first matching NAME=value line.
 * Nothing is cached, so each call reads the environment and the file again.
 */
#include "InstallationSettings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/db/Text.h"

std::string InstallationSettings::hostFolder() {
    std::error_code ec;
    // The executable's path comes from the /proc/self/exe link; when it cannot be read, the
    // current folder "./" is used instead. For example, "/opt/app/bin/host" gives "/opt/app/bin/".
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "./";
    std::string folder = exe.parent_path().string();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::optional<std::string> InstallationSettings::value(const std::string& fileName,
                                                       const char* environmentName) {
    // An environment variable that is set but empty does not count, so the file is consulted. The
    // environment value is returned untrimmed, unlike a value from the file.
    if (const char* env = std::getenv(environmentName); env && *env) return std::string(env);
    std::ifstream file(hostFolder() + "norva.conf");
    if (!file) return std::nullopt;
    std::stringstream text;
    text << file.rdbuf();
    return fileValue(text.str(), fileName);
}

std::optional<std::string> InstallationSettings::fileValue(const std::string& text,
                                                           const std::string& fileName) {
    // Blanks around "=" and after the value are the editor's, not the setting's.
    const db::ParamList lines = db::ParamList::fromText(text);
    // Lines without "=" are skipped. Names match case-insensitively after trimming, and the first
    // matching line wins over any later duplicate.
    for (const std::string& line : lines.lines()) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos && db::equalsNoCase(db::trimBlanks(line.substr(0, eq)), fileName))
            return db::trimBlanks(line.substr(eq + 1));
    }
    return std::nullopt;
}

bool InstallationSettings::liveList() {
    const auto v = value("LIVE LIST", "NORVA_LIVE_LIST");
    // A missing setting means yes. Only a value that upper-cases to exactly "N" turns the feature
    // off: "n" does, but "No" or an untrimmed " N" from the environment do not.
    return !v || db::upperAscii(*v) != "N";
}
