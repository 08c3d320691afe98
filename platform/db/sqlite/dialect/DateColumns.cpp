#include "DateColumns.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "../../Text.h"
#include "../ConnectionContext.h"

namespace db::sqlite::dialect {
namespace {

// A table named in a FROM clause: how columns may qualify it, and its columns (true: a date).
struct Source {
    // With an alias, only the alias qualifies columns; without one, both the bare table name and
    // the full dotted name do.
    std::vector<std::string> names;  // alias, or table and schema.table
    // Points into Marker::tables_; std::map does not move its nodes, so the pointer stays valid as
    // more tables are cached.
    const std::map<std::string, bool>* columns = nullptr;
};
using Scope = std::vector<Source>;

bool isPlainName(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '$' || c == '#';
    });
}

// Any of these words stops the reading of a FROM list or UPDATE target.
bool endsFrom(const Node& n) {
    for (const char* w : {"WHERE", "GROUP", "ORDER", "HAVING", "UNION", "MINUS", "INTERSECT", "EXCEPT",
                          "CONNECT", "START", "FOR", "SET", "ON", "USING"})
        if (n.isWord(w)) return true;
    return false;
}

bool joins(const Node& n) {
    for (const char* w : {"JOIN", "LEFT", "RIGHT", "INNER", "OUTER", "FULL", "CROSS", "NATURAL"})
        if (n.isWord(w)) return true;
    return false;
}

// Only a name added to or subtracted from needs its type: the others are left alone.
bool besideAddition(const Nodes& level, size_t begin, size_t end) {
    // For "a.HIRE_DATE + 1", the chain from a to HIRE_DATE ends at the '+' node, so it qualifies.
    auto additive = [](const Node& n) { return n.isSymbol("+") || n.isSymbol("-"); };
    return (begin > 0 && additive(level[begin - 1])) || (end < level.size() && additive(level[end]));
}

// A FROM clause this long is no query of the ERP's: its names are left unmarked.
constexpr size_t kMaxSources = 64;

class Marker {
  public:
    explicit Marker(sqlite3* db) : db_(db) {}

    void mark(Nodes& level, std::vector<Scope>& scopes) {
        Scope own = sourcesOf(level);
        bool block = !own.empty();
        if (block) scopes.push_back(std::move(own));
        // Groups are walked with the same scope stack, so a subquery sees the tables around it,
        // and pushes its own if it has a FROM.
        for (size_t i = 0; i < level.size(); ++i) {
            Node& n = level[i];
            if (n.isGroup()) {
                mark(n.kids, scopes);
                continue;
            }
            if (n.kind != NodeKind::Word && n.kind != NodeKind::QuotedName) continue;
            // A word right after a dot belongs to a chain already handled from its first part.
            if (i > 0 && level[i - 1].isSymbol(".")) continue;
            size_t end = chainEnd(level, i);
            bool call = end < level.size() && level[end].isGroup();
            // A name followed by a group is a function call, not a column; clause keywords are
            // skipped too. The flag is assigned either way, so an unresolved name is set false.
            if (!call && !isClauseKeyword(n) && besideAddition(level, i, end))
                n.dateColumn = isDateColumn(chainParts(level, i, end), scopes);
            // Jumps to the chain's last part; the loop's ++i then moves past it.
            i = end - 1;
        }
        if (block) scopes.pop_back();
    }

