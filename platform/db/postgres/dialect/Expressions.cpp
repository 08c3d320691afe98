#include "Expressions.h"

#include <algorithm>
#include <map>
#include <utility>

#include "../../Text.h"
#include "../../dialect/Calls.h"
#include "../../dialect/Names.h"
#include "../../dialect/Operands.h"
#include "../../dialect/OracleFunctions.h"
#include "../../dialect/OuterJoin.h"
#include "../../dialect/Refusals.h"

namespace db::postgres::dialect {
namespace {

// Oracle functions the server lacks or runs with another meaning: helpers of schema norva
// (hostdb/server/sql/10_dialect_functions.sql). Others (RPAD, UPPER, REPLACE, ...) are the same.
const std::map<std::string, std::string>& renamedFunctions() {
    static const std::map<std::string, std::string> names = {
        {"TRUNC", "norva.ora_trunc"},           {"TO_CHAR", "norva.ora_to_char"},
        {"TO_DATE", "norva.ora_to_date"},       {"TO_NUMBER", "norva.ora_to_number"},
        {"ADD_MONTHS", "norva.ora_add_months"}, {"LAST_DAY", "norva.ora_last_day"},
        {"SUBSTR", "norva.ora_substr"},         {"INSTR", "norva.ora_instr"},
        {"ROUND", "norva.ora_round"},           {"GREATEST", "norva.ora_greatest"},
        {"LEAST", "norva.ora_least"},           {"REPLACE", "norva.ora_replace"},
        {"NEXT_DAY", "norva.ora_next_day"},     {"MONTHS_BETWEEN", "norva.ora_months_between"}};
    return names;
}

bool readsSequence(const Nodes& nodes) {
    return std::any_of(nodes.begin(), nodes.end(), [](const Node& n) {
        return n.isWord("nextval") || (n.isGroup() && readsSequence(n.kids));
    });
}

// DECODE: NULL matches NULL, which IS NOT DISTINCT FROM gives.
Nodes decodeCall(Node&& args) {
    auto a = decodeArguments(std::move(args));
    // The CASE repeats the first argument; a sequence read there would advance once per search.
    if (readsSequence(a[0])) unsupported("DECODE over a sequence's NEXTVAL");
    return decodeAsCase(std::move(a), {"IS", "NOT", "DISTINCT", "FROM"});
}

Nodes nvlCall(Node&& args) {
    if (argumentCount(args) != 2) unsupported("NVL with other than two arguments");
    for (const auto& piece : splitAtSymbol(args.kids, ","))
        if (piece.empty()) unsupported("an empty argument of NVL");
    return nodesOf(Node::word("COALESCE"), std::move(args));
}

bool isPlainUpper(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '#';
    });
}

// Oracle upper-cases unquoted names, accented letters too; the server would fold only the ASCII
// ones, so such a name is written quoted, as Oracle knows it (upperWithAccents).

// A name node as the server reads it.
Node serverNode(const Node& n) {
    if (n.kind == NodeKind::QuotedName) {
        std::string inner = n.text.substr(1, n.text.size() - 2);
        if (isPlainUpper(inner))
            return Node{NodeKind::QuotedName, "\"" + lowerAscii(inner) + "\"", {}, n.offset};
        return n;
    }
    if (std::any_of(n.text.begin(), n.text.end(), [](char c) { return c & 0x80; }))
        return Node{NodeKind::QuotedName, "\"" + upperWithAccents(n.text) + "\"", {}, n.offset};
    return n;
}

std::string sequenceName(const std::vector<std::string>& parts) {
    std::string out;
    for (size_t k = 0; k + 1 < parts.size(); ++k) {
        if (k) out += '.';
        out += serverName(parts[k]);
    }
    return out;
}

