/*
 * Turns Oracle's (+) outer joins into LEFT JOIN … ON. rewriteOuterJoins splits a level at set
 * operators into query blocks. rewriteBlock cuts each block into the part up to WHERE, the WHERE
 * condition and the tail after it. It turns every comma-separated FROM entry into a FromItem via
 * describeItem and splits WHERE into conjuncts. For each conjunct holding (+), collectRefs finds
 * the one outer item and the items it depends on. buildFrom orders the items so that each outer
 * one follows its parents, expandStar keeps SELECT * in Oracle's column order when that order
 * changed, and the block is rebuilt with the remaining conjuncts in WHERE.
 */
#include "OuterJoin.h"

#include <algorithm>
#include <iterator>
#include <set>

#include "../Text.h"

namespace db::dialect {
namespace {

// A subquery's marks belong to its own query block, so hasMark, collectRefs and removeMarks do not
// look inside one.
bool isSubquery(const Node& n) {
    return n.isGroup() && !n.kids.empty() &&
           (n.kids.front().isWord("SELECT") || n.kids.front().isWord("WITH"));
}

// A (+) on this level or inside parentheses that are not a subquery.
bool hasMark(const Nodes& nodes) {
    for (const Node& n : nodes) {
        if (n.kind == NodeKind::OuterMark) return true;
        if (n.isGroup() && !isSubquery(n) && hasMark(n.kids)) return true;
    }
    return false;
}

bool isSetOperator(const Node& n) {
    return n.isWord("UNION") || n.isWord("INTERSECT") || n.isWord("MINUS") || n.isWord("EXCEPT");
}

// Words that close a WHERE clause: START covers START WITH, and FOR covers FOR UPDATE.
bool endsWhere(const Node& n) {
    return n.isWord("GROUP") || n.isWord("HAVING") || n.isWord("ORDER") || n.isWord("CONNECT") ||
           n.isWord("START") || n.isWord("FOR") || n.isWord("WINDOW");
}

// One FROM entry. `nodes` holds it as written. `parents` holds the indices of the items its ON
// conditions name, which must be placed before it. `on` holds its LEFT JOIN conditions.
struct FromItem {
    Nodes nodes;
    std::vector<std::string> names;  // how columns may name it: alias, or table and schema.table
    std::string starName;            // what to put before ".*"
    bool outer = false;
    std::set<size_t> parents;
    std::vector<Nodes> on;
};

// Accepts a name, a dotted name, either with one alias, or a parenthesised group with or without
// an alias. A group without an alias gets no names and an empty starName.
FromItem describeItem(Nodes nodes) {
    FromItem item;
    if (nodes.empty()) unsupported("an empty table reference in FROM");
    if (containsWord(nodes, "JOIN")) unsupported("(+) together with JOIN ... ON in one FROM clause");
    size_t end = nodes.front().isGroup() ? 1 : chainEnd(nodes, 0);
    if (end == 0) unsupported("a table reference in FROM that is not a name or a subquery");
    if (end < nodes.size()) {
        const Node& alias = nodes[end];
        if (end + 1 != nodes.size() || (alias.kind != NodeKind::Word && alias.kind != NodeKind::QuotedName))
            unsupported("a table reference in FROM that is not 'name alias'");
        // A quoted alias is matched exactly, without its quotes; an unquoted one is matched
        // upper-cased, so "o" matches o while o matches O.
        std::string a =
            alias.kind == NodeKind::QuotedName ? alias.text.substr(1, alias.text.size() - 2) : alias.upper();
        item.names.push_back(a);
        // starName keeps the alias as written, quotes included, so a quoted alias stays quoted
        // before ".*".
        item.starName = alias.text;
    } else if (!nodes.front().isGroup()) {
        // Both the last part and the whole chain are recorded, so a column may be qualified by the
        // bare table name or by the full dotted name.
        auto parts = chainParts(nodes, 0, end);
        item.names.push_back(parts.back());
        item.names.push_back(joinParts(parts, parts.size()));
        item.starName = nodes[end - 1].text;
    }
    item.nodes = std::move(nodes);
    return item;
}

// The first item carrying the qualifier wins, and -1 means no item carries it.
int findItem(const std::vector<FromItem>& items, const std::string& qualifier) {
    for (size_t i = 0; i < items.size(); ++i)
        for (const auto& name : items[i].names)
            if (name == qualifier) return static_cast<int>(i);
    return -1;
}

// Splits at top-level AND, keeping the AND of BETWEEN x AND y.
std::vector<Nodes> splitAnd(const Nodes& nodes) {
    // Only the first AND after a BETWEEN is kept inside the condition: a BETWEEN 1 AND 2 AND b = c
    // gives [a BETWEEN 1 AND 2] and [b = c]. Groups are single nodes, so ANDs inside parentheses
    // are never split here.
    std::vector<Nodes> out(1);
    bool between = false;
    for (const Node& n : nodes) {
        if (n.isWord("BETWEEN")) between = true;
        if (n.isWord("AND")) {
            if (between) {
                between = false;
            } else {
                out.emplace_back();
                continue;
            }
        }
        out.back().push_back(n);
    }
    return out;
}

// The conjuncts of a WHERE clause, with (+) conditions inside AND-only parentheses taken out.
void collectConjuncts(const Nodes& where, std::vector<Nodes>& out) {
    // An OR on this level keeps the whole clause as one conjunct, and a mark anywhere in it
    // outside subqueries is refused.
    bool hasOr = containsWord(where, "OR");
    if (hasOr) {
        if (hasMark(where)) unsupported("outer join operator (+) in an operand of OR (ORA-01719)");
        out.push_back(where);
        return;
    }
    for (Nodes& c : splitAnd(where)) {
        if (c.empty()) unsupported("an empty condition next to AND");
        // A parenthesised conjunct holding a mark is taken apart recursively: (a.x = b.x(+) AND
        // b.y(+) = 1) gives two conjuncts.
        if (c.size() == 1 && c.front().isGroup() && !isSubquery(c.front()) && hasMark(c.front().kids)) {
            collectConjuncts(c.front().kids, out);
            continue;
        }
        if (hasMark(c) && containsWord(c, "IN")) unsupported("outer join operator (+) with IN (ORA-01719)");
        out.push_back(std::move(c));
    }
}

// `marked` holds the items whose columns carry (+); `other` holds the items named without one.
struct Refs {
    std::set<int> marked;
    std::set<int> other;
};

// The qualifier is every part of a chain but the last: for o.id(+), that is O. Qualifiers matching
// no item, such as those of an enclosing query, are ignored unless marked. A dotted name followed
// by a group is a call, not a column.
void collectRefs(Nodes& nodes, const std::vector<FromItem>& items, Refs& refs) {
    for (size_t i = 0; i < nodes.size(); ++i) {
        Node& n = nodes[i];
        if (n.isGroup()) {
            if (!isSubquery(n)) collectRefs(n.kids, items, refs);
            continue;
        }
        if (n.kind != NodeKind::Word && n.kind != NodeKind::QuotedName) continue;
        size_t end = chainEnd(nodes, i);
        auto parts = chainParts(nodes, i, end);
        bool call = end < nodes.size() && nodes[end].isGroup();
        bool marked = end < nodes.size() && nodes[end].kind == NodeKind::OuterMark;
        if (marked) {
            if (parts.size() < 2)
                unsupported("outer join operator (+) on a column not qualified by its table: " +
                            parts.back());
            int item = findItem(items, joinParts(parts, parts.size() - 1));
            if (item < 0)
                unsupported("outer join operator (+) on a table not in FROM: " +
                            joinParts(parts, parts.size() - 1));
            refs.marked.insert(item);
        } else if (!call && parts.size() >= 2) {
            int item = findItem(items, joinParts(parts, parts.size() - 1));
            if (item >= 0) refs.other.insert(item);
        }
        // Resumes after the chain. A mark that follows is then skipped, because only Word and
        // QuotedName nodes are read.
        i = end - 1;
    }
}

void removeMarks(Nodes& nodes) {
    nodes.erase(std::remove_if(nodes.begin(), nodes.end(),
                               [](const Node& n) { return n.kind == NodeKind::OuterMark; }),
                nodes.end());
    for (Node& n : nodes)
        if (n.isGroup() && !isSubquery(n)) removeMarks(n.kids);
}

void appendAnd(Nodes& out, const std::vector<Nodes>& conditions) {
    for (size_t i = 0; i < conditions.size(); ++i) {
        if (i) out.push_back(Node::word("AND"));
        out.insert(out.end(), conditions[i].begin(), conditions[i].end());
    }
}

// Lays the items out so that every outer table follows the tables its conditions name.
Nodes buildFrom(std::vector<FromItem>& items, bool& reordered) {
    Nodes out;
    std::vector<bool> placed(items.size(), false);
    std::vector<size_t> order;
    auto ready = [&](size_t i) {
        return std::all_of(items[i].parents.begin(), items[i].parents.end(),
                           [&](size_t p) { return placed[p]; });
    };
    auto place = [&](size_t i) {
        FromItem& item = items[i];
        if (item.outer) {
            out.push_back(Node::word("LEFT"));
            out.push_back(Node::word("JOIN"));
        } else if (!out.empty()) {
            out.push_back(Node::symbol(","));
        }
        out.insert(out.end(), item.nodes.begin(), item.nodes.end());
        if (item.outer) {
            out.push_back(Node::word("ON"));
            appendAnd(out, item.on);
        }
        placed[i] = true;
        order.push_back(i);
    };
    bool progress = true;
    while (progress) {
        progress = false;
        for (size_t i = 0; i < items.size(); ++i) {
            if (placed[i]) continue;
            if (items[i].outer && !ready(i)) continue;
            if (!items[i].outer &&
                std::any_of(items.begin(), items.begin() + static_cast<long>(i), [&](const FromItem& o) {
                    return !placed[static_cast<size_t>(&o - items.data())] && !o.outer;
                }))
                continue;
            place(i);
            progress = true;
            break;
        }
    }
    // A cycle of parents stops all progress before every item is placed.
    if (order.size() != items.size()) unsupported("two tables outer-joined to each other (ORA-01416)");
    reordered = !std::is_sorted(order.begin(), order.end());
    return out;
}

// SELECT * keeps Oracle's column order when the tables had to be laid out in another order.
void expandStar(Nodes& selectList, const std::vector<FromItem>& items) {
    for (size_t i = 0; i < selectList.size(); ++i) {
        if (!selectList[i].isSymbol("*")) continue;
        bool alone = (i == 0 || selectList[i - 1].isSymbol(",") || selectList[i - 1].isWord("DISTINCT") ||
                      selectList[i - 1].isWord("ALL")) &&
                     (i + 1 == selectList.size() || selectList[i + 1].isSymbol(","));
        if (!alone) continue;
        Nodes stars;
        for (const FromItem& item : items) {
            if (item.starName.empty()) unsupported("SELECT * over an outer-joined subquery without alias");
            if (!stars.empty()) stars.push_back(Node::symbol(","));
            stars.push_back(Node::word(item.starName));
            stars.push_back(Node::symbol("."));
            stars.push_back(Node::symbol("*"));
        }
        selectList.erase(selectList.begin() + static_cast<long>(i));
        selectList.insert(selectList.begin() + static_cast<long>(i), stars.begin(), stars.end());
        return;
    }
}

void rewriteBlock(Nodes& block) {
    if (!hasMark(block)) return;
    // Each index stays at block.size() until found. Each keyword is looked for only after the one
    // before it, and nested groups are single nodes, so a subquery's keywords are never seen here.
    size_t select = block.size(), from = block.size(), where = block.size(), whereEnd = block.size();
    for (size_t i = 0; i < block.size(); ++i) {
        const Node& n = block[i];
        if (select == block.size() && n.isWord("SELECT"))
            select = i;
        else if (select < block.size() && from == block.size() && n.isWord("FROM"))
            from = i;
        else if (from < block.size() && where == block.size() && n.isWord("WHERE"))
            where = i;
        else if (where < block.size() && whereEnd == block.size() && endsWhere(n))
            whereEnd = i;
    }
    if (where == block.size()) unsupported("outer join operator (+) outside a WHERE clause");
    // The pieces are moved out of `block`, which is then replaced as a whole at the end.
    auto at = [&](size_t i) { return std::make_move_iterator(block.begin() + static_cast<long>(i)); };
    Nodes head(at(0), at(where));
    Nodes whereNodes(at(where + 1), at(whereEnd));
    Nodes tail(at(whereEnd), std::make_move_iterator(block.end()));
    if (hasMark(head) || hasMark(tail)) unsupported("outer join operator (+) outside a WHERE clause");
    if (from == block.size() || from > where) unsupported("outer join operator (+) without a FROM clause");

    std::vector<FromItem> items;
    // FROM items are the top-level comma pieces between FROM and WHERE.
    for (Nodes& piece :
         splitAtSymbol(Nodes(std::make_move_iterator(head.begin() + static_cast<long>(from) + 1),
                             std::make_move_iterator(head.end())),
                       ","))
        items.push_back(describeItem(std::move(piece)));

    std::vector<Nodes> conjuncts, kept;
    std::vector<std::pair<size_t, Nodes>> alone;  // (+) conditions naming only their outer table
    collectConjuncts(whereNodes, conjuncts);
    // In a.id = b.id(+), B is marked and A is other: B becomes outer, with parent A and ON a.id =
    // b.id. More than one marked item is refused.
    for (Nodes& c : conjuncts) {
        if (!hasMark(c)) {
            kept.push_back(std::move(c));
            continue;
        }
        Refs refs;
        collectRefs(c, items, refs);
        if (refs.marked.size() != 1)
            unsupported("a condition that outer-joins two tables at once (ORA-01468)");
        int outer = *refs.marked.begin();
        refs.other.erase(outer);
        removeMarks(c);
        // A condition naming only its own outer table, such as b.x(+) = 1, has no parent to join
        // on and waits for the loop below.
        if (refs.other.empty()) {
            alone.emplace_back(static_cast<size_t>(outer), std::move(c));
            continue;
        }
        FromItem& item = items[static_cast<size_t>(outer)];
        item.outer = true;
        item.parents.insert(refs.other.begin(), refs.other.end());
        item.on.push_back(std::move(c));
    }

    // "OC.ATIVO(+) = 1" joins with its table's other (+) conditions; with none, Oracle filters with it.
    for (auto& [item, c] : alone) {
        if (items[item].outer)
            items[item].on.push_back(std::move(c));
        else
            kept.push_back(std::move(c));
    }
    bool reordered = false;
    Nodes fromNodes = buildFrom(items, reordered);
    // The part up to and including FROM; the select list lies between the indices `select` and
    // `from` in it.
    Nodes out(std::make_move_iterator(head.begin()),
              std::make_move_iterator(head.begin() + static_cast<long>(from) + 1));
    if (reordered) {
        Nodes selectList(out.begin() + static_cast<long>(select) + 1, out.begin() + static_cast<long>(from));
        expandStar(selectList, items);
        out.erase(out.begin() + static_cast<long>(select) + 1, out.begin() + static_cast<long>(from));
        out.insert(out.begin() + static_cast<long>(select) + 1, selectList.begin(), selectList.end());
    }
    out.insert(out.end(), fromNodes.begin(), fromNodes.end());
    // WHERE is written again only when a condition without (+) remains.
    if (!kept.empty()) {
        out.push_back(Node::word("WHERE"));
        appendAnd(out, kept);
    }
    out.insert(out.end(), tail.begin(), tail.end());
    block = std::move(out);
}

}  // namespace

// Each block between set operators is rewritten on its own, and ALL stays with its UNION. A block
// without a mark comes back unchanged from rewriteBlock.
void rewriteOuterJoins(Nodes& level) {
    // The cheap test first: the search for a mark looks into every parenthesis of the block, so it
    // runs once per query block rather than once per nesting level.
    if (!containsWord(level, "SELECT")) return;  // an expression in parentheses: its query block decides
    if (!hasMark(level)) return;
    Nodes out;
    Nodes block;
    auto flush = [&] {
        rewriteBlock(block);
        out.insert(out.end(), block.begin(), block.end());
        block.clear();
    };
    for (size_t i = 0; i < level.size(); ++i) {
        if (isSetOperator(level[i])) {
            flush();
            out.push_back(std::move(level[i]));
            if (i + 1 < level.size() && level[i + 1].isWord("ALL")) out.push_back(std::move(level[++i]));
            continue;
        }
        block.push_back(std::move(level[i]));
    }
    flush();
    level = std::move(out);
}

}  // namespace db::dialect
