// Oracle reports a wrong value with its own error codes (ORA-01722 invalid number, ORA-01400
// cannot insert NULL, ORA-00001 unique constraint, ORA-02291/02292 integrity constraint, ...),
// naming the constraint, and the ERP's error package translates them by code and name. SQLite
// would keep a text in a NUMBER column without complaint and words its constraint errors
// differently, so every table of the ERP gets BEFORE triggers, generated here from the catalog,
// that refuse the row with Oracle's error first. Keys are named PK_<table>, foreign keys
// FK_<child>_<parent>, as the schema scripts declare them.

#include <sqlite3.h>

#include <map>
#include <string>
#include <vector>

#include "hostdb/HostDb.h"
#include "hostdb/build/Schema.h"
#include "platform/db/Text.h"
#include "platform/db/sqlite/Statement.h"

namespace hostdb {
namespace {

using db::sqlite::execSimple;
using db::sqlite::RawStatement;

// Type classes the checks tell apart; any declared type that columnOf does not match stays Other
// and gets only the NOT NULL check.
enum class ColumnKind { Number, Date, Text, Other };

// One column as table_info reports it; maxLength, precision and scale stay 0 when the declared
// type gives no size in parentheses.
struct Column {
    std::string name;
    ColumnKind kind = ColumnKind::Other;
    int maxLength = 0;  // VARCHAR2(n)
    bool notNull = false;
    int precision = 0;  // NUMBER(p[,s]); 0 when not given
    int scale = 0;
};

// A unique index of a table: the name its error message shows and its columns in index order.
struct Key {
    std::string name;
    std::vector<std::string> columns;
};

// childColumns[i] refers to parentColumns[i]; a composite key keeps the order in which
// foreign_key_list lists its columns.
struct ForeignKey {
    std::string name;
    std::string child, parent;
    std::vector<std::string> childColumns, parentColumns;
};

struct Table {
    std::string name;
    std::vector<Column> columns;
    std::vector<Key> uniqueKeys;
};

// NULL comes back as an empty string, so callers need no null check.
std::string text(sqlite3_stmt* st, int i) {
    auto p = sqlite3_column_text(st, i);
    return p ? reinterpret_cast<const char*>(p) : "";
}

// The declared type is matched by prefix after upper-casing it. For example, "number(10,2)" gives
// Number with precision 10 and scale 2, "VARCHAR2(60)" gives Text with maxLength 60, and a bare
// "NUMBER" keeps precision 0, so it gets neither a precision check nor rounding.
Column columnOf(const std::string& name, const std::string& declared, bool notNull) {
    Column c{name, ColumnKind::Other, 0, notNull};
    std::string t = db::upperAscii(declared);
    if (t.rfind("NUMBER", 0) == 0 || t == "INTEGER") {
        c.kind = ColumnKind::Number;
        auto open = t.find('(');
        if (open != std::string::npos) {
            // stoi reads the leading digits and stops at the comma or closing parenthesis.
            c.precision = std::stoi(t.substr(open + 1));
            auto comma = t.find(',', open);
            if (comma != std::string::npos) c.scale = std::stoi(t.substr(comma + 1));
        }
    } else if (t == "DATE")
        c.kind = ColumnKind::Date;
    else if (t.rfind("VARCHAR2", 0) == 0 || t.rfind("CHAR", 0) == 0) {
        c.kind = ColumnKind::Text;
        auto open = t.find('(');
        if (open != std::string::npos) c.maxLength = std::stoi(t.substr(open + 1));
    }
    return c;
}

// The ERP's tables; the record of changed requisitions (ChangeLog.cpp) is the engine's own, written
// only by its triggers, and an upgrade finds it already there.
std::vector<std::string> tablesOf(sqlite3* db, const std::string& schema) {
    std::vector<std::string> out;
    RawStatement st(db, "SELECT name FROM " + schema +
                            ".sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
                            "AND name <> 'SOLICITACAO_COMPRA_ALTERADA' ORDER BY name");
    while (st.step()) out.push_back(text(st.get(), 0));
    return out;
}

// table_info gives name (1), declared type (2), notnull (3) and key position (5); the unique keys
// come from index_list and index_info.
Table describe(sqlite3* db, const std::string& schema, const std::string& name) {
    Table t{name, {}, {}};
    {
        RawStatement st(db, "PRAGMA " + schema + ".table_info(" + name + ")");
        while (st.step()) {
            bool integerKey =
                db::upperAscii(text(st.get(), 2)) == "INTEGER" && sqlite3_column_int(st.get(), 5) == 1;
            // An INTEGER PRIMARY KEY left empty takes the next row id: never "NULL".
            t.columns.push_back(columnOf(text(st.get(), 1), text(st.get(), 2),
                                         sqlite3_column_int(st.get(), 3) != 0 && !integerKey));
        }
    }
    // Only unique indexes (field 2) are kept, with their origin (field 3): "pk" for the primary
    // key, "u" for a UNIQUE constraint, or "c" for a created index.
    std::vector<std::pair<std::string, std::string>> indexes;  // name, origin
    {
        RawStatement st(db, "PRAGMA " + schema + ".index_list(" + name + ")");
        while (st.step())
            if (sqlite3_column_int(st.get(), 2) != 0)
                indexes.emplace_back(text(st.get(), 1), text(st.get(), 3));
    }
    for (const auto& [index, origin] : indexes) {
        Key k;
        // A created unique index keeps its own name in the message; index_info field 2 gives its
        // column names.
        k.name = origin == "pk" ? "PK_" + name : origin == "u" ? "UK_" + name : index;
        RawStatement st(db, "PRAGMA " + schema + ".index_info(" + index + ")");
        while (st.step()) k.columns.push_back(text(st.get(), 2));
        t.uniqueKeys.push_back(k);
    }
    return t;
}

std::vector<ForeignKey> foreignKeysOf(sqlite3* db, const std::string& schema, const std::string& child) {
    std::map<int, ForeignKey> byId;
    RawStatement st(db, "PRAGMA " + schema + ".foreign_key_list(" + child + ")");
    while (st.step()) {
        // foreign_key_list returns one row per column, with field 0 as the key's id. The map
        // gathers a composite key's columns under that id and hands the keys back ordered by id.
        ForeignKey& fk = byId[sqlite3_column_int(st.get(), 0)];
        fk.child = child;
        fk.parent = text(st.get(), 2);
        fk.name = "FK_" + child + "_" + fk.parent;
        fk.childColumns.push_back(text(st.get(), 3));
        fk.parentColumns.push_back(text(st.get(), 4));
    }
    std::vector<ForeignKey> out;
    for (auto& [id, fk] : byId) out.push_back(fk);
    return out;
}

// Makes an SQL string literal by doubling quotes, so O'NEIL becomes 'O''NEIL'.
std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// One trigger statement that aborts with the message whenever the condition holds; RAISE(ABORT)
// undoes the current statement's changes and makes the message the error text.
std::string raise(const std::string& message, const std::string& condition) {
    return "  SELECT RAISE(ABORT, " + quoted(message) + ") WHERE " + condition + ";\n";
}

std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator;
        out += parts[i];
    }
    return out;
}

