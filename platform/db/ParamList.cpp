/*
 * Holds a connection's parameters as raw lines, split from text at any line end and written back
 * with CRLF. Lookup and set compare the part before the first '=' without regard to case; a line
 * without '=' is kept but never matched.
 */
#include "ParamList.h"

#include "Text.h"

namespace db {

ParamList ParamList::fromText(const std::string& text) {
    ParamList list;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            // A CR followed by LF is one break, so "a\r\n\nb" gives a, an empty line, and b.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            list.lines_.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) list.lines_.push_back(line);
    return list;
}

std::string ParamList::toText() const {
    std::string out;
    for (const auto& l : lines_) out += l + "\r\n";
    return out;
}

std::optional<std::string> ParamList::value(const std::string& name) const {
    for (const auto& l : lines_) {
        auto eq = l.find('=');
        if (eq != std::string::npos && equalsNoCase(l.substr(0, eq), name)) return l.substr(eq + 1);
    }
    return std::nullopt;
}

void ParamList::set(const std::string& name, const std::string& value) {
    for (auto& l : lines_) {
        auto eq = l.find('=');
        if (eq != std::string::npos && equalsNoCase(l.substr(0, eq), name)) {
            // Only the first matching line is rewritten, with the name spelled as given here.
            l = name + "=" + value;
            return;
        }
    }
    lines_.push_back(name + "=" + value);
}

}  // namespace db