void rewriteNames(Nodes& level, const NameScope& scope) {
    Nodes out;
    out.reserve(level.size());
    for (size_t i = 0; i < level.size(); ++i) {
        Node& n = level[i];
        if (keptAsWritten(n, out)) continue;
        if (n.kind == NodeKind::Word) refuseWord(level, i);
        const NameAt name = nameAt(level, i);
        const size_t end = name.end;
        if (name.star()) {
            for (size_t k = i; k < end; ++k)
                out.push_back(level[k].kind == NodeKind::Symbol ? level[k] : serverNode(level[k]));
            i = end - 1;
            continue;
        }
        const auto& parts = name.parts;
        const bool dotted = name.dotted, afterDot = name.afterDot, call = name.call;
        const std::string& last = parts.back();

        if (dotted && (last == "NEXTVAL" || last == "CURRVAL") && level[end - 1].kind == NodeKind::Word) {
            out.push_back(Node::word(last == "NEXTVAL" ? "nextval" : "currval"));
            out.push_back(Node::group({Node::string(sequenceName(parts))}));
            i = end - 1;
            continue;
        }
        std::string routine = (dotted || call) && !afterDot ? routineCall(parts, scope) : std::string();
        if (!routine.empty()) {
            i = routineCallAt(level, name, routine, out);
            continue;
        }
        refuseUnknownRoutine(level, i, name, "on the server");
        if (!dotted && !afterDot && n.kind == NodeKind::Word) {
            std::string up = n.upper();
            if (up == "SYSDATE" && !call) {
                out.push_back(Node::word("norva.ora_sysdate"));
                out.push_back(Node::group({}));
                continue;
            }
            if (up == "USER" && !call) {
                out.push_back(Node::word("upper"));
                out.push_back(Node::group({Node::word("session_user")}));
                continue;
            }
            if (up == "DUAL" && !call) {
                out.push_back(Node::word("public.dual"));
                continue;
            }
            if (up == "MINUS") {
                out.push_back(Node::word("EXCEPT"));
                continue;
            }
            if (call) {
                // The schema scripts' own DDL (types, CHECK) is not the ERP's statements.
                const FunctionSpelling spelling{decodeCall, nvlCall, renamedFunctions(),
                                                scope.ownSchema.empty()};
                if (rewriteFunctionCall(level, i, spelling, out) != CallRewrite::None) continue;
            }
        }
        out.push_back(serverNode(n));
    }
    level = std::move(out);
}

bool isBinary(const Nodes& level, const Span& s) {
    return isOp(level, s, "||") || isOp(level, s, "+") || isOp(level, s, "-") || isOp(level, s, "*") ||
           isOp(level, s, "/");
}

bool isSubquery(const Node& n) {
    return n.isGroup() && !n.kids.empty() &&
           (n.kids.front().isWord("SELECT") || n.kids.front().isWord("WITH"));
}

bool endsFromClause(const Node& n) {
    for (const char* w : {"WHERE", "GROUP", "ORDER", "HAVING", "UNION", "INTERSECT", "EXCEPT", "MINUS",
                          "CONNECT", "START", "FOR", "FETCH", "OFFSET", "LIMIT", "WINDOW"})
        if (n.isWord(w)) return true;
    return n.isSymbol(";");
}

bool startsJoin(const Node& n) {
    return n.isSymbol(",") || n.isWord("JOIN") || n.isWord("LEFT") || n.isWord("RIGHT") ||
           n.isWord("INNER") || n.isWord("FULL") || n.isWord("CROSS") || n.isWord("ON") ||
           n.isWord("NATURAL");
}