// Checks of the values of NEW: types, lengths and (on insert) missing values.
std::string valueChecks(const std::string& schema, const Table& t, bool insert) {
    std::string body;
    std::vector<std::string> numbers, dates;
    for (const auto& c : t.columns) {
        // Qualified name in Oracle's form, for example ("SCH"."TAB"."COL").
        std::string qualified = "(\"" + schema + "\".\"" + t.name + "\".\"" + c.name + "\")";
        if (c.notNull)
            body += raise(insert ? "ORA-01400: cannot insert NULL into " + qualified
                                 : "ORA-01407: cannot update " + qualified + " to NULL",
                          "NEW." + c.name + " IS NULL");
        // Text or blob in a Number column is gathered into a single ORA-01722 check after the
        // loop. In the precision check below, NUMBER(5,2) gives the bound 1e3: 999.994 rounds to
        // 999.99 and passes, while 999.996 rounds to 1000 and is refused.
        if (c.kind == ColumnKind::Number) numbers.push_back("typeof(NEW." + c.name + ") IN ('text', 'blob')");
        // Oracle rounds to the scale first (scaleRounding below), then refuses what has more
        // digits before the point than the precision leaves.
        if (c.kind == ColumnKind::Number && c.precision > 0)
            body +=
                raise("ORA-01438: value larger than specified precision allowed for this column " + qualified,
                      "typeof(NEW." + c.name + ") IN ('integer', 'real') AND abs(round(NEW." + c.name + ", " +
                          std::to_string(c.scale) + ")) >= 1e" + std::to_string(c.precision - c.scale));
        if (c.kind == ColumnKind::Date) dates.push_back("typeof(NEW." + c.name + ") IN ('text', 'blob')");
        // Only sized text columns are checked; length() counts characters for text values.
        if (c.kind == ColumnKind::Text && c.maxLength > 0)
            body += raise("ORA-12899: value too large for column \"" + schema + "\".\"" + t.name + "\".\"" +
                              c.name + "\" (maximum: " + std::to_string(c.maxLength) + ")",
                          "length(NEW." + c.name + ") > " + std::to_string(c.maxLength));
    }
    // One condition ORed over every Number column, so any one bad value raises it.
    if (!numbers.empty()) body += raise("ORA-01722: invalid number", joined(numbers, " OR "));
    if (!dates.empty())
        body += raise("ORA-01858: a non-numeric character was found where a numeric was expected",
                      joined(dates, " OR "));
    return body;
}

