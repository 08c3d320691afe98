#include "Expressions.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "../../Text.h"
#include "../../dialect/Calls.h"
#include "../../dialect/Names.h"
#include "../../dialect/Operands.h"
#include "../../dialect/OracleFunctions.h"
#include "../../dialect/OuterJoin.h"
#include "../../dialect/Refusals.h"
#include "../ConnectionContext.h"

namespace db::sqlite::dialect {
namespace {

// Oracle functions that SQLite lacks or runs with another meaning, and their registered names.
const std::map<std::string, std::string>& renamedFunctions() {
    static const std::map<std::string, std::string> names = {{"TRUNC", "ORA_TRUNC"},
                                                             {"ROUND", "ORA_ROUND"},
                                                             {"ADD_MONTHS", "ORA_ADD_MONTHS"},
                                                             {"LAST_DAY", "ORA_LAST_DAY"},
                                                             {"TO_CHAR", "ORA_TO_CHAR"},
                                                             {"TO_DATE", "ORA_TO_DATE"},
                                                             {"TO_NUMBER", "ORA_TO_NUMBER"},
                                                             {"RPAD", "ORA_RPAD"},
                                                             {"LPAD", "ORA_LPAD"},
                                                             {"SUBSTR", "ORA_SUBSTR"},
                                                             {"INSTR", "ORA_INSTR"},
                                                             {"LENGTH", "ORA_LENGTH"},
                                                             {"UPPER", "ORA_UPPER"},
                                                             {"LOWER", "ORA_LOWER"},
                                                             {"TRIM", "ORA_TRIM"},
                                                             {"LTRIM", "ORA_LTRIM"},
                                                             {"RTRIM", "ORA_RTRIM"},
                                                             {"REPLACE", "ORA_REPLACE"},
                                                             {"MOD", "ORA_MOD"},
                                                             {"GREATEST", "ORA_GREATEST"},
                                                             {"LEAST", "ORA_LEAST"},
                                                             {"CONCAT", "ORA_CONCAT"},
                                                             {"FLOOR", "ORA_FLOOR"},
                                                             {"CEIL", "ORA_CEIL"},
                                                             {"SIGN", "ORA_SIGN"},
                                                             {"INITCAP", "ORA_INITCAP"},
                                                             {"NEXT_DAY", "ORA_NEXT_DAY"},
                                                             {"MONTHS_BETWEEN", "ORA_MONTHS_BETWEEN"}};
    return names;
}

// A node list built by moving the nodes in: a braced list would copy each group with all it holds.
// Counts the nodes of a list and everything inside it, stopping once past `limit`.
size_t sizeUpTo(const Nodes& nodes, size_t limit) {
    size_t n = 0;
    for (const Node& node : nodes) {
        if (++n > limit) return n;
        if (node.isGroup()) n += sizeUpTo(node.kids, limit - n);
        if (n > limit) return n;
    }
    return n;
}

bool readsSequence(const Nodes& nodes) {
    return std::any_of(nodes.begin(), nodes.end(), [](const Node& n) {
        return n.isWord("ORA_NEXTVAL") || (n.isGroup() && readsSequence(n.kids));
    });
}

// DECODE(a, s1, r1, ..., [d]) as CASE WHEN (a) IS (s1) ...: NULL matches NULL, which IS gives, and
// only the chosen result is evaluated. The CASE repeats `a` once per search value, so a large `a`
// (a nested DECODE, say) would grow the text without bound; such a one, and one that takes a
// sequence number, is read once by ORA_DECODE instead.
constexpr size_t kRepeatedDecodeArgument = 64;

Nodes decodeCall(Node&& args) {
    auto a = decodeArguments(std::move(args));
    if (sizeUpTo(a[0], kRepeatedDecodeArgument) > kRepeatedDecodeArgument || readsSequence(a[0])) {
        Nodes joined;
        for (size_t k = 0; k < a.size(); ++k) {
            if (k) joined.push_back(Node::symbol(","));
            for (Node& n : a[k]) joined.push_back(std::move(n));
        }
        return nodesOf(Node::word("ORA_DECODE"), Node::group(std::move(joined)));
    }
    return decodeAsCase(std::move(a), {"IS"});
}

Nodes nvlCall(Node&& args) {
    const std::string name = "NVL";
    auto a = callArguments(std::move(args));
    if (a.size() != 2 || a[0].empty() || a[1].empty()) unsupported(name + " with other than two arguments");
    // An empty text is NULL in Oracle, also where SQLite kept one.
    Nodes inner =
        nodesOf(Node::word("NULLIF"), Node::group(nodesOf(parenthesised(std::move(a[0])), Node::symbol(","),
                                                          Node{NodeKind::String, "''", {}, 0})));
    inner.push_back(Node::symbol(","));
    for (Node& n : a[1]) inner.push_back(std::move(n));
    return nodesOf(Node::word("COALESCE"), Node::group(std::move(inner)));
}

// SQLite would read FOR UPDATE with no lock of Oracle's.
void checkWord(const Nodes& level, size_t i) {
    refuseWord(level, i);
    if (level[i].isWord("FOR") && i + 1 < level.size() && level[i + 1].isWord("UPDATE"))
        unsupported("SELECT ... FOR UPDATE");
}

// Words: names with accents, empty texts, pseudo-columns, sequences, routines and functions.
void rewriteNames(Nodes& level, const ConnectionContext& context, bool schemaDdl) {
    Nodes out;
    out.reserve(level.size());
    for (size_t i = 0; i < level.size(); ++i) {
        Node& n = level[i];
        if (keptAsWritten(n, out)) continue;
        if (n.kind == NodeKind::Word) checkWord(level, i);
        const NameAt name = nameAt(level, i);
        const size_t end = name.end;
        // "x.*" is a star, not a name to translate.
        if (name.star()) {
            for (size_t k = i; k < end; ++k) out.push_back(level[k]);
            i = end - 1;
            continue;
        }
        const auto& parts = name.parts;
        const bool dotted = name.dotted, afterDot = name.afterDot, call = name.call;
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
            i = routineCallAt(level, name, routine, out);
            continue;
        }
        refuseUnknownRoutine(level, i, name, "in the embedded database");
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
                if (up == "TRIM" && (containsWord(args.kids, "FROM") || containsWord(args.kids, "LEADING") ||
                                     containsWord(args.kids, "TRAILING") || containsWord(args.kids, "BOTH")))
                    unsupported("TRIM ... FROM");
                const FunctionSpelling spelling{decodeCall, nvlCall, renamedFunctions(), !schemaDdl};
                if (rewriteFunctionCall(level, i, spelling, out) != CallRewrite::None) continue;
            }
        }
        // A name written with accents: Oracle upper-cases unquoted names, accented letters too.
        if (n.kind == NodeKind::Word &&
            std::any_of(n.text.begin(), n.text.end(), [](char c) { return c & 0x80; })) {
            out.push_back(Node{NodeKind::QuotedName, "\"" + upperWithAccents(n.text) + "\"", {}, n.offset});
            continue;
        }
        out.push_back(n);
    }
    level = std::move(out);
}

