#include "Query.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <set>

#include "Database.h"
#include "Error.h"
#include "RowCodec.h"
#include "SqlLexer.h"
#include "Text.h"
#include "UpdateSQL.h"
#include "sqlite/Executor.h"

namespace db {
namespace {

// Oracle's NUMBER(p) and NUMBER(p,0) are whole numbers; other numbers are decimals.
FieldKind kindFromDeclaredType(const std::string& declared, bool& known) {
    known = true;
    std::string t = upperAscii(declared);
    if (t.find("DATE") != std::string::npos || t.find("TIMESTAMP") != std::string::npos)
        return FieldKind::DateTime;
    if (t.find("BLOB") != std::string::npos || t.find("RAW") != std::string::npos) return FieldKind::Blob;
    if (t.find("CHAR") != std::string::npos || t.find("CLOB") != std::string::npos ||
        t.find("TEXT") != std::string::npos)
        return FieldKind::Text;
    if (t.find("INT") != std::string::npos) return FieldKind::Integer;
    if (t.rfind("NUMBER", 0) == 0 || t.rfind("NUMERIC", 0) == 0 || t.rfind("DECIMAL", 0) == 0) {
        auto open = t.find('(');
        if (open == std::string::npos) return FieldKind::Float;
        auto comma = t.find(',', open);
        if (comma == std::string::npos) return FieldKind::Integer;
        std::string scale = trimBlanks(t.substr(comma + 1, t.find(')', comma) - comma - 1));
        return scale == "0" ? FieldKind::Integer : FieldKind::Float;
    }
    if (t.find("REAL") != std::string::npos || t.find("FLOA") != std::string::npos ||
        t.find("DOUB") != std::string::npos)
        return FieldKind::Float;
    known = false;
    return FieldKind::Text;
}

std::string quotedName(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

// The last statement rewritten to select Null in place of each blob column: an outer select
// over it, which SQLite flattens, so that the blobs' pages are never read. Empty when the
// statement has no blob column or its column names are not unique (no safe rewrite then).
std::string withoutBlobs(sqlite3_stmt* st, const std::string& text,
                         const std::vector<std::string>& declared) {
    const int n = sqlite3_column_count(st);
    std::set<std::string> names;
    bool anyBlob = false;
    std::string columns;
    for (int i = 0; i < n; ++i) {
        const std::string name = sqlite3_column_name(st, i);
        if (!names.insert(upperAscii(name)).second) return {};
        bool known = false;
        const bool blob = !declared[i].empty() && kindFromDeclaredType(declared[i], known) == FieldKind::Blob;
        anyBlob = anyBlob || blob;
        if (i > 0) columns += ", ";
        columns += blob ? "NULL AS " + quotedName(name) : quotedName(name);
    }
    if (!anyBlob) return {};
    std::string inner = text;
    while (!inner.empty() && (inner.back() == ';' || std::isspace(static_cast<unsigned char>(inner.back()))))
        inner.pop_back();
    // On a line of its own: the statement may end with a line comment.
    return "SELECT " + columns + " FROM (" + inner + "\n)";
}

FieldKind kindFromValue(int sqliteType) {
    switch (sqliteType) {
        case SQLITE_INTEGER: return FieldKind::Integer;
        case SQLITE_FLOAT: return FieldKind::Float;
        case SQLITE_BLOB: return FieldKind::Blob;
        default: return FieldKind::Text;
    }
}

}  // namespace

struct Query::Cursor {
    std::string text;
    sqlite::ParamLookup lookup;
    std::unique_ptr<sqlite::Execution> run;
    std::vector<FieldKind> kinds;
    sqlite::Connection* connection = nullptr;
    bool hasRow = false;
    size_t rowBytes = 0;  // the longest packed row so far
    bool leaveOutBlobs = false;
};

Query::Query(std::string databaseName)
    : databaseName_(std::move(databaseName)), sql_([this] { statementChanged(); }) {}

Query::~Query() {
    try {
        close();
    } catch (...) {
    }
}

void Query::setDatabaseName(std::string name) {
    close();
    databaseName_ = std::move(name);
}

Database& Query::database() const { return Session::defaultSession().database(databaseName_); }

void Query::statementChanged() {
    close();
    if (sql_.count() == 0) {  // a new statement starts from nothing
        params_.clear();
        setAside_.clear();
        return;
    }
    std::vector<Param> known = std::move(params_);
    known.insert(known.end(), std::make_move_iterator(setAside_.begin()),
                 std::make_move_iterator(setAside_.end()));
    params_.clear();
    setAside_.clear();
    for (const std::string& name : parameterNames(sql_.text())) {
        auto it = std::find_if(known.begin(), known.end(),
                               [&](const Param& p) { return equalsNoCase(p.name(), name); });
        Param p(name);
        if (it != known.end()) {
            p.setValue(it->value());
            known.erase(it);
        }
        params_.push_back(std::move(p));
    }
    // A line emptied for one form of a statement takes its parameter along; the value waits
    // for the line to come back.
    setAside_ = std::move(known);
}

Param& Query::param(int index) {
    if (index < 0 || index >= paramCount()) throw Error(ErrorKind::Usage, "Parameter index out of range");
    return params_[index];
}

Param* Query::findParam(std::string_view name) {
    for (auto& p : params_)
        if (equalsNoCase(p.name(), name)) return &p;
    return nullptr;
}

Param& Query::paramByName(std::string_view name) {
    if (Param* p = findParam(name)) return *p;
    for (auto& p : setAside_)
        if (equalsNoCase(p.name(), name)) return p;
    throw Error(ErrorKind::Usage, "Parameter '" + std::string(name) + "' not found");
}

void Query::openSource(std::vector<FieldDef>& defs) {
    Database& db = database();
    sqlite::Connection& connection = db.connection();
    auto cursor = std::make_unique<Cursor>();
    cursor->text = sql_.text();
    cursor->lookup = [this](const std::string& name) {
        Param* p = findParam(name);
        return p ? p->value() : Variant();
    };
    cursor->connection = &connection;
    cursor->run = std::make_unique<sqlite::Execution>(connection, cursor->text, cursor->lookup);
    if (!cursor->run->returnsRows())
        throw Error(ErrorKind::Usage, "The statement returns no rows; it cannot be opened\nStatement:\n" +
                                          cursor->run->shownStatement());
    // The declared types come from the statement as written, also when it is rewritten below.
    std::vector<std::string> declared;
    for (int i = 0; i < sqlite3_column_count(cursor->run->last().get()); ++i) {
        const char* d = sqlite3_column_decltype(cursor->run->last().get(), i);
        declared.push_back(d ? d : "");
    }
    cursor->leaveOutBlobs = blobsOnDemand;
    if (blobsOnDemand) {
        const std::string rewritten =
            withoutBlobs(cursor->run->last().get(), cursor->run->lastText(), declared);
        try {
            if (!rewritten.empty()) cursor->run->replaceLast(rewritten);
        } catch (const Error&) {
            // A name SQLite gives the outer select otherwise: the blobs are read and left out.
        }
    }
    sqlite3_stmt* st = cursor->run->last().get();
    cursor->hasRow = cursor->run->last().step();

    // Oracle reports unquoted names upper-case and quoted aliases as written.
    std::set<std::string> quoted;
    for (const Token& t : tokenizeSql(cursor->text))
        if (t.kind == TokenKind::QuotedName && t.text.size() >= 2)
            quoted.insert(std::string(t.text.substr(1, t.text.size() - 2)));
    int n = sqlite3_column_count(st);
    std::set<std::string> used;
    for (int i = 0; i < n; ++i) {
        std::string name = sqlite3_column_name(st, i);
        if (!quoted.count(name)) name = upperAscii(name);
        std::string unique = name;
        for (int k = 1; used.count(upperAscii(unique)); ++k) unique = name + "_" + std::to_string(k);
        used.insert(upperAscii(unique));
        bool known = false;
        FieldKind kind = !declared[i].empty() ? kindFromDeclaredType(declared[i], known) : FieldKind::Text;
        if (!known) {
            // A date function's result carries the date subtype (see the dialect's functions).
            if (cursor->hasRow && sqlite3_value_subtype(sqlite3_column_value(st, i)) == 'D')
                kind = FieldKind::DateTime;
            else
                kind = cursor->hasRow ? kindFromValue(sqlite3_column_type(st, i)) : FieldKind::Text;
        }
        defs.push_back(FieldDef{unique, kind});
        cursor->kinds.push_back(kind);
    }
    cursor_ = std::move(cursor);
    openedOn_ = &db;
    db.registerDataset(this);
    if (cursor_->hasRow)
        connection.addPendingReader(this);
    else
        releaseCursor();
}

bool Query::fetchRow(std::string& out) {
    if (!cursor_ || !cursor_->hasRow) {
        releaseCursor();
        return false;
    }
    sqlite3_stmt* st = cursor_->run->last().get();
    const std::vector<FieldKind>& kinds = cursor_->kinds;
    const bool leaveOutBlobs = cursor_->leaveOutBlobs;
    const int n = static_cast<int>(kinds.size());
    const size_t start = out.size();
    codec::RowWriter row(out, kinds.size(), cursor_->rowBytes);
    for (int i = 0; i < n; ++i) {
        // One look-up of the cell, then its type and content from it: the connection is opened
        // without a mutex, so the column's value may be read directly.
        sqlite3_value* cell = sqlite3_column_value(st, i);
        if (leaveOutBlobs && kinds[i] == FieldKind::Blob) {
            row.null();
            continue;
        }
        switch (sqlite3_value_type(cell)) {
            case SQLITE_NULL: row.null(); break;
            case SQLITE_INTEGER:
                if (kinds[i] == FieldKind::DateTime)
                    row.dateTime(static_cast<double>(sqlite3_value_int64(cell)));
                else
                    row.integer(sqlite3_value_int64(cell));
                break;
            case SQLITE_FLOAT:
                if (kinds[i] == FieldKind::DateTime)
                    row.dateTime(sqlite3_value_double(cell));
                else
                    row.real(sqlite3_value_double(cell));
                break;
            case SQLITE_TEXT: {
                auto p = reinterpret_cast<const char*>(sqlite3_value_text(cell));
                row.text(p, static_cast<size_t>(sqlite3_value_bytes(cell)));
                break;
            }
            default: {
                // An empty binary value stays a value: SQLite hands it over without a pointer.
                const void* p = sqlite3_value_blob(cell);
                size_t size = static_cast<size_t>(sqlite3_value_bytes(cell));
                row.bytes(p ? p : "", size);
            }
        }
    }
    // Rows with long texts or blobs are no guide: each would cost the next rows a large fill.
    if (const size_t bytes = row.written() - start; bytes <= 4096)
        cursor_->rowBytes = std::max(cursor_->rowBytes, bytes);
    row.finish();
    try {
        cursor_->hasRow = cursor_->run->last().step();
    } catch (...) {
        releaseCursor();
        throw;
    }
    return true;
}

void Query::releaseCursor() {
    if (!cursor_) return;
    if (cursor_->connection) cursor_->connection->removePendingReader(this);
    cursor_.reset();
}

void Query::finishReading() {
    if (active()) readAll();
    releaseCursor();
}

void Query::closeSource() {
    releaseCursor();
    if (openedOn_) openedOn_->unregisterDataset(this);
    openedOn_ = nullptr;
}

void Query::databaseGone() {
    releaseCursor();
    openedOn_ = nullptr;
}

void Query::execSQL() {
    sqlite::Connection& connection = database().connection();
    connection.finishPendingReads();
    std::string text = sql_.text();
    sqlite::ParamLookup lookup = [this](const std::string& name) {
        Param* p = findParam(name);
        return p ? p->value() : Variant();
    };
    sqlite::Execution run(connection, text, lookup);
    rowsAffected_ = run.runToEnd();
}

void Query::applyRow(UpdateKind kind, const RowValues& values) {
    if (!updateObject) {
        Dataset::applyRow(kind, values);
        return;
    }
    updateObject->apply(kind, database(), values);
}

void Query::atomically(const std::function<void()>& body) {
    sqlite::Connection& connection = database().connection();
    connection.finishPendingReads();
    sqlite::execSimple(connection.raw(), "SAVEPOINT norva_apply");
    try {
        body();
    } catch (...) {
        try {
            sqlite::execSimple(connection.raw(), "ROLLBACK TO norva_apply");
            sqlite::execSimple(connection.raw(), "RELEASE norva_apply");
        } catch (...) {
        }
        throw;
    }
    sqlite::execSimple(connection.raw(), "RELEASE norva_apply");
}

}  // namespace db