// FROM clauses as the server reads them: a subquery gets the alias the server requires (Oracle
// needs none), and where the outer-join rewrite made JOINs, the commas between the tables become
// CROSS JOINs, so that an ON may name any table before it as Oracle's conditions could (the
// server's comma binds more loosely than JOIN).
void fitFromClauses(Nodes& level) {
    Nodes out;
    out.reserve(level.size());
    size_t aliases = 0;
    for (size_t i = 0; i < level.size(); ++i) {
        out.push_back(take(level[i]));
        if (!level[i].isWord("FROM")) continue;
        size_t end = i + 1;
        while (end < level.size() && !endsFromClause(level[end])) ++end;
        bool joined =
            std::any_of(level.begin() + static_cast<long>(i) + 1, level.begin() + static_cast<long>(end),
                        [](const Node& n) { return n.isWord("JOIN"); });
        for (size_t k = i + 1; k < end; ++k) {
            Node& n = level[k];
            if (joined && n.isSymbol(",")) {
                out.push_back(Node::word("CROSS"));
                out.push_back(Node::word("JOIN"));
                continue;
            }
            bool itemStart = k == i + 1 || level[k - 1].isSymbol(",") || level[k - 1].isWord("JOIN");
            bool unnamed = itemStart && isSubquery(n) && (k + 1 == end || startsJoin(level[k + 1]));
            out.push_back(take(n));
            if (unnamed) out.push_back(Node::word("ora_from_" + std::to_string(++aliases)));
        }
        i = end - 1;
    }
    level = std::move(out);
}

// The translated functions whose result is an Oracle DATE (TRUNC of a number goes the same way,
// norva.ora_minus takes numbers too).
bool isDateCall(const Nodes& level, const Span& s) {
    if (!s.operand || s.end - s.begin != 2 || !level[s.begin + 1].isGroup()) return false;
    const Node& n = level[s.begin];
    for (const char* f : {"norva.ora_sysdate", "norva.ora_trunc", "norva.ora_to_date", "norva.ora_add_months",
                          "norva.ora_last_day", "norva.ora_round", "norva.ora_next_day"})
        if (n.isWord(f)) return true;
    return false;
}

// date - x where the date is one by construction: norva.ora_minus gives days between two dates as
// a number (the server's own minus gives an interval) and a date for a date minus days.
Nodes foldDateDifferences(Nodes level) {
    auto sp = spans(level);
    auto tighter = [&](size_t k) {
        return k < sp.size() && (isOp(level, sp[k], "*") || isOp(level, sp[k], "/"));
    };
    Nodes out;
    for (size_t k = 0; k < sp.size();) {
        bool leftFree =
            k == 0 || !(tighter(k - 1) || isOp(level, sp[k - 1], "-") || isOp(level, sp[k - 1], "||"));
        if (isDateCall(level, sp[k]) && leftFree && k + 2 < sp.size() && isOp(level, sp[k + 1], "-") &&
            sp[k + 2].operand && !tighter(k + 3)) {
            Nodes args;
            for (size_t m = sp[k].begin; m < sp[k].end; ++m) args.push_back(take(level[m]));
            args.push_back(Node::symbol(","));
            for (size_t m = sp[k + 2].begin; m < sp[k + 2].end; ++m) args.push_back(take(level[m]));
            out.push_back(Node::word("norva.ora_minus"));
            out.push_back(Node::group(std::move(args)));
            k += 3;
            continue;
        }
        for (size_t m = sp[k].begin; m < sp[k].end; ++m) out.push_back(take(level[m]));
        ++k;
    }
    return out;
}

// a / b divides as Oracle's NUMBER does: the divisor goes through norva.ora_divisor, which
// makes the server divide in numeric with Oracle's precision even when both sides are whole
// numbers or parameters (the server's integer division gives 7 / 2 = 3, and two parameters of no
// stated type would leave it no operator to choose).
Nodes wrapDivisors(Nodes level) {
    auto sp = spans(level);
    Nodes out;
    for (size_t k = 0; k < sp.size(); ++k) {
        if (k + 1 < sp.size() && isOp(level, sp[k], "/") && sp[k + 1].operand) {
            out.push_back(take(level[sp[k].begin]));
            Nodes divisor;
            for (size_t m = sp[k + 1].begin; m < sp[k + 1].end; ++m) divisor.push_back(take(level[m]));
            out.push_back(Node::word("norva.ora_divisor"));
            out.push_back(Node::group(std::move(divisor)));
            ++k;
            continue;
        }
        for (size_t m = sp[k].begin; m < sp[k].end; ++m) out.push_back(take(level[m]));
    }
    return out;
}

