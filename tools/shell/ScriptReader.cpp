/*
 * Splits a whole script into statements, line by line. refuseUnclosed first tokenizes the entire
 * script and throws at the first unterminated comment, text or quoted name, so a broken script
 * yields no statements at all. The main loop appends lines to a running buffer and asks the SQL
 * tokenizer whether the buffer now ends in a real ';'. The finish lambda trims the buffer,
 * optionally cuts that ';', and keeps the buffer only if it holds a significant token. firstWord
 * and lastSignificant re-tokenize the buffer on each line, so a ';' inside a text or comment never
 * counts as an end.
 */
#include "ScriptReader.h"

#include <algorithm>
#include <stdexcept>

#include "platform/db/SqlLexer.h"
#include "platform/db/Text.h"

namespace norvasql {
namespace {

// The first word of the statement, ignoring blanks and comments.
std::string firstWord(const std::string& text) {
    // Returns empty when the first significant token is not a word, for example a statement
    // starting with '('.
    for (const db::Token& t : db::tokenizeSql(text)) {
        if (t.kind == db::TokenKind::Space || t.kind == db::TokenKind::Comment) continue;
        return t.kind == db::TokenKind::Word ? db::upperAscii(t.text) : std::string();
    }
    return {};
}

// The last significant token, so that a ';' inside a text or a comment does not count.
std::string lastSignificant(const std::string& text, std::string* beforeLast) {
    std::string last, previous;
    for (const db::Token& t : db::tokenizeSql(text)) {
        if (t.kind == db::TokenKind::Space || t.kind == db::TokenKind::Comment) continue;
        previous = last;
        last = t.kind == db::TokenKind::Word ? db::upperAscii(t.text) : std::string(t.text);
    }
    if (beforeLast) *beforeLast = previous;
    return last;
}

void refuseUnclosed(std::string_view script) {
    for (const db::Token& t : db::tokenizeSql(script)) {
        if (!db::isUnterminated(t)) continue;
        size_t line = 1 + static_cast<size_t>(
                              std::count(script.begin(), script.begin() + static_cast<long>(t.offset), '\n'));
        // Any unterminated token that is neither a comment nor a string is reported as a quoted
        // name.
        const char* what = t.kind == db::TokenKind::Comment  ? "a comment opened with /*"
                           : t.kind == db::TokenKind::String ? "a text opened with '"
                                                             : "a name opened with \"";
        throw std::invalid_argument("line " + std::to_string(line) + ": " + what +
                                    " is never closed; nothing of the script was run");
    }
}

// The second test keeps statements that start with a non-word token, such as "(select 1 from
// dual)", which firstWord alone would drop; text of only blanks and comments is dropped.
bool hasContent(const std::string& text) {
    return !firstWord(text).empty() || !lastSignificant(text, nullptr).empty();
}

}  // namespace

std::vector<std::string> splitScript(std::string_view script) {
    refuseUnclosed(script);
    std::vector<std::string> out;
    std::string current;
    auto finish = [&](bool dropSemicolon) {
        if (dropSemicolon) {
            // Only called when the line ends in ';', so the last ';' in the raw text is that final
            // one; erasing from it also drops the '\n' after it.
            size_t p = current.find_last_of(';');
            if (p != std::string::npos) current.erase(p);
        }
        while (!current.empty() && (current.back() == '\n' || current.back() == '\r')) current.pop_back();
        if (hasContent(current)) out.push_back(current);
        current.clear();
    };
    size_t at = 0;
    // The loop runs while at is no greater than the size, so the piece after the last newline (or
    // a script with no newline) is still read; setting at past the end stops the loop.
    while (at <= script.size()) {
        size_t nl = script.find('\n', at);
        std::string_view line =
            script.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
        at = nl == std::string_view::npos ? script.size() + 1 : nl + 1;
        std::string trimmed = db::trimBlanks(line);
        // A "-- @statement" line closes the buffered statement and is itself never kept.
        if (trimmed.rfind("-- @statement", 0) == 0) {
            finish(false);
            continue;
        }
        // A lone '/' closes the statement without dropping its ';', which is how a block ending in
        // something other than END; can still be closed.
        if (trimmed == "/") {
            finish(false);
            continue;
        }
        // Blank lines before a statement are skipped; blank lines inside one are kept.
        if (!current.empty() || !trimmed.empty()) {
            current.append(line);
            current += '\n';
        }
        std::string before;
        if (lastSignificant(current, &before) != ";") continue;
        // A ';' that closes a line inside a text or a comment is not the end.
        if (trimmed.empty() || trimmed.back() != ';') continue;
        std::string first = firstWord(current);
        // A block ends only when the token before ';' is END: inner "null;" lines and "end loop;"
        // (before is LOOP) keep accumulating, and the END; is kept.
        if (first == "BEGIN" || first == "DECLARE") {
            if (before == "END") finish(false);
        } else {
            finish(true);
        }
    }
    // Flushes what is left, so a last statement without ';' is still returned with its text
    // unchanged.
    finish(false);
    return out;
}

}  // namespace norvasql
