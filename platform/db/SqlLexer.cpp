/*
 * Splits statement text into tokens for the parameter scan and for checks on quotes and comments.
 * tokenizeSql walks the text once and assigns each byte to exactly one token, which holds a view
 * of its text with its offset and length. Strings, quoted names and comments are taken whole, so a
 * colon inside them is never read as a parameter. parameterNames collects the Parameter tokens,
 * and isUnterminated tells whether a quote or block comment ran to the end of the text.
 */
#include "SqlLexer.h"

#include <algorithm>

#include "Text.h"

namespace db {
namespace {

bool isWordStart(unsigned char c) {
    // Any byte from 0x80 up starts a word, so a multibyte UTF-8 name is read as one word.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}
// $ and # may continue a word but never start one.
bool isWordChar(unsigned char c) { return isWordStart(c) || (c >= '0' && c <= '9') || c == '$' || c == '#'; }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::vector<Token> tokenizeSql(std::string_view s) {
    std::vector<Token> out;
    out.reserve(s.size() / 4 + 4);  // statements run a few characters a token
    size_t i = 0, n = s.size();
    // The tokens are views into s and are valid only while the text they came from lives.
    auto push = [&](TokenKind k, size_t start, size_t end) {
        out.push_back(Token{k, s.substr(start, end - start), start, end - start});
    };
    while (i < n) {
        size_t start = i;
        unsigned char c = static_cast<unsigned char>(s[i]);
        // A doubled quote stands for one and does not end the token, so 'it''s' is a single
        // String; a quote never closed runs to the end of the text.
        if (c == '\'' || c == '"') {
            ++i;
            while (i < n) {
                if (s[i] == static_cast<char>(c)) {
                    if (i + 1 < n && s[i + 1] == static_cast<char>(c)) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            push(c == '\'' ? TokenKind::String : TokenKind::QuotedName, start, i);
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            size_t end = s.find("*/", i + 2);
            // An unclosed block comment takes the rest of the text, which isUnterminated later
            // reports.
            i = end == std::string_view::npos ? n : end + 2;
            push(TokenKind::Comment, start, i);
        } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            while (i < n && s[i] != '\n' && s[i] != '\r') ++i;
            // A line comment stops before its line break, which then starts a Space token.
            push(TokenKind::Comment, start, i);
        } else if (c == ':' && i + 1 < n && isWordChar(static_cast<unsigned char>(s[i + 1])) &&
                   !(i + 1 < n && s[i + 1] == '=')) {
            // A colon followed by a word character starts a parameter; digits count, so :1 is one,
            // while := goes to the symbol branch.
            ++i;
            while (i < n && isWordChar(static_cast<unsigned char>(s[i]))) ++i;
            // The text leaves out the colon but the offset and length include it, so the token's
            // span covers :name whole.
            out.push_back(Token{TokenKind::Parameter, s.substr(start + 1, i - start - 1), start, i - start});
        } else if (c <= ' ') {
            while (i < n && static_cast<unsigned char>(s[i]) <= ' ') ++i;
            // Every byte up to ' ' counts as space, control characters included.
            push(TokenKind::Space, start, i);
        } else if (isDigit(c) || (c == '.' && i + 1 < n && isDigit(static_cast<unsigned char>(s[i + 1])))) {
            while (i < n && (isDigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) ++i;
            // An exponent is taken only when a digit follows the e or its sign, so 1.5e-3 is one
            // Number, while in 1e the e begins a Word.
            if (i < n && (s[i] == 'e' || s[i] == 'E') && i + 1 < n &&
                (isDigit(static_cast<unsigned char>(s[i + 1])) ||
                 ((s[i + 1] == '+' || s[i + 1] == '-') && i + 2 < n &&
                  isDigit(static_cast<unsigned char>(s[i + 2]))))) {
                i += 2;
                while (i < n && isDigit(static_cast<unsigned char>(s[i]))) ++i;
            }
            push(TokenKind::Number, start, i);
        } else if (isWordStart(c)) {
            while (i < n && isWordChar(static_cast<unsigned char>(s[i]))) ++i;
            push(TokenKind::Word, start, i);
        } else {
            // Multi-byte operators are tried first; anything else, a lone ':' or '*' included,
            // becomes a one-byte Symbol.
            static constexpr std::string_view kTwo[] = {"<=", ">=", "<>", "!=", "||", "(+)", ":="};
            size_t len = 1;
            for (auto op : kTwo)
                if (s.substr(i, op.size()) == op) {
                    len = op.size();
                    break;
                }
            i += len;
            push(TokenKind::Symbol, start, i);
        }
    }
    return out;
}

bool isUnterminated(const Token& token) {
    std::string_view t = token.text;
    if (token.kind == TokenKind::Comment)
        return t.substr(0, 2) == "/*" && (t.size() < 4 || t.substr(t.size() - 2) != "*/");
    if (token.kind != TokenKind::String && token.kind != TokenKind::QuotedName) return false;
    const char quote = t.front();
    for (size_t i = 1; i < t.size(); ++i) {
        if (t[i] != quote) continue;
        // A doubled quote is an escaped one and is stepped over.
        if (i + 1 < t.size() && t[i + 1] == quote) {
            ++i;
            continue;
        }
        return i + 1 != t.size();  // the closing quote must end the token
    }
    // No lone quote followed the opening one, so the text ran out inside the quotes.
    return true;
}

std::vector<std::string> parameterNames(std::string_view sql) { return parameterNames(tokenizeSql(sql)); }

std::vector<std::string> parameterNames(const std::vector<Token>& tokens) {
    std::vector<std::string> names;
    for (const Token& t : tokens) {
        if (t.kind != TokenKind::Parameter) continue;
        // Names are upper-cased and kept once each in order of first appearance, so :id, :Name,
        // :ID yields ID and NAME.
        std::string up = upperAscii(t.text);
        if (std::find(names.begin(), names.end(), up) == names.end()) names.push_back(std::move(up));
    }
    return names;
}

}  // namespace db
