#include "Executor.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include "../Error.h"
#include "../Text.h"

namespace db::sqlite {
namespace {

void bindValue(sqlite3_stmt* st, int i, const Variant& v) {
    switch (v.type()) {
        case VariantType::Null: sqlite3_bind_null(st, i); break;
        case VariantType::Integer: sqlite3_bind_int64(st, i, v.asInteger()); break;
        case VariantType::Float: sqlite3_bind_double(st, i, v.asFloat()); break;
        case VariantType::DateTime: sqlite3_bind_double(st, i, v.asDateTime().days()); break;
        case VariantType::Boolean: sqlite3_bind_int(st, i, v.asBoolean() ? 1 : 0); break;
        case VariantType::Text:
            // Oracle keeps no empty texts: an empty text is NULL.
            if (v.textRef().empty())
                sqlite3_bind_null(st, i);
            else
                sqlite3_bind_text64(st, i, v.textRef().data(), v.textRef().size(), SQLITE_STATIC,
                                    SQLITE_UTF8);
            break;
        case VariantType::Bytes:
            // Unlike a text, an empty binary value is a value (Oracle's empty BLOB), not NULL.
            if (v.bytesRef().empty())
                sqlite3_bind_zeroblob(st, i, 0);
            else
                sqlite3_bind_blob64(st, i, v.bytesRef().data(), v.bytesRef().size(), SQLITE_STATIC);
            break;
    }
}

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

Execution::Execution(Connection& connection, const std::string& oracleSql, const ParamLookup& lookup)
    : connection_(connection),
      translation_(connection.translate(oracleSql)),
      lookup_(lookup),
      shown_(redactSecrets(oracleSql)) {
    if (connection_.trace) connection_.trace(shown_);
    connection_.faults.statementStarting(shown_);
    const auto& statements = translation_->statements;
    if (statements.empty()) throw Error(ErrorKind::Usage, "Empty statement");
    for (size_t i = 0; i + 1 < statements.size(); ++i) {
        RawStatement st(connection_.raw(), statements[i], shown_);
        bind(st);
        runOne(st);
    }
    last_ = std::make_unique<RawStatement>(connection_.raw(), statements.back(), shown_);
    bind(*last_);
}

void Execution::bind(RawStatement& st) {
    if (st.empty()) return;
    sqlite3_stmt* s = st.get();
    int n = sqlite3_bind_parameter_count(s);
    for (int i = 1; i <= n; ++i) {
        const char* raw = sqlite3_bind_parameter_name(s, i);
        if (!raw || raw[0] != ':')
            throw Error(ErrorKind::Unsupported,
                        "Only named parameters (:NAME) are supported\nStatement:\n" + shown_);
        std::string name = upperAscii(raw + 1);
        const Variant* value = nullptr;
        for (const auto& [hiddenName, hiddenValue] : translation_->hiddenParameters)
            if (equalsNoCase(hiddenName, name)) value = &hiddenValue;
        if (!value) {
            kept_.push_back(std::make_unique<Variant>(lookup_(name)));
            value = kept_.back().get();
        }
        bindValue(s, i, *value);
    }
}

void Execution::runOne(RawStatement& st) {
    if (st.empty()) return;
    bool writes = !sqlite3_stmt_readonly(st.get());
    while (st.step()) {
    }
    if (writes) {
        wrote_ = true;
        changes_ += static_cast<int>(sqlite3_changes64(connection_.raw()));
    }
}

void Execution::replaceLast(const std::string& sqliteText) {
    auto replacement = std::make_unique<RawStatement>(connection_.raw(), sqliteText, shown_);
    bind(*replacement);
    last_ = std::move(replacement);
}

const std::string& Execution::lastText() const { return translation_->statements.back(); }

bool Execution::returnsRows() const { return !last_->empty() && sqlite3_column_count(last_->get()) > 0; }

std::vector<ColumnDescription> Execution::columns() {
    sqlite3_stmt* st = last_->get();
    std::vector<ColumnDescription> out;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
        ColumnDescription c;
        c.name = sqlite3_column_name(st, i);
        const char* declared = sqlite3_column_decltype(st, i);
        if (declared && *declared) c.kind = kindFromDeclaredType(declared, c.kindKnown);
        out.push_back(std::move(c));
    }
    return out;
}

void Execution::leaveOutBlobs() {
    sqlite3_stmt* st = last_->get();
    std::vector<std::string> declared;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const char* d = sqlite3_column_decltype(st, i);
        declared.push_back(d ? d : "");
    }
    const std::string rewritten = withoutBlobs(st, lastText(), declared);
    try {
        if (!rewritten.empty()) replaceLast(rewritten);
    } catch (const Error&) {
        // A name SQLite gives the outer select otherwise: the blobs are read and left out.
    }
}

