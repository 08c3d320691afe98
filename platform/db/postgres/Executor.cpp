/*
 * Runs one translated statement on the PostgreSQL connection and writes its rows through the
 * engine's RowWriter. The constructor translates and redacts the text, and answers SET ROLE ...
 * IDENTIFIED BY itself by enabling the role and swapping in a one-row placeholder. It runs every
 * statement but the last at once. The last runs lazily in start, which columns, step and runToEnd
 * call. Inside a transaction, or when it returns no rows, it runs whole through runGuarded;
 * otherwise RowStream streams it. Parameters are numbered through the connection's cache and bound
 * by name, a hidden parameter taking precedence over the caller's lookup.
 */
#include "Executor.h"

#include <libpq-fe.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

#include "../Error.h"
#include "../Text.h"
#include "../dialect/Secrets.h"
#include "RoleEnabling.h"
#include "Values.h"

namespace db::postgres {
namespace {

// Type OIDs of the server's catalogue that results use.
enum : unsigned {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kDate = 1082,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kNumeric = 1700,
};

// NUMBER(p) and NUMBER(p,0) are whole numbers; a numeric without declared scale (a computed value,
// a plain NUMBER column) is decided by its values, as on the embedded database.
ColumnDescription describe(const RawResult& r, int column) {
    ColumnDescription c;
    c.name = r.columnName(column);
    c.kindKnown = true;
    switch (r.columnType(column)) {
        case kBool:
        case kInt8:
        case kInt2:
        case kInt4:
        case kOid: c.kind = FieldKind::Integer; break;
        case kFloat4:
        case kFloat8: c.kind = FieldKind::Float; break;
        case kDate:
        case kTimestamp:
        case kTimestampTz: c.kind = FieldKind::DateTime; break;
        case kBytea: c.kind = FieldKind::Blob; break;
        case kNumeric: {
            const int mod = r.columnTypmod(column);
            // A numeric typmod is ((precision << 16) | scale) + 4, or -1 when undeclared.
            // NUMERIC(10,2) gives 655366, scale 2, so Float; NUMERIC(10) gives scale 0, so
            // Integer; -1 leaves the kind to the values.
            c.kindKnown = mod >= 4;
            c.kind = c.kindKnown && ((mod - 4) & 0xFFFF) == 0 ? FieldKind::Integer : FieldKind::Float;
            break;
        }
        default: c.kind = FieldKind::Text;
    }
    return c;
}

bool isWholeNumber(std::string_view text) { return text.find_first_of(".eEN") == std::string_view::npos; }

void writeNumber(codec::RowWriter& row, std::string_view text, FieldKind kind) {
    const char* end = text.data() + text.size();
    // The integer path is tried unless the column is declared float. A whole-looking text too big
    // for long long fails from_chars and falls through to a double.
    if (kind != FieldKind::Float && isWholeNumber(text)) {
        long long whole = 0;
        const auto [at, ec] = std::from_chars(text.data(), end, whole);
        if (ec == std::errc() && at == end) return row.integer(whole);
    }
    double value = 0;
    const auto [at, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || at != end)
        throwConversion("The server sent a number the engine cannot read: " + std::string(text));
    // NaN and ±Infinity (numeric holds them, Oracle's NUMBER does not): read as no number.
    if (!std::isfinite(value)) return row.null();
    row.real(value);
}

// Skips leading blanks and opening parentheses, then matches the word case-insensitively when no
// letter or digit follows. "(select 1)" matches SELECT; "SELECTED" does not.
bool startsWithWord(std::string_view text, std::string_view word) {
    size_t i = 0;
    while (i < text.size() && (std::isspace(static_cast<unsigned char>(text[i])) || text[i] == '(')) ++i;
    return text.size() - i >= word.size() && equalsNoCase(text.substr(i, word.size()), word) &&
           (text.size() - i == word.size() ||
            !std::isalnum(static_cast<unsigned char>(text[i + word.size()])));
}

// Case-sensitive prefix match, as the server's command tags are upper case.
bool startsWithAny(std::string_view text, std::initializer_list<std::string_view> prefixes) {
    for (std::string_view p : prefixes)
        if (text.rfind(p, 0) == 0) return true;
    return false;
}

// SET ROLE r IDENTIFIED BY p as the dialect gives it: SELECT norva.ora_set_role('r', :__ROLE_PASSWORD).
// Returns the role's name, or nothing for any other statement.
std::optional<std::string> roleToEnable(const Translation& t) {
    static constexpr std::string_view kCall = "SELECT norva.ora_set_role('";
    static constexpr std::string_view kRest = "', :__ROLE_PASSWORD)";
    if (t.statements.size() != 1) return std::nullopt;
    const std::string_view s = t.statements.front();
    // The size check keeps the call and the tail from overlapping in a short text.
    if (s.rfind(kCall, 0) != 0 || s.size() < kCall.size() + kRest.size() ||
        s.substr(s.size() - kRest.size()) != kRest)
        return std::nullopt;
    std::string role;
    const std::string_view quoted = s.substr(kCall.size(), s.size() - kCall.size() - kRest.size());
    for (size_t i = 0; i < quoted.size(); ++i) {
        role += quoted[i];
        // Undoes the quote doubling: o''brien gives o'brien.
        if (quoted[i] == '\'' && i + 1 < quoted.size() && quoted[i + 1] == '\'') ++i;
    }
    return role;
}

}  // namespace

Execution::Execution(Connection& connection, const std::string& oracleSql, const ParamLookup& lookup)
    : connection_(connection),
      translation_(connection.translate(oracleSql)),
      lookup_(lookup),
      shown_(dialect::redact(oracleSql)) {
    if (connection_.trace) connection_.trace(shown_);
    connection_.faults.statementStarting(shown_);
    if (const std::optional<std::string> role = roleToEnable(*translation_)) {
        // The password never goes to the server: the driver answers the role's challenge.
        const Variant* password = nullptr;
        for (const auto& [name, value] : translation_->hiddenParameters)
            if (name == "__ROLE_PASSWORD") password = &value;
        // A missing or null password is passed on as an empty text.
        enableRole(*role, password && !password->isNull() ? password->asString() : std::string());
        // One placeholder shared by every execution; it starts with SELECT, so the caller gets a
        // one-row result as for a query.
        static const auto kDone =
            std::make_shared<const Translation>(Translation{{"SELECT NULL AS ora_set_role"}, {}});
        translation_ = kDone;
    }
    const auto& statements = translation_->statements;
    if (statements.empty()) throw Error(ErrorKind::Usage, "Empty statement");
    // Earlier statements run now; their results are dropped once account has counted their
    // changes.
    for (size_t i = 0; i + 1 < statements.size(); ++i) account(runGuarded(statements[i]));
    const std::string& last = statements.back();
    returnsRows_ =
        startsWithWord(last, "SELECT") || startsWithWord(last, "WITH") || startsWithWord(last, "VALUES");
}

Execution::~Execution() = default;

// Names come in the numbered form's order, so the i-th Param binds $i. Hidden names match
// case-insensitively, the last match wins, and lookup_ is asked only when none matches.
std::vector<Param> Execution::bound(const NumberedStatement& form) const {
    std::vector<Param> params;
    params.reserve(form.names.size());
    for (const std::string& name : form.names) {
        const Variant* hidden = nullptr;
        for (const auto& [hiddenName, value] : translation_->hiddenParameters)
            if (equalsNoCase(hiddenName, name)) hidden = &value;
        params.push_back(paramOf(hidden ? *hidden : lookup_(name)));
    }
    return params;
}

// Inside a transaction a refused statement must not take the transaction down with it.
RawResult Execution::runGuarded(const std::string& statement) {
    // A copy, so a cache clear during the later calls cannot leave it dangling.
    const NumberedStatement form = connection_.numbered(statement);
    const std::vector<Param> params = bound(form);
    pg_conn* conn = connection_.raw();
    connection_.noteSent(form.text, params);
    if (!connection_.inTransaction()) return exec(conn, form.text, params, shown_);
    // On PostgreSQL a failed statement aborts the whole transaction; the savepoint lets only this
    // statement be undone.
    connection_.noteSent("SAVEPOINT norva_statement");
    exec(conn, "SAVEPOINT norva_statement");
    try {
        RawResult r = exec(conn, form.text, params, shown_);
        connection_.noteSent("RELEASE SAVEPOINT norva_statement");
        exec(conn, "RELEASE SAVEPOINT norva_statement");
        return r;
    } catch (...) {
        try {
            // Rolling back and releasing in one call leaves no savepoint behind, so the fixed name
            // never piles up.
            exec(conn, "ROLLBACK TO SAVEPOINT norva_statement; RELEASE SAVEPOINT norva_statement");
        } catch (...) {
            // The connection is gone; the statement's own error says so.
        }
        throw;
    }
}

void Execution::enableRole(const std::string& role, const std::string& password) {
    pg_conn* conn = connection_.raw();
    if (!connection_.inTransaction()) return enableErpRole(conn, role, password);
    exec(conn, "SAVEPOINT norva_statement");
    try {
        enableErpRole(conn, role, password);
        exec(conn, "RELEASE SAVEPOINT norva_statement");
    } catch (...) {
        try {
            exec(conn, "ROLLBACK TO SAVEPOINT norva_statement; RELEASE SAVEPOINT norva_statement");
        } catch (...) {
            // The connection is gone; the refusal says so.
        }
        throw;
    }
}

// The command tag's count goes into changes_, "UPDATE 3" adding 3. Routine and schema DDL marks
// the catalogue stale, so the next translation reads the routines again.
void Execution::account(const RawResult& result) {
    const std::string_view status = PQcmdStatus(result.get());
    if (startsWithAny(status, {"INSERT ", "UPDATE ", "DELETE ", "MERGE "})) {
        wrote_ = true;
        changes_ += static_cast<int>(result.affectedRows());
    }
    if (startsWithAny(status, {"CREATE FUNCTION", "CREATE PROCEDURE", "DROP FUNCTION", "DROP PROCEDURE",
                               "ALTER FUNCTION", "ALTER PROCEDURE", "DROP SCHEMA", "ALTER SCHEMA"}))
        connection_.catalogueChanged();
}

void Execution::start() {
    if (started_) return;
    started_ = true;
    const std::string& last = translation_->statements.back();
    // Inside a transaction the last statement is read whole through runGuarded, so it gets the
    // savepoint guard. Outside one, a row-returning statement is streamed, and current_ holds its
    // first fetch.
    if (!returnsRows_ || connection_.inTransaction()) {
        current_ = runGuarded(last);
        account(current_);
        return;
    }
    const NumberedStatement form = connection_.numbered(last);
    const std::vector<Param> params = bound(form);
    connection_.noteSent(form.text, params);
    stream_ = std::make_unique<RowStream>(connection_.raw(), form.text, params, shown_);
    current_ = stream_->next();
}

std::vector<ColumnDescription> Execution::columns() {
    start();
    std::vector<ColumnDescription> out;
    for (int i = 0; i < current_.columns(); ++i) out.push_back(describe(current_, i));
    return out;
}

bool Execution::step() {
    start();
    if (!stream_) return ++row_ < current_.rows();
    // The first step shows the row start() fetched; each later one fetches the next.
    if (row_ >= 0 && !stream_->finished()) current_ = stream_->next();
    row_ = 0;
    return !stream_->finished() && current_.rows() > 0;
}

FieldKind Execution::valueKind(int column) {
    // Before any row, or for a null, Text; otherwise the text decides whole or fractional.
    if (row_ < 0 || current_.isNull(currentRow(), column)) return FieldKind::Text;
    return isWholeNumber(current_.value(currentRow(), column)) ? FieldKind::Integer : FieldKind::Float;
}

void Execution::readRow(codec::RowWriter& row, const std::vector<FieldKind>& kinds, bool blobsAsNull) {
    const int at = currentRow();
    const int n = static_cast<int>(kinds.size());
    for (int i = 0; i < n; ++i) {
        // With blobsAsNull, a column the caller's kinds mark as Blob is written as null without
        // decoding it.
        if (current_.isNull(at, i) || (blobsAsNull && kinds[i] == FieldKind::Blob)) {
            row.null();
            continue;
        }
        const std::string_view text = current_.value(at, i);
        switch (current_.columnType(i)) {
            // The server's text form of a bool is "t" or "f", written as 1 or 0.
            case kBool: row.integer(text == "t" ? 1 : 0); break;
            case kInt8:
            case kInt2:
            case kInt4:
            case kOid:
            case kFloat4:
            case kFloat8:
            case kNumeric: writeNumber(row, text, kinds[i]); break;
            case kDate:
            case kTimestamp:
            case kTimestampTz:
                // 'infinity', a year past 9999 or before Christ: no date Oracle holds, read as none.
                if (auto held = heldDateOfServerText(text))
                    row.dateTime(held->days());
                else
                    row.null();
                break;
            case kBytea: {
                const Bytes bytes = bytesOfServerText(text);
                // An empty value still passes a non-null pointer, with size 0.
                row.bytes(bytes.empty() ? "" : static_cast<const void*>(bytes.data()), bytes.size());
                break;
            }
            default: row.text(text.data(), text.size());
        }
    }
}

int Execution::runToEnd() {
    start();
    while (stream_ && !stream_->finished()) current_ = stream_->next();
    return changes_;
}

}  // namespace db::postgres
