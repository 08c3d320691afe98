#include "Expressions.h"

#include <algorithm>
#include <map>

#include "../../Text.h"
#include "../ConnectionContext.h"
#include "OuterJoin.h"

namespace db::sqlite::dialect {
namespace {

// Oracle functions that SQLite lacks or runs with another meaning, and their registered names.
const std::map<std::string, std::string>& renamedFunctions() {
    static const std::map<std::string, std::string> names = {
        {"TRUNC", "ORA_TRUNC"},     {"ROUND", "ORA_ROUND"},         {"ADD_MONTHS", "ORA_ADD_MONTHS"},
        {"LAST_DAY", "ORA_LAST_DAY"}, {"TO_CHAR", "ORA_TO_CHAR"},   {"TO_DATE", "ORA_TO_DATE"},
        {"TO_NUMBER", "ORA_TO_NUMBER"}, {"RPAD", "ORA_RPAD"},       {"LPAD", "ORA_LPAD"},
        {"SUBSTR", "ORA_SUBSTR"},   {"INSTR", "ORA_INSTR"},         {"LENGTH", "ORA_LENGTH"},
        {"UPPER", "ORA_UPPER"},     {"LOWER", "ORA_LOWER"},         {"TRIM", "ORA_TRIM"},
        {"LTRIM", "ORA_LTRIM"},     {"RTRIM", "ORA_RTRIM"},         {"REPLACE", "ORA_REPLACE"},
        {"MOD", "ORA_MOD"},         {"GREATEST", "ORA_GREATEST"},   {"LEAST", "ORA_LEAST"},
        {"CONCAT", "ORA_CONCAT"},   {"FLOOR", "ORA_FLOOR"},         {"CEIL", "ORA_CEIL"},
        {"SIGN", "ORA_SIGN"},       {"INITCAP", "ORA_INITCAP"}};
    return names;
}

// Oracle words with no counterpart here; running them as SQLite reads them would change meaning.
const char* const kUnsupportedWords[] = {"ROWNUM",       "CONNECT",       "PRIOR",        "SYSTIMESTAMP",
                                         "CURRENT_DATE", "CURRENT_TIMESTAMP", "CURRENT_TIME", "LOCALTIMESTAMP",
                                         "PIVOT",        "UNPIVOT",       "RETURNING",    "MERGE",
                                         "LEVEL",        "INTERVAL"};

std::vector<Nodes> callArguments(const Node& group) {
    if (group.kids.empty()) return {};
    return splitAtSymbol(group.kids, ",");
}

Node parenthesised(const Nodes& nodes) { return Node::group(nodes); }

// DECODE(a, s1, r1, ..., [d]): NULL matches NULL, which IS gives.
Nodes decodeAsCase(const Node& args, const std::string& name) {
    auto a = callArguments(args);
    if (a.size() < 3) unsupported(name + " with fewer than three arguments");
    for (const auto& piece : a)
        if (piece.empty()) unsupported("an empty argument of " + name);
    bool sideEffects = emit(a[0]).find("ORA_NEXTVAL") != std::string::npos;
    if (sideEffects) return {Node::word("ORA_DECODE"), args};
    Nodes c{Node::word("CASE")};
    size_t i = 1;
    for (; i + 1 < a.size(); i += 2) {
        c.push_back(Node::word("WHEN"));
        c.push_back(parenthesised(a[0]));
        c.push_back(Node::word("IS"));
        c.push_back(parenthesised(a[i]));
        c.push_back(Node::word("THEN"));
        c.push_back(parenthesised(a[i + 1]));
    }
    if (i < a.size()) {
        c.push_back(Node::word("ELSE"));
        c.push_back(parenthesised(a[i]));
    }
    c.push_back(Node::word("END"));
    return {Node::group(std::move(c))};
}

Nodes nvlCall(const Node& args, const std::string& name) {
    auto a = callArguments(args);
    if (a.size() != 2 || a[0].empty() || a[1].empty()) unsupported(name + " with other than two arguments");
    // An empty text is NULL in Oracle, also where SQLite kept one.
    Nodes nullif{Node::word("NULLIF"), Node::group({parenthesised(a[0]), Node::symbol(","), Node{NodeKind::String, "''", {}, 0}})};
    Nodes inner = nullif;
    inner.push_back(Node::symbol(","));
    inner.insert(inner.end(), a[1].begin(), a[1].end());
    return {Node::word("COALESCE"), Node::group(std::move(inner))};
}

Nodes nvl2Call(const Node& args) {
    auto a = callArguments(args);
    if (a.size() != 3) unsupported("NVL2 with other than three arguments");
    return {Node::group({Node::word("CASE"), Node::word("WHEN"), parenthesised(a[0]), Node::word("IS"), Node::word("NOT"),
                         Node::word("NULL"), Node::word("THEN"), parenthesised(a[1]), Node::word("ELSE"),
                         parenthesised(a[2]), Node::word("END")})};
}

bool tableNameFollows(const Nodes& level, size_t i) {
    if (i == 0) return false;
    const Node& p = level[i - 1];
    return p.isWord("INTO") || p.isWord("TABLE") || p.isWord("ON") || p.isWord("REFERENCES") || p.isWord("FROM") ||
           p.isWord("JOIN") || p.isWord("UPDATE") || p.isWord("VIEW") || p.isWord("INDEX") || p.isWord("EXISTS");
}

void checkWord(const Nodes& level, size_t i) {
    const Node& n = level[i];
    for (const char* w : kUnsupportedWords)
        if (n.isWord(w)) unsupported(n.upper());
    bool nextIsString = i + 1 < level.size() && level[i + 1].kind == NodeKind::String;
    if ((n.isWord("DATE") || n.isWord("TIMESTAMP")) && nextIsString) unsupported(n.upper() + " literal");
    if (n.isWord("FOR") && i + 1 < level.size() && level[i + 1].isWord("UPDATE")) unsupported("SELECT ... FOR UPDATE");
    if (n.isWord("START") && i + 1 < level.size() && level[i + 1].isWord("WITH")) unsupported("START WITH");
}

// Words: names with accents, empty texts, pseudo-columns, sequences, routines and functions.
void rewriteNames(Nodes& level, const ConnectionContext& context) {
    Nodes out;
    out.reserve(level.size());
    for (size_t i = 0; i < level.size(); ++i) {
        const Node& n = level[i];
        if (n.kind == NodeKind::String && n.text == "''") {
            out.push_back(Node::word("NULL"));
            continue;
        }
        if (n.kind == NodeKind::Symbol) {
            if (n.text == ":=") unsupported("assignment ':=' outside PL/SQL");
            if (n.text == "@") unsupported("database link '@'");
            if (n.text == "%") unsupported("'%' operator");
            if (n.text == ";") unsupported("several statements in one text");
            out.push_back(n);
            continue;
        }
        if (n.kind == NodeKind::OuterMark) {
            // The query block around it decides; a mark left at the end is refused there.
            out.push_back(n);
            continue;
        }
        if (n.kind != NodeKind::Word && n.kind != NodeKind::QuotedName) {
            out.push_back(n);
            continue;
        }
        if (n.kind == NodeKind::Word) checkWord(level, i);
        size_t end = chainEnd(level, i);
        // "x.*" is a star, not a name to translate.
        if (end > i + 1 && level[end - 1].isSymbol("*")) {
            for (size_t k = i; k < end; ++k) out.push_back(level[k]);
            i = end - 1;
            continue;
        }
        auto parts = chainParts(level, i, end);
        bool dotted = parts.size() > 1;
        bool afterDot = i > 0 && level[i - 1].isSymbol(".");
        bool call = end < level.size() && level[end].isGroup();
        const std::string& last = parts.back();

        if (dotted && (last == "NEXTVAL" || last == "CURRVAL") && level[end - 1].kind == NodeKind::Word) {
            if (last == "CURRVAL") unsupported("sequence CURRVAL");
            out.push_back(Node::word("ORA_NEXTVAL"));
            out.push_back(Node::group({Node::string(joinParts(parts, parts.size() - 1))}));
            i = end - 1;
            continue;
        }
        std::string routine = (dotted || call) && !afterDot ? routineCall(parts, context) : std::string();
        if (!routine.empty()) {
            out.push_back(Node::word(routine));
            out.push_back(call ? level[end] : Node::group({}));
            i = call ? end : end - 1;
            continue;
        }
        if (dotted && call && !tableNameFollows(level, i))
            unsupported("routine " + joinParts(parts, parts.size()) + " (not defined in the embedded database)");
        if (!dotted && !afterDot && n.kind == NodeKind::Word) {
            std::string up = n.upper();
            if (up == "SYSDATE" && !call) {
                out.push_back(Node::word("ORA_SYSDATE"));
                out.push_back(Node::group({Node{NodeKind::Number, "0", {}, 0}}));
                continue;
            }
            if (up == "USER" && !call) {
                out.push_back(Node::word("ORA_USER"));
                out.push_back(Node::group({}));
                continue;
            }
            if (up == "MINUS") {
                out.push_back(Node::word("EXCEPT"));
                continue;
            }
            if (call) {
                const Node& args = level[end];
                if (up == "DECODE") {
                    for (Node& x : decodeAsCase(args, up)) out.push_back(std::move(x));
                    i = end;
                    continue;
                }
                if (up == "NVL") {
                    for (Node& x : nvlCall(args, up)) out.push_back(std::move(x));
                    i = end;
                    continue;
                }
                if (up == "NVL2") {
                    for (Node& x : nvl2Call(args)) out.push_back(std::move(x));
                    i = end;
                    continue;
                }
                if ((up == "MAX" || up == "MIN") && callArguments(args).size() > 1)
                    unsupported(up + " with several arguments");
                if (up == "TRIM" && (containsWord(args.kids, "FROM") || containsWord(args.kids, "LEADING") ||
                                     containsWord(args.kids, "TRAILING") || containsWord(args.kids, "BOTH")))
                    unsupported("TRIM ... FROM");
                auto it = renamedFunctions().find(up);
                if (it != renamedFunctions().end()) {
                    out.push_back(Node::word(it->second));
                    continue;
                }
            }
        }
        // A name written with accents: Oracle upper-cases unquoted names, accented letters too.
        if (n.kind == NodeKind::Word && std::any_of(n.text.begin(), n.text.end(), [](char c) { return c & 0x80; })) {
            std::string up = upperAscii(n.text);
            for (size_t k = 0; k + 1 < up.size(); ++k)
                if (static_cast<unsigned char>(up[k]) == 0xC3) {
                    unsigned char c = static_cast<unsigned char>(up[k + 1]);
                    if (c >= 0xA0 && c <= 0xBE && c != 0xB7) up[k + 1] = static_cast<char>(c - 0x20);
                }
            out.push_back(Node{NodeKind::QuotedName, "\"" + up + "\"", {}, n.offset});
            continue;
        }
        out.push_back(n);
    }
    level = std::move(out);
}

// Operands of * / and ||: a value, a name, a call, a parenthesised part or a CASE, with signs.
struct Span {
    size_t begin, end;
    bool operand;
};

size_t operandEnd(const Nodes& level, size_t i) {
    const Node& n = level[i];
    if (n.isWord("CASE")) {
        int depth = 0;
        for (size_t j = i; j < level.size(); ++j) {
            if (level[j].isWord("CASE")) ++depth;
            if (level[j].isWord("END") && --depth == 0) return j + 1;
        }
        return i;
    }
    if (n.kind == NodeKind::Word && isClauseKeyword(n)) return i;
    switch (n.kind) {
        case NodeKind::String:
        case NodeKind::Number:
        case NodeKind::Parameter:
        case NodeKind::Group: return i + 1;
        case NodeKind::Word:
        case NodeKind::QuotedName: {
            size_t end = chainEnd(level, i);
            if (end < level.size() && level[end].isGroup()) ++end;
            // COUNT(1) OVER (...) stays one operand.
            if (end + 1 < level.size() && level[end].isWord("OVER") && level[end + 1].isGroup()) end += 2;
            return end;
        }
        default: return i;
    }
}

std::vector<Span> spans(const Nodes& level) {
    std::vector<Span> out;
    for (size_t i = 0; i < level.size();) {
        bool prevOperand = !out.empty() && out.back().operand;
        size_t start = i;
        while (!prevOperand && i < level.size() && (level[i].isSymbol("-") || level[i].isSymbol("+"))) ++i;
        size_t end = i < level.size() ? operandEnd(level, i) : i;
        if (end > i) {
            out.push_back({start, end, true});
            i = end;
        } else {
            i = start;
            out.push_back({i, i + 1, false});
            ++i;
        }
    }
    return out;
}

Nodes slice(const Nodes& level, size_t b, size_t e) {
    return Nodes(level.begin() + static_cast<long>(b), level.begin() + static_cast<long>(e));
}

bool isOp(const Nodes& level, const Span& s, std::string_view op) {
    return !s.operand && level[s.begin].isSymbol(op);
}

// a / b divides as Oracle does (no whole-number division, an error for zero).
Nodes foldDivisions(const Nodes& level) {
    auto sp = spans(level);
    Nodes out;
    for (size_t k = 0; k < sp.size();) {
        if (sp[k].operand && k + 2 < sp.size() && (isOp(level, sp[k + 1], "/") || isOp(level, sp[k + 1], "*")) &&
            sp[k + 2].operand) {
            Nodes acc = slice(level, sp[k].begin, sp[k].end);
            while (k + 2 < sp.size() && (isOp(level, sp[k + 1], "/") || isOp(level, sp[k + 1], "*")) && sp[k + 2].operand) {
                Nodes right = slice(level, sp[k + 2].begin, sp[k + 2].end);
                if (isOp(level, sp[k + 1], "/")) {
                    Nodes args = acc;
                    args.push_back(Node::symbol(","));
                    args.insert(args.end(), right.begin(), right.end());
                    acc = {Node::word("ORA_DIV"), Node::group(std::move(args))};
                } else {
                    acc.push_back(Node::symbol("*"));
                    acc.insert(acc.end(), right.begin(), right.end());
                }
                k += 2;
            }
            out.insert(out.end(), acc.begin(), acc.end());
            ++k;
            continue;
        }
        auto piece = slice(level, sp[k].begin, sp[k].end);
        out.insert(out.end(), piece.begin(), piece.end());
        ++k;
    }
    return out;
}

// a || b keeps the text of the other side when one is NULL, as Oracle's does.
Nodes foldConcatenations(const Nodes& level) {
    auto sp = spans(level);
    // Merge "operand * operand" into one operand: * binds tighter than ||.
    std::vector<Span> merged;
    for (size_t k = 0; k < sp.size(); ++k) {
        if (sp[k].operand && !merged.empty() && merged.back().operand == false && isOp(level, merged.back(), "*") &&
            merged.size() >= 2 && merged[merged.size() - 2].operand) {
            merged.pop_back();
            merged.back().end = sp[k].end;
            continue;
        }
        merged.push_back(sp[k]);
    }
    Nodes out;
    for (size_t k = 0; k < merged.size();) {
        if (merged[k].operand && k + 2 < merged.size() && isOp(level, merged[k + 1], "||") && merged[k + 2].operand) {
            bool binaryBefore = k >= 2 && merged[k - 2].operand &&
                                (isOp(level, merged[k - 1], "+") || isOp(level, merged[k - 1], "-"));
            Nodes args = slice(level, merged[k].begin, merged[k].end);
            while (k + 2 < merged.size() && isOp(level, merged[k + 1], "||") && merged[k + 2].operand) {
                args.push_back(Node::symbol(","));
                auto next = slice(level, merged[k + 2].begin, merged[k + 2].end);
                args.insert(args.end(), next.begin(), next.end());
                k += 2;
            }
            bool binaryAfter = k + 1 < merged.size() && (isOp(level, merged[k + 1], "+") || isOp(level, merged[k + 1], "-"));
            if (binaryBefore || binaryAfter) unsupported("|| next to + or - without parentheses");
            out.push_back(Node::word("ORA_CONCAT"));
            out.push_back(Node::group(std::move(args)));
            ++k;
            continue;
        }
        if (isOp(level, merged[k], "||")) unsupported("|| without a value on both sides");
        auto piece = slice(level, merged[k].begin, merged[k].end);
        out.insert(out.end(), piece.begin(), piece.end());
        ++k;
    }
    return out;
}

}  // namespace

std::string routineCall(const std::vector<std::string>& parts, const ConnectionContext& context) {
    std::string name = joinParts(parts, parts.size());
    if (context.routines.count(name)) return routineSqlName(name);
    // Unqualified names resolve in the session user's own schema, as in Oracle.
    std::string own = context.user + "." + name;
    if (!context.user.empty() && context.routines.count(own)) return routineSqlName(own);
    return {};
}

void rewriteLevel(Nodes& level, const ConnectionContext& context) {
    for (Node& n : level)
        if (n.isGroup()) rewriteLevel(n.kids, context);
    rewriteOuterJoins(level);
    rewriteNames(level, context);
    level = foldDivisions(level);
    level = foldConcatenations(level);
}

void rejectOuterMarks(const Nodes& level) {
    for (const Node& n : level) {
        if (n.kind == NodeKind::OuterMark)
            unsupported("outer join operator (+) outside the WHERE condition of a query with FROM");
        if (n.isGroup()) rejectOuterMarks(n.kids);
    }
}

}  // namespace db::sqlite::dialect