// The nodes of a span taken out of the level (groups moved, see take above).
Nodes take(Nodes& level, const Span& s) {
    Nodes out;
    out.reserve(s.end - s.begin);
    for (size_t i = s.begin; i < s.end; ++i) out.push_back(take(level[i]));
    return out;
}

void append(Nodes& out, Nodes&& nodes) {
    for (Node& n : nodes) out.push_back(std::move(n));
}

bool isArithmetic(const Nodes& level, const Span& s) {
    return isOp(level, s, "+") || isOp(level, s, "-") || isOp(level, s, "*") || isOp(level, s, "/");
}

// An operand of arithmetic; a column declared DATE gets the date mark that the date functions put
// on their results, so that ORA_ARITH knows it for a date.
Nodes operandOf(Nodes& level, const Span& s) {
    const bool dateColumn = level[s.begin].dateColumn && chainEnd(level, s.begin) == s.end;
    Nodes nodes = take(level, s);
    if (!dateColumn) return nodes;
    return nodesOf(Node::word("ORA_AS_DATE"), Node::group(std::move(nodes)));
}

// SQLite takes at most 127 arguments in one call: operands and operators alternate.
constexpr size_t kOperandsPerCall = 64;

// ORA_ARITH(a, '+', b, '*', c, ...) computes as Oracle does: dates stay dates, whole numbers stay
// whole, an overflow or a division by zero is an error. A longer chain is computed in pieces from
// the left, which is the order Oracle computes it in.
Nodes arithmeticCall(std::vector<Nodes>&& operands, const std::vector<std::string>& ops) {
    Nodes acc = std::move(operands[0]);
    for (size_t k = 1; k < operands.size();) {
        Nodes args = std::move(acc);
        for (size_t taken = 1; taken < kOperandsPerCall && k < operands.size(); ++taken, ++k) {
            args.push_back(Node::symbol(","));
            args.push_back(Node::string(ops[k - 1]));
            args.push_back(Node::symbol(","));
            append(args, std::move(operands[k]));
        }
        acc = nodesOf(Node::word("ORA_ARITH"), Node::group(std::move(args)));
    }
    return acc;
}

