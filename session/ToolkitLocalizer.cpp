/*
 * Holds the toolkit's translated texts as numbered sections of KEY=text pairs, loaded from an
 * INI-like file. text looks up the active language's section and falls back to the caller's
 * built-in text. setLanguageIndex and setActive choose which section is used, and they can be
 * called before or after loading.
 */
#include "ToolkitLocalizer.h"

#include <fstream>

#include "platform/db/Error.h"
#include "platform/db/Text.h"

void ToolkitLocalizer::loadFromFile(const std::string& path) {
    std::ifstream file(path);
    // The file is checked before the old sections are cleared, so a failed load keeps whatever was
    // loaded before.
    if (!file) throw db::Error(db::ErrorKind::Usage, "Cannot read the toolkit translation file " + path);
    sections_.clear();
    // Until a header appears, section stays -1, so lines above the first header are ignored.
    int section = -1;
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string t = db::trimBlanks(line);
        if (t.empty() || t[0] == ';') continue;
        if (t.front() == '[' && t.back() == ']') {
            // A header that is not a number reads as 0, for example "[x]". A negative header such
            // as "[-1]" makes the lines below it ignored.
            section = std::atoi(t.substr(1, t.size() - 2).c_str());
            continue;
        }
        auto eq = line.find('=');
        if (section >= 0 && eq != std::string::npos)
            sections_[section][db::trimBlanks(line.substr(0, eq))] = line.substr(eq + 1);
    }
}

std::string ToolkitLocalizer::text(const std::string& key, const std::string& builtIn) const {
    if (!active_) return builtIn;
    auto s = sections_.find(index_);
    if (s == sections_.end()) return builtIn;
    auto t = s->second.find(key);
    return t == s->second.end() ? builtIn : t->second;
}
