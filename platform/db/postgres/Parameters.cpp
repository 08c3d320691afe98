/*
 * Rewrites the :NAME placeholders of a translated statement into the server's numbered $n form.
 * numberedParameters scans the text once, left to right, and the helpers each return the index
 * just past a quoted text, comment or dollar-quoted body, so the scanner jumps over every region
 * where a colon is not a parameter. The text between placeholders is copied in chunks, `copied`
 * marking where the last chunk ended.
 */
#include "Parameters.h"

#include <algorithm>

#include "../Text.h"

namespace db::postgres {
namespace {

bool isWordStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
// Oracle names may hold $ and #.
bool isWordChar(unsigned char c) { return isWordStart(c) || isDigit(c) || c == '$' || c == '#'; }

// The end of a '...' text (quotes doubled; an E'...' text also escapes with backslashes).
size_t quotedEnd(std::string_view s, size_t open, bool backslashes) {
    // The opening character is kept, so the same routine closes both '...' texts and "..." names.
    const char quote = s[open];
    size_t i = open + 1;
    while (i < s.size()) {
        if (backslashes && s[i] == '\\') {
            // A backslash carries the next character with it, so \' does not close an E'...' text.
            i += 2;
        } else if (s[i] == quote) {
            // A doubled quote stands for one quote and does not close the text: 'it''s' ends after
            // the final quote.
            if (i + 1 < s.size() && s[i + 1] == quote) {
                i += 2;
            } else {
                return i + 1;
            }
        } else {
            ++i;
        }
    }
    // An unclosed text runs to the end of the statement.
    return s.size();
}

// The end of a /* */ comment; the server lets them nest.
size_t blockCommentEnd(std::string_view s, size_t open) {
    int depth = 0;
    size_t i = open;
    while (i + 1 < s.size()) {
        if (s[i] == '/' && s[i + 1] == '*') {
            ++depth;
            i += 2;
        } else if (s[i] == '*' && s[i + 1] == '/') {
            i += 2;
            if (--depth == 0) return i;
        } else {
            ++i;
        }
    }
    return s.size();
}

// The length of a $tag$ opening at `at`, or 0 when none opens there.
size_t dollarTagLength(std::string_view s, size_t at) {
    // A tag is a word of letters, digits and underscores that does not start with a digit, or
    // nothing at all: "$body$" gives 6, "$$" gives 2, "$1" gives 0.
    size_t i = at + 1;
    if (i < s.size() && isWordStart(static_cast<unsigned char>(s[i]))) {
        while (i < s.size() && s[i] != '$' &&
               (isWordStart(static_cast<unsigned char>(s[i])) || isDigit(static_cast<unsigned char>(s[i]))))
            ++i;
    }
    return i < s.size() && s[i] == '$' ? i + 1 - at : 0;
}

}  // namespace

NumberedStatement numberedParameters(std::string_view s) {
    NumberedStatement out;
    size_t copied = 0;
    size_t i = 0;
    const size_t n = s.size();
    auto previousIsWord = [&](size_t at) {
        return at > 0 && isWordChar(static_cast<unsigned char>(s[at - 1]));
    };
    while (i < n) {
        const char c = s[i];
        if (c == '\'') {
            // E'...' escapes only when the E stands alone; in NAME'...' the E ends a word and the
            // text is plain.
            const bool escapes = i > 0 && (s[i - 1] == 'E' || s[i - 1] == 'e') && !previousIsWord(i - 1);
            i = quotedEnd(s, i, escapes);
        } else if (c == '"') {
            i = quotedEnd(s, i, false);
        } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            while (i < n && s[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            i = blockCommentEnd(s, i);
        } else if (c == '$' && !previousIsWord(i) && dollarTagLength(s, i) > 0) {
            const std::string_view tag = s.substr(i, dollarTagLength(s, i));
            const size_t close = s.find(tag, i + tag.size());
            // An unclosed body runs to the end of the statement.
            i = close == std::string_view::npos ? n : close + tag.size();
        } else if (c == ':' && i + 1 < n && s[i + 1] == ':') {
            i += 2;  // a cast
        } else if (c == ':' && i + 1 < n && isWordChar(static_cast<unsigned char>(s[i + 1]))) {
            size_t end = i + 1;
            while (end < n && isWordChar(static_cast<unsigned char>(s[end]))) ++end;
            std::string name = upperAscii(s.substr(i + 1, end - i - 1));
            auto found = std::find(out.names.begin(), out.names.end(), name);
            // A repeated name reuses its number: ":a, :B, :A" becomes "$1, $2, $1" with names {A,
            // B}.
            if (found == out.names.end()) found = out.names.insert(out.names.end(), std::move(name));
            out.text.append(s.substr(copied, i - copied));
            out.text += "$" + std::to_string(found - out.names.begin() + 1);
            copied = i = end;
        } else {
            ++i;
        }
    }
    out.text.append(s.substr(copied));
    return out;
}

}  // namespace db::postgres