// a || b keeps the text of the other side when one is NULL, as Oracle's does: concat() skips
// NULLs, and NULLIF gives back the NULL Oracle makes of an empty result. The server binds || more
// loosely than Oracle next to + and -, so that mix is refused; * and / bind tighter in both.
Nodes foldConcatenations(Nodes level) {
    auto sp = spans(level);
    Nodes out;
    for (size_t k = 0; k < sp.size();) {
        // A run: operand (operator operand)*.
        size_t runEnd = k;
        if (sp[k].operand)
            while (runEnd + 2 < sp.size() && isBinary(level, sp[runEnd + 1]) && sp[runEnd + 2].operand)
                runEnd += 2;
        bool concat = false, additive = false;
        for (size_t j = k + 1; j < runEnd; j += 2) {
            concat = concat || isOp(level, sp[j], "||");
            additive = additive || isOp(level, sp[j], "+") || isOp(level, sp[j], "-");
        }
        if (!concat) {
            if (isOp(level, sp[k], "||")) unsupported("|| without a value on both sides");
            for (size_t j = sp[k].begin; j < sp[k].end; ++j) out.push_back(take(level[j]));
            ++k;
            continue;
        }
        if (additive) unsupported("|| next to + or - without parentheses");
        Nodes args;
        for (size_t j = k; j <= runEnd; ++j) {
            if (isOp(level, sp[j], "||")) {
                args.push_back(Node::symbol(","));
                continue;
            }
            for (size_t m = sp[j].begin; m < sp[j].end; ++m) args.push_back(take(level[m]));
        }
        Nodes inner = nodesOf(Node::word("concat"), Node::group(std::move(args)), Node::symbol(","),
                              Node{NodeKind::String, "''", {}, 0});
        out.push_back(Node::word("NULLIF"));
        out.push_back(Node::group(std::move(inner)));
        k = runEnd + 1;
    }
    return out;
}

}  // namespace

std::string serverName(const std::string& oracleName) {
    if (isPlainUpper(oracleName)) return lowerAscii(oracleName);
    std::string quoted = "\"";
    for (char c : oracleName) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

namespace {

// The schema scripts name routines as the embedded database registers them: the dotted name
// with "__" for each dot (NORVA_MAN__PKG_ORDEM_SERVICO__DESCRICAO).
std::vector<std::string> embeddedRoutineParts(const std::string& name) {
    std::vector<std::string> parts;
    size_t at = 0;
    for (size_t cut; (cut = name.find("__", at)) != std::string::npos; at = cut + 2)
        parts.push_back(name.substr(at, cut - at));
    parts.push_back(name.substr(at));
    return parts;
}

}  // namespace

std::string routineCall(const std::vector<std::string>& oracleParts, const NameScope& scope) {
    std::vector<std::string> parts = oracleParts;
    if (parts.size() == 1 && !scope.ownSchema.empty() && parts[0].find("__") != std::string::npos) {
        auto embedded = embeddedRoutineParts(parts[0]);
        if (scope.catalogue.routines.count(joinParts(embedded, embedded.size()))) parts = embedded;
    }
    std::vector<std::string> found = parts;
    std::string name = joinParts(parts, parts.size());
    if (!scope.catalogue.routines.count(name)) {
        // Unqualified names resolve in the owner's schema, as in Oracle.
        if (scope.ownSchema.empty() || !scope.catalogue.routines.count(scope.ownSchema + "." + name))
            return {};
        found.insert(found.begin(), scope.ownSchema);
    }
    if (found.size() == 3) return serverName(found[0]) + "." + serverName(found[1] + "__" + found[2]);
    if (found.size() == 2) return serverName(found[0]) + "." + serverName(found[1]);
    return {};
}

void rewriteLevel(Nodes& level, const NameScope& scope) {
    for (Node& n : level)
        if (n.isGroup()) rewriteLevel(n.kids, scope);
    rewriteOuterJoins(level);
    fitFromClauses(level);
    rewriteNames(level, scope);
    level = foldDateDifferences(std::move(level));
    level = wrapDivisors(std::move(level));
    level = foldConcatenations(std::move(level));
}

}  // namespace db::postgres::dialect