// Every chain of + - * / on this level becomes ORA_ARITH calls: products first, then the sum of
// their results, so that the calls keep Oracle's precedence.
Nodes foldArithmetic(Nodes level) {
    auto sp = spans(level);
    auto chainGoesOn = [&](size_t k) {
        return k + 2 < sp.size() && isArithmetic(level, sp[k + 1]) && sp[k + 2].operand;
    };
    Nodes out;
    for (size_t k = 0; k < sp.size();) {
        if (!sp[k].operand || !chainGoesOn(k)) {
            append(out, take(level, sp[k]));
            ++k;
            continue;
        }
        std::vector<Nodes> terms, factors;
        std::vector<std::string> sums, products;
        auto closeProduct = [&] {
            terms.push_back(factors.size() == 1 ? std::move(factors[0])
                                                : arithmeticCall(std::move(factors), products));
            factors.clear();
            products.clear();
        };
        const size_t first = k;
        factors.push_back(operandOf(level, sp[k]));
        for (; chainGoesOn(k); k += 2) {
            const std::string& op = level[sp[k + 1].begin].text;
            if (op == "*" || op == "/") {
                products.push_back(op);
            } else {
                closeProduct();
                sums.push_back(op);
            }
            factors.push_back(operandOf(level, sp[k + 2]));
        }
        closeProduct();
        // Oracle reads + - and || with the same precedence from the left.
        bool nextToConcat = (first > 0 && isOp(level, sp[first - 1], "||")) ||
                            (k + 1 < sp.size() && isOp(level, sp[k + 1], "||"));
        if (!sums.empty() && nextToConcat) unsupported("|| next to + or - without parentheses");
        append(out, sums.empty() ? std::move(terms[0]) : arithmeticCall(std::move(terms), sums));
        ++k;
    }
    return out;
}

// a || b keeps the text of the other side when one is NULL, as Oracle's does. Products are
// single operands by now, so * binds tighter than || here too.
Nodes foldConcatenations(Nodes level) {
    auto sp = spans(level);
    auto additive = [&](size_t k) { return isOp(level, sp[k], "+") || isOp(level, sp[k], "-"); };
    Nodes out;
    for (size_t k = 0; k < sp.size();) {
        if (sp[k].operand && k + 2 < sp.size() && isOp(level, sp[k + 1], "||") && sp[k + 2].operand) {
            bool binaryBefore = k >= 2 && sp[k - 2].operand && additive(k - 1);
            Nodes args = take(level, sp[k]);
            while (k + 2 < sp.size() && isOp(level, sp[k + 1], "||") && sp[k + 2].operand) {
                args.push_back(Node::symbol(","));
                append(args, take(level, sp[k + 2]));
                k += 2;
            }
            bool binaryAfter = k + 1 < sp.size() && additive(k + 1);
            if (binaryBefore || binaryAfter) unsupported("|| next to + or - without parentheses");
            out.push_back(Node::word("ORA_CONCAT"));
            out.push_back(Node::group(std::move(args)));
            ++k;
            continue;
        }
        if (isOp(level, sp[k], "||")) unsupported("|| without a value on both sides");
        append(out, take(level, sp[k]));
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

void rewriteLevel(Nodes& level, const ConnectionContext& context, bool schemaDdl) {
    for (Node& n : level)
        if (n.isGroup()) rewriteLevel(n.kids, context, schemaDdl);
    rewriteOuterJoins(level);
    rewriteNames(level, context, schemaDdl);
    level = foldArithmetic(std::move(level));
    level = foldConcatenations(std::move(level));
}

namespace {

void collectSequenceReads(Nodes& level, std::map<std::string, std::vector<Node*>>& reads) {
    for (size_t i = 0; i < level.size(); ++i) {
        Node& n = level[i];
        if (n.isWord("ORA_NEXTVAL") && i + 1 < level.size() && level[i + 1].isGroup() &&
            !level[i + 1].kids.empty())
            reads[level[i + 1].kids.front().text].push_back(&level[i + 1]);
        else if (n.isGroup())
            collectSequenceReads(n.kids, reads);
    }
}

// FNV-1a of the statement's text: the same statement gets the same key on every run.
std::int64_t statementKey(const std::string& text) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return static_cast<std::int64_t>(h >> 11);  // a whole number SQLite reads exactly
}

}  // namespace

void numberSequenceReads(Nodes& nodes) {
    std::map<std::string, std::vector<Node*>> reads;
    collectSequenceReads(nodes, reads);
    std::optional<std::int64_t> key;
    for (auto& [name, groups] : reads) {
        if (groups.size() < 2) continue;
        if (!key) key = statementKey(emit(nodes));
        for (size_t site = 0; site < groups.size(); ++site) {
            Nodes& args = groups[site]->kids;
            args.push_back(Node::symbol(","));
            args.push_back(Node{NodeKind::Number, std::to_string(*key), {}, 0});
            args.push_back(Node::symbol(","));
            args.push_back(Node{NodeKind::Number, std::to_string(site), {}, 0});
        }
    }
}

}  // namespace db::sqlite::dialect
