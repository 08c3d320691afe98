/*
 * Runs the text in sql_ against a named database, either as a row source for the Dataset base or
 * as a command through execSQL. Parameters are read from the text lazily and keep their values by
 * name across edits. openSource prepares the statement, builds field definitions and steps to the
 * first row. fetchRow then packs one row per call until the statement runs out; at that point the
 * Cursor is freed and the query stops being a pending reader of its connection. Row changes go
 * through updateObject when one is set.
 */
#include "Query.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <set>

#include "Database.h"
#include "Error.h"
#include "RowCodec.h"
#include "SqlLexer.h"
#include "Statement.h"
#include "Text.h"
#include "UpdateSQL.h"

namespace db {

struct Query::Cursor {
    std::string text;
    ParamLookup lookup;
    std::unique_ptr<Statement> run;
    std::vector<FieldKind> kinds;
    Connection* connection = nullptr;
    bool hasRow = false;
    size_t rowBytes = 0;  // the longest packed row so far
    bool leaveOutBlobs = false;
};

Query::Query(std::string databaseName)
    : databaseName_(std::move(databaseName)), sql_([this] { statementChanged(); }) {}

Query::~Query() {
    // close may throw; the exception is swallowed because one leaving a destructor would end the
    // program.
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
        paramsStale_ = false;
        return;
    }
    // Read again when next asked for: a statement built line by line is then read once, not
    // once for every line added.
    paramsStale_ = true;
}

void Query::readParams() {
    if (paramsStale_) readParamsFrom(tokenizeSql(sql_.text()));
}

