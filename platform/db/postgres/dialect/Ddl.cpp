/*
 * Translates parsed DDL (DROP, and CREATE TABLE, INDEX, SEQUENCE and VIEW) into server SQL by
 * rewriting node lists and emitting them. Each CREATE except a sequence must name its object as
 * schema.name. That schema qualifies bare table names inside the statement and, upper-cased,
 * becomes the scope that rewriteLevel receives together with the server catalogue. Column types
 * map to server types and sequence options to their server spellings. Anything else is refused
 * through unsupported().
 */
#include "Ddl.h"

#include <utility>

#include "../../Text.h"

namespace db::postgres::dialect {
namespace {

// Oracle column types as the server's (DATE keeps whole seconds, as Oracle's).
Nodes serverType(const Nodes& piece, size_t& i) {
    // On entry i is at the type word; on return it is past the type and its optional parenthesised
    // size, so the caller copies the rest of the column (DEFAULT, NOT NULL...) unchanged.
    const Node& type = piece[i];
    bool sized = i + 1 < piece.size() && piece[i + 1].isGroup();
    Nodes size = sized ? Nodes{piece[i + 1]} : Nodes{};
    // VARCHAR2(30 CHAR): the server counts characters anyway.
    if (sized && size[0].kids.size() == 2 &&
        (size[0].kids[1].isWord("CHAR") || size[0].kids[1].isWord("BYTE")))
        size[0].kids.pop_back();
    i += sized ? 2 : 1;
    auto with = [&](const char* name) {
        Nodes out{Node::word(name)};
        for (Node& n : size) out.push_back(std::move(n));
        return out;
    };
    std::string up = type.upper();
    // Sized types keep their group: NUMBER(10,2) becomes numeric(10,2), and VARCHAR2(30 CHAR)
    // becomes varchar(30).
    if (up == "NUMBER" || up == "DECIMAL" || up == "NUMERIC") return with("numeric");
    if (up == "VARCHAR2" || up == "VARCHAR" || up == "NVARCHAR2") return with("varchar");
    if (up == "CHAR" || up == "NCHAR") return with("char");
    // Any other type given a size, such as FLOAT(10), is refused rather than mapped.
    if (sized) unsupported("column type " + up + "(...)");
    if (up == "INTEGER" || up == "INT" || up == "SMALLINT")
        return {Node::word("numeric"), Node::group({Node{NodeKind::Number, "38", {}, 0}})};
    if (up == "DATE") return {Node::word("timestamp"), Node::group({Node{NodeKind::Number, "0", {}, 0}})};
    if (up == "BLOB" || up == "RAW" || up == "LONG RAW") return {Node::word("bytea")};
    if (up == "CLOB" || up == "NCLOB" || up == "LONG") return {Node::word("text")};
    if (up == "FLOAT") return {Node::word("double"), Node::word("precision")};
    unsupported("column type " + up);
}

bool isSingleName(const Nodes& level, size_t i) {
    // chainEnd == i + 1 means no dotted part follows, so the word has no schema yet. A following
    // group, as in a function call, also excludes it.
    return i < level.size() && level[i].kind == NodeKind::Word && !isClauseKeyword(level[i]) &&
           chainEnd(level, i) == i + 1 && !(i + 1 < level.size() && level[i + 1].isGroup());
}

// A table name without a schema, maybe followed by its columns in parentheses.
bool isTableName(const Nodes& level, size_t i) {
    return i < level.size() && level[i].kind == NodeKind::Word && !isClauseKeyword(level[i]) &&
           chainEnd(level, i) == i + 1;
}

void qualify(Node& name, const std::string& schema) { name.text = schema + "." + name.text; }

// The tables of FROM lists and JOINs written without a schema get the view's schema.
void qualifyTables(Nodes& level, const std::string& schema) {
    // inFrom spans a FROM list until a clause keyword. expectName holds only for the node right
    // after FROM, JOIN or a comma inside that list. "FROM a, b JOIN c ON ..." qualifies a, b and
    // c, while DUAL is left as it is.
    bool inFrom = false, expectName = false;
    for (size_t i = 0; i < level.size(); ++i) {
        Node& n = level[i];
        if (n.isGroup()) {
            // Parenthesised subqueries are qualified on their own, and a group where a name was
            // expected cancels the expectation.
            qualifyTables(n.kids, schema);
            expectName = false;
            continue;
        }
        if (n.isWord("FROM") || n.isWord("JOIN")) {
            inFrom = true;
            expectName = true;
            continue;
        }
        if (inFrom && n.isSymbol(",")) {
            expectName = true;
            continue;
        }
        for (const char* w :
             {"WHERE", "GROUP", "ORDER", "HAVING", "UNION", "INTERSECT", "MINUS", "EXCEPT", "ON"})
            if (n.isWord(w)) inFrom = false;
        if (expectName && isSingleName(level, i) && !n.isWord("DUAL")) qualify(n, schema);
        expectName = false;
    }
}

std::string schemaOf(const Nodes& nodes, size_t nameAt, const std::string& what) {
    // A qualified name spans three nodes (schema, '.' and name). Only that shape is accepted, and
    // the schema is returned in its own spelling.
    size_t end = chainEnd(nodes, nameAt);
    if (end == nameAt) unsupported(what + " without a name");
    if (end != nameAt + 3) unsupported(what + " whose name is not schema.name");
    return nodes[nameAt].text;
}

std::string createTable(Nodes nodes, const NameScope& scope, const std::string& schema) {
    // After CREATE TABLE the dotted name starts at index 2, and the column list must be the group
    // right after it.
    size_t end = chainEnd(nodes, 2);
    if (end >= nodes.size() || !nodes[end].isGroup()) unsupported("CREATE TABLE without its columns");
    Nodes columns;
    for (Nodes& piece : splitAtSymbol(std::move(nodes[end].kids), ",")) {
        if (piece.empty()) unsupported("an empty column of CREATE TABLE");
        // Commas dropped by splitAtSymbol are put back between the rewritten columns.
        if (!columns.empty()) columns.push_back(Node::symbol(","));
        const Node& first = piece.front();
        // Table constraints skip type mapping; only their REFERENCES targets get qualified.
        bool constraint = first.isWord("CONSTRAINT") || first.isWord("PRIMARY") || first.isWord("FOREIGN") ||
                          first.isWord("UNIQUE") || first.isWord("CHECK");
        Nodes out;
        size_t i = 0;
        if (!constraint) {
            if (piece.size() < 2) unsupported("a column of CREATE TABLE without a type");
            out.push_back(piece[0]);
            i = 1;
            // INTEGER PRIMARY KEY: the embedded database numbers new rows itself; on the server an
            // identity column does, safely for many sessions at once.
            if (piece.size() >= 4 && piece[1].isWord("INTEGER") && piece[2].isWord("PRIMARY") &&
                piece[3].isWord("KEY")) {
                // "id INTEGER PRIMARY KEY" becomes "id bigint GENERATED BY DEFAULT AS IDENTITY
                // PRIMARY KEY"; setting i to 2 keeps PRIMARY KEY for the copy below.
                for (const char* w : {"bigint", "GENERATED", "BY", "DEFAULT", "AS", "IDENTITY"})
                    out.push_back(Node::word(w));
                i = 2;
            } else {
                for (Node& n : serverType(piece, i)) out.push_back(std::move(n));
            }
        }
        // A REFERENCES target without a schema takes the table's schema.
        for (size_t j = i; j + 1 < piece.size(); ++j)
            if (piece[j].isWord("REFERENCES") && isTableName(piece, j + 1)) qualify(piece[j + 1], schema);
        for (; i < piece.size(); ++i) out.push_back(std::move(piece[i]));
        rewriteLevel(out, scope);
        for (Node& n : out) columns.push_back(std::move(n));
    }
    nodes[end].kids = std::move(columns);
    rejectOuterMarks(nodes);
    return emit(nodes);
}

std::string createIndex(Nodes nodes, const NameScope& scope) {
    // UNIQUE shifts the name one place, so in CREATE UNIQUE INDEX s.ix the name starts at index 3.
    size_t at = nodes[1].isWord("UNIQUE") ? 3 : 2;
    std::string schema = schemaOf(nodes, at, "CREATE INDEX");
    // An index lives in its table's schema: the server takes no schema on its name.
    nodes.erase(nodes.begin() + static_cast<long>(at), nodes.begin() + static_cast<long>(at) + 2);
    size_t on = at + 1;
    if (on >= nodes.size() || !nodes[on].isWord("ON")) unsupported("CREATE INDEX without ON table");
    if (isTableName(nodes, on + 1)) qualify(nodes[on + 1], schema);
    rewriteLevel(nodes, scope);
    return emit(nodes);
}

std::string createSequence(const Nodes& nodes) {
    // Everything up to the end of the name is copied as is; options follow and are checked one by
    // one.
    size_t end = chainEnd(nodes, 2);
    if (end == 2) unsupported("CREATE SEQUENCE without a name");
    Nodes out(nodes.begin(), nodes.begin() + static_cast<long>(end));
    auto number = [&](size_t& i, const std::string& what) {
        // A leading minus travels with its number, so MINVALUE -10 passes; an expression or a name
        // is refused.
        if (i < nodes.size() && nodes[i].isSymbol("-")) out.push_back(nodes[i++]);
        if (i >= nodes.size() || nodes[i].kind != NodeKind::Number)
            unsupported("CREATE SEQUENCE with a " + what + " that is not a number");
        out.push_back(nodes[i++]);
    };
    for (size_t i = end; i < nodes.size();) {
        const Node& n = nodes[i];
        bool next2 = i + 1 < nodes.size();
        if ((n.isWord("START") && next2 && nodes[i + 1].isWord("WITH")) ||
            (n.isWord("INCREMENT") && next2 && nodes[i + 1].isWord("BY"))) {
            out.push_back(nodes[i]);
            out.push_back(nodes[i + 1]);
            i += 2;
            number(i, n.isWord("START") ? "start" : "increment");
        } else if (n.isWord("MINVALUE") || n.isWord("MAXVALUE") || n.isWord("CACHE")) {
            out.push_back(nodes[i++]);
            number(i, n.upper());
        } else if (n.isWord("NOCYCLE") || n.isWord("NOMAXVALUE") || n.isWord("NOMINVALUE")) {
            // NOCYCLE becomes NO CYCLE and NOMAXVALUE becomes NO MAXVALUE: the word with its first
            // two letters cut.
            out.push_back(Node::word("NO"));
            out.push_back(Node::word(n.upper().substr(2)));
            ++i;
        } else if (n.isWord("NOCACHE") || n.isWord("ORDER") || n.isWord("NOORDER")) {
            ++i;  // the server neither caches by default nor orders across nodes
        } else if (n.isWord("CYCLE")) {
            out.push_back(nodes[i++]);
        } else {
            unsupported("CREATE SEQUENCE option " + n.text);
        }
    }
    return emit(out);
}

}  // namespace

std::string translateDdl(Nodes nodes, const ServerCatalogue& catalogue) {
    // Fewer than three nodes cannot hold a verb, an object kind and a name.
    if (nodes.size() < 3) unsupported(nodes.front().upper() + " without an object");
    if (nodes.front().isWord("DROP")) {
        const Node& object = nodes[1];
        if (!(object.isWord("TABLE") || object.isWord("VIEW") || object.isWord("INDEX") ||
              object.isWord("SEQUENCE")))
            unsupported("DROP " + object.upper());
        // A DROP gets no schema scope; its names are rewritten against the catalogue alone.
        NameScope scope{catalogue, {}};
        rewriteLevel(nodes, scope);
        return emit(nodes);
    }
    bool orReplace = nodes[1].isWord("OR") && nodes.size() > 3 && nodes[2].isWord("REPLACE");
    // kind indexes the object word: 3 after OR REPLACE, 2 after UNIQUE, otherwise 1. So sequences
    // and tables are translated only in their plain form, indexes without OR REPLACE, and views
    // without UNIQUE.
    size_t kind = orReplace ? 3 : nodes[1].isWord("UNIQUE") ? 2 : 1;
    const Node& object = nodes[kind];
    if (object.isWord("SEQUENCE") && kind == 1) return createSequence(nodes);
    if (object.isWord("TRIGGER"))
        unsupported("CREATE TRIGGER (the server's triggers are written in PL/pgSQL)");
    if (object.isWord("INDEX") && !orReplace) {
        std::string schema = schemaOf(nodes, kind + 1, "CREATE INDEX");
        return createIndex(std::move(nodes), NameScope{catalogue, upperAscii(schema)});
    }
    if (object.isWord("TABLE") && kind == 1) {
        std::string schema = schemaOf(nodes, 2, "CREATE TABLE");
        // The scope gets the upper-cased schema, while createTable also receives the original
        // spelling for the names it qualifies.
        return createTable(std::move(nodes), NameScope{catalogue, upperAscii(schema)}, schema);
    }
    if (object.isWord("VIEW") && !nodes[1].isWord("UNIQUE")) {
        std::string schema = schemaOf(nodes, kind + 1, "CREATE VIEW");
        qualifyTables(nodes, schema);
        NameScope scope{catalogue, upperAscii(schema)};
        rewriteLevel(nodes, scope);
        rejectOuterMarks(nodes);
        return emit(nodes);
    }
    unsupported(nodes.front().upper() + " " + object.upper());
}

}  // namespace db::postgres::dialect