// Pairs left[i] with right[i]. For example, key columns A and B give "X.A = NEW.A AND X.B =
// NEW.B".
std::string equalities(const std::vector<std::string>& left, const std::string& leftPrefix,
                       const std::vector<std::string>& right, const std::string& rightPrefix) {
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < left.size(); ++i)
        parts.push_back(leftPrefix + left[i] + " = " + rightPrefix + right[i]);
    return joined(parts, " AND ");
}

// IS NOT treats NULL as a value, so a change from NULL to a value, or back, counts as changed.
std::string changed(const std::vector<std::string>& columns) {
    std::vector<std::string> parts;
    for (const auto& c : columns) parts.push_back("NEW." + c + " IS NOT OLD." + c);
    std::string out = "(";
    out += joined(parts, " OR ");
    out += ')';
    return out;
}

// A foreign key is checked only when every child column is set; a row with a NULL anywhere in the
// key passes.
std::string allPresent(const std::vector<std::string>& columns, const std::string& prefix) {
    std::vector<std::string> parts;
    for (const auto& c : columns) parts.push_back(prefix + c + " IS NOT NULL");
    return joined(parts, " AND ");
}

// Unique and parent-key checks on NEW. On update, each check runs only when its own columns
// changed, so updating other columns never re-checks a key.
std::string keyChecks(const std::string& schema, const Table& t, const std::vector<ForeignKey>& asChild,
                      bool insert) {
    std::string body;
    for (const auto& k : t.uniqueKeys) {
        // With = comparison, a NULL in a key column never matches, so such rows are never
        // duplicates. On update, the row is excluded by rowid so it does not match itself.
        std::string exists = "EXISTS (SELECT 1 FROM " + t.name + " X WHERE " +
                             equalities(k.columns, "X.", k.columns, "NEW.") +
                             (insert ? "" : " AND X.rowid <> NEW.rowid") + ")";
        body += raise("ORA-00001: unique constraint (" + schema + "." + k.name + ") violated",
                      insert ? exists : changed(k.columns) + " AND " + exists);
    }
    for (const auto& fk : asChild) {
        // The parent is looked up by the referenced columns paired with the child's values in NEW.
        std::string missing = allPresent(fk.childColumns, "NEW.") + " AND NOT EXISTS (SELECT 1 FROM " +
                              fk.parent + " P WHERE " +
                              equalities(fk.parentColumns, "P.", fk.childColumns, "NEW.") + ")";
        body += raise("ORA-02291: integrity constraint (" + schema + "." + fk.name +
                          ") violated - parent key not found",
                      insert ? missing : changed(fk.childColumns) + " AND " + missing);
    }
    return body;
}

// For the table as parent: refuses a delete, or an update that changes referenced columns, while
// any child row still refers to the OLD values.
std::string childChecks(const std::string& schema, const std::vector<ForeignKey>& asParent, bool update) {
    std::string body;
    for (const auto& fk : asParent) {
        std::string found = "EXISTS (SELECT 1 FROM " + fk.child + " C WHERE " +
                            equalities(fk.childColumns, "C.", fk.parentColumns, "OLD.") + ")";
        body += raise(
            "ORA-02292: integrity constraint (" + schema + "." + fk.name + ") violated - child record found",
            update ? changed(fk.parentColumns) + " AND " + found : found);
    }
    return body;
}