void Query::readParamsFrom(const std::vector<Token>& tokens) {
    paramsStale_ = false;
    // Values carry over by name, with case ignored: going from parameters A and B to B alone keeps
    // B's value and sets A aside, and bringing A back restores its value.
    std::vector<Param> known = std::move(params_);
    known.insert(known.end(), std::make_move_iterator(setAside_.begin()),
                 std::make_move_iterator(setAside_.end()));
    params_.clear();
    setAside_.clear();
    for (const std::string& name : parameterNames(tokens)) {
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

int Query::paramCount() {
    readParams();
    return static_cast<int>(params_.size());
}

Param& Query::param(int index) {
    if (index < 0 || index >= paramCount()) throw Error(ErrorKind::Usage, "Parameter index out of range");
    return params_[index];
}

Param* Query::findParam(std::string_view name) {
    readParams();
    for (auto& p : params_)
        if (equalsNoCase(p.name(), name)) return &p;
    return nullptr;
}

Param& Query::paramByName(std::string_view name) {
    if (Param* p = findParam(name)) return *p;
    // A set-aside parameter can still be set by name, so its value is ready when its line returns.
    for (auto& p : setAside_)
        if (equalsNoCase(p.name(), name)) return p;
    throw Error(ErrorKind::Usage, "Parameter '" + std::string(name) + "' not found");
}

std::shared_ptr<RowBlockPool> Query::rowBlockPool() { return database().connection().rowBlocks(); }

void Query::openSource(std::vector<FieldDef>& defs) {
    Database& db = database();
    Connection& connection = db.connection();
    auto cursor = std::make_unique<Cursor>();
    cursor->text = sql_.text();
    // One reading of the text serves the parameters and the quoted names.
    const std::vector<Token> tokens = tokenizeSql(cursor->text);
    // Parameters are read from these tokens only when stale, which saves a second tokenizing.
    if (paramsStale_) readParamsFrom(tokens);
    // Parameter values are looked up by name each time the lookup is called; an unknown name gives
    // a null Variant.
    cursor->lookup = [this](const std::string& name) {
        Param* p = findParam(name);
        return p ? p->value() : Variant();
    };
    cursor->connection = &connection;
    cursor->run = connection.prepare(cursor->text, cursor->lookup);
    Statement& run = *cursor->run;
    if (!run.returnsRows())
        throw Error(ErrorKind::Usage, "The statement returns no rows; it cannot be opened\nStatement:\n" +
                                          run.shownStatement());
    // Names and declared kinds come from the statement as written, also when it is rewritten below.
    std::vector<ColumnDescription> columns = run.columns();
    // The blobsOnDemand setting at open time is kept for every later fetch of this cursor.
    cursor->leaveOutBlobs = blobsOnDemand;
    if (blobsOnDemand) run.leaveOutBlobs();
    // The first row is fetched before fields are built so that a column without a declared kind
    // takes the kind of its first value; with no rows, such a column becomes Text.
    cursor->hasRow = run.step();

    // Oracle reports unquoted names upper-case and quoted aliases as written.
    std::set<std::string> quoted;
    for (const Token& t : tokens)
        if (t.kind == TokenKind::QuotedName && t.text.size() >= 2)
            quoted.insert(std::string(t.text.substr(1, t.text.size() - 2)));
    std::set<std::string> used;
    for (size_t i = 0; i < columns.size(); ++i) {
        std::string name = columns[i].name;
        if (!quoted.count(name)) name = upperAscii(name);
        std::string unique = name;
        // Duplicate names, compared without case, get _1, _2 and so on: unquoted columns ID and id
        // become ID and ID_1.
        for (int k = 1; used.count(upperAscii(unique)); ++k) unique = name + "_" + std::to_string(k);
        used.insert(upperAscii(unique));
        FieldKind kind = columns[i].kind;
        if (!columns[i].kindKnown)
            kind = cursor->hasRow ? run.valueKind(static_cast<int>(i)) : FieldKind::Text;
        defs.push_back(FieldDef{unique, kind});
        cursor->kinds.push_back(kind);
    }
    cursor_ = std::move(cursor);
    openedOn_ = &db;
    db.registerDataset(this);
    // While rows remain, the query is a pending reader of its connection; with none, the statement
    // is freed at once.
    if (cursor_->hasRow)
        connection.addPendingReader(this);
    else
        releaseCursor();
}

bool Query::fetchRow(std::string& out) {
    // A closed or exhausted cursor frees whatever is left and reports no row.
    if (!cursor_ || !cursor_->hasRow) {
        releaseCursor();
        return false;
    }
    const size_t start = out.size();
    codec::RowWriter row(out, cursor_->kinds.size(), cursor_->rowBytes);
    cursor_->run->readRow(row, cursor_->kinds, cursor_->leaveOutBlobs);
    // Rows with long texts or blobs are no guide: each would cost the next rows a large fill.
    if (const size_t bytes = row.written() - start; bytes <= 4096)
        cursor_->rowBytes = std::max(cursor_->rowBytes, bytes);
    row.finish();
    try {
        // Stepping ahead keeps hasRow telling whether another row exists; on a failure the cursor
        // is released first, so the connection no longer lists this query as a pending reader.
        cursor_->hasRow = cursor_->run->step();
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
    // The remaining rows are fetched into the dataset before the statement is freed.
    if (active()) readAll();
    releaseCursor();
}

void Query::closeSource() {
    releaseCursor();
    if (openedOn_) openedOn_->unregisterDataset(this);
    openedOn_ = nullptr;
}

void Query::databaseGone() {
    // Unlike closeSource, this does not unregister from the database.
    releaseCursor();
    openedOn_ = nullptr;
}

void Query::execSQL() {
    Connection& connection = database().connection();
    // Rows still pending from open queries on this connection are read before the command runs.
    connection.finishPendingReads();
    std::string text = sql_.text();
    ParamLookup lookup = [this](const std::string& name) {
        Param* p = findParam(name);
        return p ? p->value() : Variant();
    };
    rowsAffected_ = connection.prepare(text, lookup)->runToEnd();
}

void Query::applyRow(UpdateKind kind, const RowValues& values) {
    // Without an update object, the dataset's own applyRow writes the change.
    if (!updateObject) {
        Dataset::applyRow(kind, values);
        return;
    }
    updateObject->apply(kind, database(), values);
}

void Query::atomically(const std::function<void()>& body) { database().connection().atomically(body); }

}  // namespace db
