#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace db::dialect {

// A statement as the translator works on it: comments and blanks dropped, every parenthesised
// part a group of its own, so that each rewrite sees one nesting level at a time.
enum class NodeKind { Word, QuotedName, String, Number, Parameter, Symbol, OuterMark, Group };

struct Node {
    NodeKind kind = NodeKind::Symbol;
    std::string text;         // Parameter: the name without the colon; Group: empty
    std::vector<Node> kids;   // Group: what stands between the parentheses
    size_t offset = 0;        // position in the Oracle text
    bool dateColumn = false;  // Word or QuotedName starting a name of a column declared DATE

    bool isWord(std::string_view keyword) const;  // unquoted word, case ignored
    bool isSymbol(std::string_view symbol) const { return kind == NodeKind::Symbol && text == symbol; }
    bool isGroup() const { return kind == NodeKind::Group; }
    std::string upper() const;  // the word upper-cased (ASCII)

    static Node word(std::string text);
    static Node symbol(std::string text);
    static Node string(std::string_view content);  // quotes added, inner quotes doubled
    static Node group(std::vector<Node> kids);
};
using Nodes = std::vector<Node>;

// SQLite's parser holds at most 100 open constructs, so no statement nested deeper can run;
// refusing it while parsing also keeps the translator's recursion shallow.
inline constexpr size_t kMaxNesting = 100;

// Splits the text. Unbalanced parentheses, a nesting deeper than kMaxNesting, a NUL character
// and Oracle's prefixed literals (q'[...]', N'...') raise an Unsupported error naming the place.
Nodes parseNodes(std::string_view sql);
// "line L, column C" of an offset in the text (columns count bytes from 1).
std::string positionOf(std::string_view sql, size_t offset);
std::string emit(const Nodes& nodes);

// Raises the Unsupported error naming an Oracle construct the database cannot run.
[[noreturn]] void unsupported(const std::string& construct);

// Words that end or join expressions rather than being values themselves.
bool isClauseKeyword(const Node& node);

// A dotted name starting at `i` (Word or QuotedName, then ". part" repeatedly): the index after it.
size_t chainEnd(const Nodes& nodes, size_t i);
// The parts of the dotted name in [begin, end), unquoted words upper-cased, quoted ones as written.
std::vector<std::string> chainParts(const Nodes& nodes, size_t begin, size_t end);
std::string joinParts(const std::vector<std::string>& parts, size_t count);

// Top-level pieces of a node list split at a separator word or symbol.
std::vector<Nodes> splitAtSymbol(const Nodes& nodes, std::string_view symbol);
std::vector<Nodes> splitAtSymbol(Nodes&& nodes, std::string_view symbol);
// True when some node of this level (not inside groups) is the given word.
bool containsWord(const Nodes& nodes, std::string_view keyword);
bool containsOuterMark(const Nodes& nodes);  // this level only

}  // namespace db::dialect
