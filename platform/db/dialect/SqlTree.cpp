/*
 * Turns an Oracle statement's text into a tree of nodes for the translator, and writes such a tree
 * back as text. parseNodes tokenizes the text and refuses a NUL, a prefixed literal or an
 * unterminated token. It then drops blanks and comments and folds each parenthesised run into a
 * Group node, using a stack of open levels, so groups nest as the parentheses do. emit writes the
 * tree back with single blanks, gluing commas, dots and a group that follows a name. The other
 * helpers read one level of a node list: dotted names, splitting and scanning, without looking
 * into groups.
 */
#include "SqlTree.h"

#include <algorithm>

#include "../Error.h"
#include "../SqlLexer.h"
#include "../Text.h"

namespace db::dialect {

bool Node::isWord(std::string_view keyword) const {
    return kind == NodeKind::Word && equalsNoCase(text, keyword);
}

std::string Node::upper() const { return upperAscii(text); }

// Nodes built here carry offset 0; they have no position in the source text.
Node Node::word(std::string text) { return Node{NodeKind::Word, std::move(text), {}, 0}; }
Node Node::symbol(std::string text) { return Node{NodeKind::Symbol, std::move(text), {}, 0}; }
Node Node::group(std::vector<Node> kids) { return Node{NodeKind::Group, {}, std::move(kids), 0}; }

// Each quote in the content is doubled, so it's becomes 'it''s'.
Node Node::string(std::string_view content) {
    std::string quoted = "'";
    for (char c : content) {
        if (c == '\'') quoted += '\'';
        quoted += c;
    }
    quoted += '\'';
    return Node{NodeKind::String, quoted, {}, 0};
}

void unsupported(const std::string& construct) {
    throw Error(ErrorKind::Unsupported, "Not supported by the database: " + construct);
}

namespace {

NodeKind kindOf(TokenKind k) {
    switch (k) {
        case TokenKind::Word: return NodeKind::Word;
        case TokenKind::QuotedName: return NodeKind::QuotedName;
        case TokenKind::String: return NodeKind::String;
        case TokenKind::Number: return NodeKind::Number;
        case TokenKind::Parameter: return NodeKind::Parameter;
        default: return NodeKind::Symbol;
    }
}

bool isSignificant(const Token& t) { return t.kind != TokenKind::Space && t.kind != TokenKind::Comment; }

// q'[...]', nq'...' and N'...' read as a name followed by a text anywhere but in Oracle.
bool isPrefixedLiteral(const Token& word, const Token& next) {
    // The text must start exactly where the word ends: N'x' is refused, while N 'x' with a blank
    // stays a name followed by a text.
    if (word.kind != TokenKind::Word || next.kind != TokenKind::String ||
        next.offset != word.offset + word.length)
        return false;
    return equalsNoCase(word.text, "Q") || equalsNoCase(word.text, "NQ") || equalsNoCase(word.text, "N");
}

}  // namespace

std::string positionOf(std::string_view sql, size_t offset) {
    offset = std::min(offset, sql.size());
    size_t line =
        1 + static_cast<size_t>(std::count(sql.begin(), sql.begin() + static_cast<long>(offset), '\n'));
    size_t lineStart = sql.rfind('\n', offset == 0 ? 0 : offset - 1);
    size_t column = lineStart == std::string_view::npos || offset == 0 ? offset + 1 : offset - lineStart;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

Nodes parseNodes(std::string_view sql) {
    // SQLite would read the text only up to the NUL and complain about what it cut.
    if (size_t nul = sql.find('\0'); nul != std::string_view::npos)
        unsupported("a NUL character in the statement (at " + positionOf(sql, nul) + ")");
    std::vector<Token> all = tokenizeSql(sql);
    for (size_t i = 0; i < all.size(); ++i) {
        const Token& t = all[i];
        if (i + 1 < all.size() && isPrefixedLiteral(t, all[i + 1]))
            unsupported("the text literal " + upperAscii(t.text) + "'...' (at " + positionOf(sql, t.offset) +
                        "); write it as a plain '...' text with inner quotes doubled");
        if (isUnterminated(t))
            unsupported(std::string(t.kind == TokenKind::Comment  ? "a comment opened with /*"
                                    : t.kind == TokenKind::String ? "a text opened with '"
                                                                  : "a name opened with \"") +
                        " and never closed (at " + positionOf(sql, t.offset) + ")");
    }
    std::vector<Token> tokens;
    // With blanks and comments gone, "( + )" shows up as three adjacent tokens and can be matched
    // below.
    std::copy_if(all.begin(), all.end(), std::back_inserter(tokens), isSignificant);
    // One node list per open parenthesis, the bottom one being the top level. openedAt keeps the
    // offset of each open '(' and so always has one entry fewer than stack.
    std::vector<Nodes> stack(1);
    std::vector<size_t> openedAt;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.kind == TokenKind::Symbol && t.text == "(") {
            // "( + )" written with blanks is the outer-join mark too.
            if (i + 2 < tokens.size() && tokens[i + 1].text == "+" && tokens[i + 2].text == ")" &&
                tokens[i + 1].kind == TokenKind::Symbol && tokens[i + 2].kind == TokenKind::Symbol) {
                stack.back().push_back(Node{NodeKind::OuterMark, "(+)", {}, t.offset});
                // Skips the '+' and the ')' already folded into the mark.
                i += 2;
                continue;
            }
            // stack.size() counts the top level too. Before the k-th nested '(' it holds k lists,
            // so the 101st nested '(' is refused and at most 100 levels open.
            if (stack.size() > kMaxNesting)
                unsupported("parentheses nested more than " + std::to_string(kMaxNesting) + " deep (at " +
                            positionOf(sql, t.offset) + "); the database reads at most " +
                            std::to_string(kMaxNesting) + " levels");
            stack.emplace_back();
            openedAt.push_back(t.offset);
            continue;
        }
        if (t.kind == TokenKind::Symbol && t.text == ")") {
            // Only the top level is open, so this ')' has no '(' to close.
            if (stack.size() == 1)
                unsupported("unbalanced parentheses (a ')' without its '(' at " + positionOf(sql, t.offset) +
                            ")");
            Node g = Node::group(std::move(stack.back()));
            // A group takes the offset of its '(', so errors about it point at the opening.
            g.offset = openedAt.back();
            stack.pop_back();
            openedAt.pop_back();
            stack.back().push_back(std::move(g));
            continue;
        }
        Node n;
        // The lexer may hand over "(+)" as one symbol; it becomes the same OuterMark as the spaced
        // form above.
        n.kind = t.kind == TokenKind::Symbol && t.text == "(+)" ? NodeKind::OuterMark : kindOf(t.kind);
        n.text = std::string(t.text);
        n.offset = t.offset;
        stack.back().push_back(std::move(n));
    }
    if (stack.size() != 1)
        unsupported("unbalanced parentheses (a '(' without its ')' at " + positionOf(sql, openedAt.back()) +
                    ")");
    return std::move(stack.front());
}

