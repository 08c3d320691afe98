/*
 * ASCII-only text helpers: case changes touch only a to z and A to Z, and every other byte, UTF-8
 * bytes included, is left as it is.
 */
#include "Text.h"

namespace db {

std::string upperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

bool containsNoCase(std::string_view text, std::string_view word) {
    // An empty word is found in any text. A word longer than the text is never found, because the
    // loop does not run.
    if (word.empty()) return true;
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    const char first = upper(word[0]);
    // The cheap first-letter test avoids the full comparison at most positions.
    for (size_t i = 0; i + word.size() <= text.size(); ++i)
        if (upper(text[i]) == first && equalsNoCase(text.substr(i, word.size()), word)) return true;
    return false;
}

std::string trimBlanks(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return std::string(s.substr(b, e - b));
}

}  // namespace db
