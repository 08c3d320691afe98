/*
 * Finds the passwords written after IDENTIFIED BY by tokenizing the raw text, so the offsets point
 * into the caller's string. rolePassword takes the single password of a SET ROLE from these spans,
 * and redact masks every one of them.
 */
#include "Secrets.h"

#include "../SqlLexer.h"
#include "../Text.h"
#include "SqlTree.h"

namespace db::dialect {

std::vector<Secret> findSecrets(std::string_view sql) {
    std::vector<Secret> out;
    // Every statement shown or traced passes here; only SET ROLE holds a password.
    if (!containsNoCase(sql, "IDENTIFIED")) return out;
    std::vector<Token> tokens = tokenizeSql(sql);
    auto next = [&](size_t i) {
        while (i < tokens.size() &&
               (tokens[i].kind == TokenKind::Space || tokens[i].kind == TokenKind::Comment))
            ++i;
        return i;
    };
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != TokenKind::Word || !equalsNoCase(tokens[i].text, "IDENTIFIED")) continue;
        size_t by = next(i + 1);
        if (by >= tokens.size() || tokens[by].kind != TokenKind::Word || !equalsNoCase(tokens[by].text, "BY"))
            continue;
        size_t k = next(by + 1);
        if (k >= tokens.size()) continue;
        Secret s{tokens[k].offset, tokens[k].offset + tokens[k].length};
        // The password grows while the next token starts exactly where the last one ended; a
        // space, comment, ';' or ',' ends it. A password lexed as several touching tokens is
        // therefore one secret.
        for (++k; k < tokens.size(); ++k) {
            const Token& t = tokens[k];
            if (t.offset != s.end || t.kind == TokenKind::Space || t.kind == TokenKind::Comment ||
                t.text == ";" || t.text == ",")
                break;
            s.end = t.offset + t.length;
        }
        out.push_back(s);
        // Resumes at the token that ended the password.
        i = k - 1;
    }
    return out;
}

std::string rolePassword(std::string_view sql) {
    auto secrets = findSecrets(sql);
    if (secrets.size() != 1) unsupported("SET ROLE ... IDENTIFIED BY without one password");
    // Only blanks or a single ';' may follow the password; a second role after a comma is refused.
    std::string rest = trimBlanks(sql.substr(secrets[0].end));
    if (!rest.empty() && rest != ";") unsupported("SET ROLE with more than one role");
    std::string pw(sql.substr(secrets[0].begin, secrets[0].end - secrets[0].begin));
    // A quoted password is returned without its surrounding double quotes.
    if (pw.size() >= 2 && pw.front() == '"' && pw.back() == '"') pw = pw.substr(1, pw.size() - 2);
    return pw;
}

std::string redact(std::string_view oracleSql) {
    std::string out;
    size_t at = 0;
    for (const Secret& s : findSecrets(oracleSql)) {
        // Secrets come in text order, so copying the text between them rebuilds it: SET ROLE r
        // IDENTIFIED BY p becomes SET ROLE r IDENTIFIED BY ***.
        out.append(oracleSql.substr(at, s.begin - at));
        out += "***";
        at = s.end;
    }
    out.append(oracleSql.substr(at));
    return out;
}

}  // namespace db::dialect