namespace {

// A blank goes between neighbours unless glued. Commas and dots stick to what precedes them, a dot
// to what follows, and a group to a preceding quoted name or non-clause word. For f, (x , y):
// "f(x, y)"; after the clause word IN a group keeps its blank: "IN (1)". Parameters get their
// colon back.
void emitInto(const Nodes& nodes, std::string& out) {
    const Node* prev = nullptr;
    for (const Node& n : nodes) {
        bool glue = prev && (n.isSymbol(",") || n.isSymbol(".") || prev->isSymbol(".") ||
                             (n.isGroup() && ((prev->kind == NodeKind::Word && !isClauseKeyword(*prev)) ||
                                              prev->kind == NodeKind::QuotedName)));
        if (prev && !glue) out += ' ';
        switch (n.kind) {
            case NodeKind::Group:
                out += '(';
                emitInto(n.kids, out);
                out += ')';
                break;
            case NodeKind::Parameter:
                out += ':';
                out += n.text;
                break;
            default: out += n.text;
        }
        prev = &n;
    }
}

}  // namespace

std::string emit(const Nodes& nodes) {
    std::string out;
    emitInto(nodes, out);
    return out;
}

// Case-insensitive linear scan; only Word nodes can match, so a quoted name is never a clause
// keyword.
bool isClauseKeyword(const Node& node) {
    static const char* const kKeywords[] = {
        "SELECT", "FROM",    "WHERE",    "AND",    "OR",    "NOT",       "AS",      "IS",     "IN",
        "LIKE",   "BETWEEN", "WHEN",     "THEN",   "ELSE",  "END",       "ON",      "JOIN",   "LEFT",
        "RIGHT",  "INNER",   "OUTER",    "FULL",   "CROSS", "GROUP",     "ORDER",   "BY",     "HAVING",
        "UNION",  "ALL",     "DISTINCT", "ASC",    "DESC",  "ESCAPE",    "INTO",    "VALUES", "SET",
        "EXISTS", "UPDATE",  "DELETE",   "INSERT", "MINUS", "INTERSECT", "EXCEPT",  "OVER",   "PARTITION",
        "NULLS",  "USING",   "WITH",     "UNIQUE", "ANY",   "SOME",      "CONNECT", "START",  "PRIOR"};
    if (node.kind != NodeKind::Word) return false;
    for (const char* k : kKeywords)
        if (equalsNoCase(node.text, k)) return true;
    return false;
}