void createTrigger(sqlite3* db, const std::string& schema, const std::string& name, const std::string& event,
                   const std::string& table, const std::string& body) {
    // A table with nothing to check for this event gets no trigger.
    if (body.empty()) return;
    execSimple(db, "CREATE TRIGGER " + schema + "." + name + " BEFORE " + event + " ON " + table +
                       "\nBEGIN\n" + body + "END");
}

// NUMBER(p,s) keeps s decimals, rounded as Oracle rounds them: after the row is written, a value
// with more is written again rounded (which runs the update checks on it, CHECK included).
void createScaleRounding(sqlite3* db, const std::string& schema, const Table& t) {
    // sets rounds only reals and leaves integers as they are; differs finds a NEW real that its
    // rounding would change. For NUMBER(8,2), 1.239 is rewritten as 1.24.
    std::vector<std::string> sets, differs;
    for (const auto& c : t.columns) {
        if (c.kind != ColumnKind::Number || c.precision == 0) continue;
        const std::string rounded = "round(" + c.name + ", " + std::to_string(c.scale) + ")";
        sets.push_back(c.name + " = CASE WHEN typeof(" + c.name + ") = 'real' THEN " + rounded + " ELSE " +
                       c.name + " END");
        differs.push_back("(typeof(NEW." + c.name + ") = 'real' AND NEW." + c.name + " <> round(NEW." +
                          c.name + ", " + std::to_string(c.scale) + "))");
    }
    if (sets.empty()) return;
    // Two AFTER triggers, named with suffix _I or _U from the event's first letter. Once a row is
    // rounded, the WHEN clause is false, so the rewrite does not fire rounding again.
    for (const char* event : {"INSERT", "UPDATE"})
        execSimple(db, "CREATE TRIGGER " + schema + ".TRG_" + t.name + "_ORA_SCALE_" + event[0] + " AFTER " +
                           event + " ON " + t.name + " WHEN " + joined(differs, " OR ") +
                           "\nBEGIN\n  UPDATE " + t.name + " SET " + joined(sets, ", ") +
                           " WHERE rowid = NEW.rowid;\nEND");
}

// Every table and every foreign key is read before any trigger is made, because a table's update
// and delete checks need the keys declared by other tables, which may come later in name order.
void createForSchema(sqlite3* db, const std::string& schema) {
    std::vector<Table> tables;
    std::vector<ForeignKey> keys;
    for (const auto& name : tablesOf(db, schema)) {
        tables.push_back(describe(db, schema, name));
        for (auto& fk : foreignKeysOf(db, schema, name)) keys.push_back(fk);
    }
    for (const auto& t : tables) {
        std::vector<ForeignKey> asChild, asParent;
        for (const auto& fk : keys) {
            // Names are compared without case, since the parent name in foreign_key_list is
            // written as declared and may differ in case from sqlite_master.
            if (db::equalsNoCase(fk.child, t.name)) asChild.push_back(fk);
            if (db::equalsNoCase(fk.parent, t.name)) asParent.push_back(fk);
        }
        createTrigger(db, schema, "TRG_" + t.name + "_ORA_I", "INSERT", t.name,
                      valueChecks(schema, t, true) + keyChecks(schema, t, asChild, true));
        createTrigger(db, schema, "TRG_" + t.name + "_ORA_U", "UPDATE", t.name,
                      valueChecks(schema, t, false) + keyChecks(schema, t, asChild, false) +
                          childChecks(schema, asParent, true));
        createTrigger(db, schema, "TRG_" + t.name + "_ORA_D", "DELETE", t.name,
                      childChecks(schema, asParent, false));
        createScaleRounding(db, schema, t);
    }
}

}  // namespace

// Each schema of kSchemas gets its own triggers; the names are qualified by schema, so each
// trigger is created in the schema of its table.
void createIntegrityTriggers(sqlite3* db) {
    for (const char* schema : kSchemas) createForSchema(db, schema);
}

}  // namespace hostdb