FieldKind Execution::valueKind(int column) {
    sqlite3_value* cell = sqlite3_column_value(last_->get(), column);
    // A date function's result carries the date subtype (see the dialect's functions).
    if (sqlite3_value_subtype(cell) == 'D') return FieldKind::DateTime;
    return kindFromValue(sqlite3_column_type(last_->get(), column));
}

namespace {

// A day number no date can have (another program's 1e300, an overflow) reads as no date: the row
// still opens, and no screen shows a date made up from it.
void heldDate(codec::RowWriter& row, double days) {
    if (DateTime::holds(days))
        row.dateTime(days);
    else
        row.null();
}

// A text another program stored in a NUMBER or DATE column (SQLite keeps it): the number it
// spells, or no value, never a text in a field that holds numbers.
void textInNumberColumn(codec::RowWriter& row, std::string_view text, FieldKind kind) {
    double number = 0;
    if (kind == FieldKind::DateTime || !tryParseFloat(std::string(text), number) || !std::isfinite(number))
        return row.null();
    if (kind == FieldKind::Integer && number == std::trunc(number) && std::fabs(number) < 9e15)
        return row.integer(static_cast<std::int64_t>(number));
    row.real(number);
}

}  // namespace

void Execution::readRow(codec::RowWriter& row, const std::vector<FieldKind>& kinds, bool blobsAsNull) {
    sqlite3_stmt* st = last_->get();
    const int n = static_cast<int>(kinds.size());
    for (int i = 0; i < n; ++i) {
        // One look-up of the cell, then its type and content from it: the connection is opened
        // without a mutex, so the column's value may be read directly.
        sqlite3_value* cell = sqlite3_column_value(st, i);
        if (blobsAsNull && kinds[i] == FieldKind::Blob) {
            row.null();
            continue;
        }
        switch (sqlite3_value_type(cell)) {
            case SQLITE_NULL: row.null(); break;
            case SQLITE_INTEGER:
                if (kinds[i] == FieldKind::DateTime)
                    heldDate(row, static_cast<double>(sqlite3_value_int64(cell)));
                else
                    row.integer(sqlite3_value_int64(cell));
                break;
            case SQLITE_FLOAT:
                if (kinds[i] == FieldKind::DateTime)
                    heldDate(row, sqlite3_value_double(cell));
                else if (!std::isfinite(sqlite3_value_double(cell)))
                    row.null();  // an infinity another program stored: no number Oracle holds
                else
                    row.real(sqlite3_value_double(cell));
                break;
            case SQLITE_TEXT: {
                auto p = reinterpret_cast<const char*>(sqlite3_value_text(cell));
                const size_t size = static_cast<size_t>(sqlite3_value_bytes(cell));
                if (kinds[i] == FieldKind::Integer || kinds[i] == FieldKind::Float ||
                    kinds[i] == FieldKind::DateTime)
                    textInNumberColumn(row, std::string_view(p, size), kinds[i]);
                else
                    row.text(p, size);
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
}

int Execution::runToEnd() {
    runOne(*last_);
    return changes_;
}

}  // namespace db::sqlite