// A start that is not a name returns i itself, an empty chain. For a . b . * it returns i + 5; a
// trailing dot with no name or * after it is left out.
size_t chainEnd(const Nodes& nodes, size_t i) {
    if (i >= nodes.size() || (nodes[i].kind != NodeKind::Word && nodes[i].kind != NodeKind::QuotedName))
        return i;
    size_t j = i + 1;
    while (j + 1 < nodes.size() && nodes[j].isSymbol(".") &&
           (nodes[j + 1].kind == NodeKind::Word || nodes[j + 1].kind == NodeKind::QuotedName ||
            nodes[j + 1].isSymbol("*")))
        j += 2;
    return j;
}

// Steps by two to skip the dots. Quoted names lose their first and last characters, the quotes;
// other parts, a * included, are upper-cased.
std::vector<std::string> chainParts(const Nodes& nodes, size_t begin, size_t end) {
    std::vector<std::string> parts;
    for (size_t i = begin; i < end; i += 2) {
        const Node& n = nodes[i];
        if (n.kind == NodeKind::QuotedName)
            parts.push_back(n.text.substr(1, n.text.size() - 2));
        else
            parts.push_back(upperAscii(n.text));
    }
    return parts;
}

// The first count parts joined with dots; a count past the end is clamped. {"S","T","C"} with 2
// gives "S.T".
std::string joinParts(const std::vector<std::string>& parts, size_t count) {
    std::string out;
    for (size_t i = 0; i < count && i < parts.size(); ++i) {
        if (i) out += '.';
        out += parts[i];
    }
    return out;
}

// Only Symbol nodes at this level split; groups are copied whole. The result always has at least
// one piece, and a leading, trailing or doubled separator gives an empty piece: "a , , b" gives
// [a], [], [b].
std::vector<Nodes> splitAtSymbol(const Nodes& nodes, std::string_view symbol) {
    std::vector<Nodes> pieces(1);
    for (const Node& n : nodes) {
        if (n.isSymbol(symbol))
            pieces.emplace_back();
        else
            pieces.back().push_back(n);
    }
    return pieces;
}

// The same split, but nodes are moved out, and the input is left empty.
std::vector<Nodes> splitAtSymbol(Nodes&& nodes, std::string_view symbol) {
    std::vector<Nodes> pieces(1);
    for (Node& n : nodes) {
        if (n.isSymbol(symbol))
            pieces.emplace_back();
        else
            pieces.back().push_back(std::move(n));
    }
    nodes.clear();
    return pieces;
}

bool containsWord(const Nodes& nodes, std::string_view keyword) {
    return std::any_of(nodes.begin(), nodes.end(), [&](const Node& n) { return n.isWord(keyword); });
}

bool containsOuterMark(const Nodes& nodes) {
    return std::any_of(nodes.begin(), nodes.end(),
                       [](const Node& n) { return n.kind == NodeKind::OuterMark; });
}

}  // namespace db::dialect