  private:
    // The tables of the level's FROM clause, or the target of an UPDATE.
    Scope sourcesOf(const Nodes& level) {
        Scope out;
        size_t i = 0;
        // An UPDATE's target begins right after the keyword; otherwise the list begins after the
        // first FROM at this level.
        if (!level.empty() && level.front().isWord("UPDATE")) {
            i = 1;
        } else {
            while (i < level.size() && !level[i].isWord("FROM")) ++i;
            if (i == level.size()) return out;
            ++i;
        }
        // Each item: a name or a subquery, an optional AS and alias; then up to ',' or a JOIN.
        while (i < level.size() && !endsFrom(level[i])) {
            // A parenthesized subquery takes one node and adds no source, though any alias after
            // it is still skipped. A node that starts no chain is stepped over.
            size_t end = level[i].isGroup() ? i + 1 : chainEnd(level, i);
            if (end == i) {
                ++i;
                continue;
            }
            std::vector<std::string> parts =
                level[i].isGroup() ? std::vector<std::string>{} : chainParts(level, i, end);
            size_t next = end;
            if (next < level.size() && level[next].isWord("AS")) ++next;
            std::string alias;
            if (next < level.size() && (level[next].kind == NodeKind::QuotedName ||
                                        (level[next].kind == NodeKind::Word && !endsFrom(level[next]) &&
                                         !joins(level[next]) && !isClauseKeyword(level[next])))) {
                alias = chainParts(level, next, next + 1).front();
                ++next;
            }
            // Past kMaxSources items the level gets no scope of its own, and its names resolve
            // only through enclosing scopes.
            if (out.size() == kMaxSources) return {};
            // Only table and schema.table names become sources; longer chains are read past but
            // not kept.
            if (!parts.empty() && parts.size() <= 2) {
                Source s;
                s.columns = &columnsOf(parts);
                if (!alias.empty())
                    s.names.push_back(alias);
                else
                    s.names = {parts.back(), joinParts(parts, parts.size())};
                out.push_back(std::move(s));
            }
            i = next;
            // Skips to the next comma or join word, then past a run of them such as LEFT OUTER
            // JOIN.
            while (i < level.size() && !level[i].isSymbol(",") && !joins(level[i]) && !endsFrom(level[i]))
                ++i;
            while (i < level.size() && (level[i].isSymbol(",") || joins(level[i]))) ++i;
        }
        return out;
    }

    const std::map<std::string, bool>& columnsOf(const std::vector<std::string>& parts) {
        std::string key = joinParts(parts, parts.size());
        auto it = tables_.find(key);
        if (it != tables_.end()) return it->second;
        std::map<std::string, bool>& columns = tables_[key];
        for (const auto& p : parts)
            if (!isPlainName(p)) return columns;
        std::string sql = parts.size() == 2 ? "PRAGMA \"" + parts[0] + "\".table_xinfo(\"" + parts[1] + "\")"
                                            : "PRAGMA table_xinfo(\"" + parts[0] + "\")";
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                auto name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
                auto type = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
                // Keys are upper-cased; any declared type containing DATE, e.g. DATETIME, counts
                // as a date.
                if (name)
                    columns[upperAscii(name)] = type && upperAscii(type).find("DATE") != std::string::npos;
            }
        }
        sqlite3_finalize(st);
        return columns;
    }

    // Within a scope, exactly one source holding the column decides. Two or more make the name
    // ambiguous and false without looking further out; none moves on to the next outer scope.
    static bool isDateColumn(const std::vector<std::string>& parts, const std::vector<Scope>& scopes) {
        const std::string& column = parts.back();
        const std::string qualifier = joinParts(parts, parts.size() - 1);
        for (auto scope = scopes.rbegin(); scope != scopes.rend(); ++scope) {
            const std::map<std::string, bool>* found = nullptr;
            int matches = 0;
            for (const Source& s : *scope) {
                if (!qualifier.empty() &&
                    std::find(s.names.begin(), s.names.end(), qualifier) == s.names.end())
                    continue;
                auto c = s.columns->find(column);
                if (c == s.columns->end()) continue;
                found = s.columns;
                ++matches;
            }
            if (matches == 1) return found->at(column);
            if (matches > 1) return false;
        }
        return false;
    }

    sqlite3* db_;
    std::map<std::string, std::map<std::string, bool>> tables_;
};

}  // namespace

void markDateColumns(Nodes& nodes, const ConnectionContext& context) {
    // Without a connection no type can be read, so the tree is left unchanged.
    if (!context.db) return;
    Marker marker(context.db);
    std::vector<Scope> scopes;
    marker.mark(nodes, scopes);
}

}  // namespace db::sqlite::dialect
