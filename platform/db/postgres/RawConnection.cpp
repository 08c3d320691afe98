/*
 * Wraps libpq: opening a connection, running statements whole or row by row, and turning the
 * server's failures into the engine's Error types. RawConnection and RawResult own a PGconn and a
 * PGresult and free them in their destructors; exec and RowStream send statements and pass each
 * result through checked or next, which turn a failed, missing or COPY result into a thrown
 * ServerError or Error. Known refusals are reworded in Oracle's text, lost connections are
 * flagged, and passwords in a connection string are masked both where the string is shown and in
 * libpq's own complaints about it.
 */
#include "RawConnection.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "../Text.h"

namespace db::postgres {
namespace {

// A half-open range [begin, end) of a password value inside the connection string.
struct Span {
    size_t begin;
    size_t end;
};

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // Setting bit 0x20 folds an ASCII capital to its lower case ('A' becomes 'a'), so both cases
    // of a hex letter decode.
    c = static_cast<char>(c | 0x20);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string percentDecoded(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a complete %XX decodes: "%41" gives "A", while a trailing "%4" or "%G1" is copied
        // as it stands.
        if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 &&
            hexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The keywords libpq itself hides when it shows options (its "*" display flag: password,
// sslpassword, and whatever a later libpq adds), with the two known ones whatever libpq says.
const std::vector<std::string>& secretKeys() {
    // Built once, on first use; a function-local static is initialised only once even when threads
    // race.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> out = {"password", "sslpassword"};
        // PQconndefaults can return null, leaving just the two known keys.
        if (PQconninfoOption* options = PQconndefaults()) {
            for (PQconninfoOption* o = options; o->keyword; ++o)
                if (o->dispchar && std::string_view(o->dispchar) == "*" &&
                    std::find(out.begin(), out.end(), o->keyword) == out.end())
                    out.emplace_back(o->keyword);
            PQconninfoFree(options);
        }
        return out;
    }();
    return keys;
}

bool isPasswordKey(std::string_view key) {
    // Keys are percent-decoded first, so a URI parameter spelled with %XX escapes is still seen as
    // a password key.
    const std::string decoded = percentDecoded(key);
    for (const std::string& secret : secretKeys())
        if (equalsNoCase(decoded, secret)) return true;
    return false;
}

// The password values of "key = value ..." as libpq reads it: values are bare words or quoted
// with '...', a backslash escaping the next character in both.
std::vector<Span> keywordPasswords(std::string_view s) {
    std::vector<Span> spans;
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        while (i < n && isSpace(s[i])) ++i;
        if (i == n) break;
        // The key ends at '=' or a blank, so "password=x" and "password = x" both give the key
        // "password".
        const size_t keyStart = i;
        while (i < n && s[i] != '=' && !isSpace(s[i])) ++i;
        const std::string_view key = s.substr(keyStart, i - keyStart);
        while (i < n && isSpace(s[i])) ++i;
        if (i == n || s[i] != '=') {
            // Malformed: what follows a password key may still be the password.
            if (isPasswordKey(key) && i < n) spans.push_back({i, n});
            // The scan resumes at the word after the key, which is then read as a key of its own.
            continue;
        }
        ++i;
        while (i < n && isSpace(s[i])) ++i;
        const size_t valueStart = i;
        if (i < n && s[i] == '\'') {
            ++i;
            while (i < n && s[i] != '\'') i += (s[i] == '\\' && i + 1 < n) ? 2 : 1;
            // Without a closing quote the value runs to the end of the string.
            if (i < n) ++i;
        } else {
            while (i < n && !isSpace(s[i])) i += (s[i] == '\\' && i + 1 < n) ? 2 : 1;
        }
        // A key with an empty value, as at the end of "password=", adds no span.
        if (isPasswordKey(key) && i > valueStart) spans.push_back({valueStart, i});
    }
    return spans;
}

// The password values of a postgresql:// URI: user:password@ and any ?password= parameter.
std::vector<Span> uriPasswords(std::string_view s, size_t afterScheme) {
    std::vector<Span> spans;
    // As libpq does, the user part ends at the first '@' seen before any '/'.
    const size_t at = s.find_first_of("@/", afterScheme);
    if (at != std::string_view::npos && s[at] == '@') {
        const size_t colon = s.find(':', afterScheme);
        // An empty password, as in "u:@h", adds no span.
        if (colon < at && colon + 1 < at) spans.push_back({colon + 1, at});
    }
    const size_t query = s.find('?', afterScheme);
    if (query == std::string_view::npos) return spans;
    size_t i = query + 1;
    while (i < s.size()) {
        size_t end = s.find('&', i);
        if (end == std::string_view::npos) end = s.size();
        // When this pair has no '=', eq points into a later pair and fails eq < end, so the pair
        // is skipped: "?user=a&password=b" yields only "b".
        const size_t eq = s.find('=', i);
        if (eq < end && isPasswordKey(s.substr(i, eq - i)) && eq + 1 < end) spans.push_back({eq + 1, end});
        i = end + 1;
    }
    return spans;
}

std::vector<Span> passwordSpans(std::string_view conninfo) {
    // Both spellings of the scheme libpq accepts, compared without regard to case; any other
    // string is read as key = value pairs.
    for (std::string_view scheme : {"postgresql://", "postgres://"}) {
        if (conninfo.size() >= scheme.size() && equalsNoCase(conninfo.substr(0, scheme.size()), scheme))
            return uriPasswords(conninfo, scheme.size());
    }
    return keywordPasswords(conninfo);
}

void replaceAll(std::string& text, const std::string& secret) {
    // An empty secret would match at every position.
    if (secret.empty()) return;
    // The search resumes just after the three-character mask it has written.
    for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
        text.replace(at, secret.size(), "***");
}

// libpq's complaint about a connection string may quote parts of it: no secret may show.
std::string withoutPasswords(std::string text, const std::string& conninfo) {
    // First the values as written in the string, quotes and escapes included; then, below, the
    // values as libpq parsed them, so the complaint is masked whichever form it quotes.
    for (const Span& span : passwordSpans(conninfo))
        replaceAll(text, conninfo.substr(span.begin, span.end - span.begin));
    char* error = nullptr;
    if (PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error)) {
        for (PQconninfoOption* o = options; o->keyword; ++o)
            if (o->val && isPasswordKey(o->keyword)) replaceAll(text, o->val);
        PQconninfoFree(options);
    }
    // Releases the parse error text libpq may have allocated when the string did not parse.
    PQfreemem(error);
    return text;
}

// A null text from libpq gives an empty string.
std::string trimmed(const char* text) { return text ? trimBlanks(text) : std::string(); }

// "ORA-20001: ..." raised by a server routine: Oracle's error number.
int oracleCode(const std::string& message) {
    // Only "ORA-" followed by exactly five digits and a colon counts: "ORA-20001: x" gives 20001,
    // "ORA-1: x" gives 0.
    if (message.size() < 10 || message.compare(0, 4, "ORA-") != 0 || message[9] != ':') return 0;
    int code = 0;
    for (size_t i = 4; i < 9; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(message[i]))) return 0;
        code = code * 10 + (message[i] - '0');
    }
    return code;
}

// What the server refuses itself, before any trigger of the ERP runs, in the words the embedded
// database's triggers use for it, so that the error message routine gives the user the same
// sentence: a text too long for its column, a number that is no number and one too large for its
// column. Empty otherwise.
std::string asOracleText(const std::string& sqlState, const std::string& message) {
    if (sqlState == "22001") {
        // "value too long for type character varying(60)": the column itself is not named.
        const size_t open = message.rfind('(');
        const size_t close = message.rfind(')');
        std::string maximum;
        if (open != std::string::npos && close != std::string::npos && close > open)
            maximum = message.substr(open + 1, close - open - 1);
        // When the parentheses hold no plain number, the maximum is left out of the sentence.
        const bool digits = !maximum.empty() && std::all_of(maximum.begin(), maximum.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        });
        return digits ? "ORA-12899: value too large for column (maximum: " + maximum + ")"
                      : "ORA-12899: value too large for column";
    }
    // "numeric field overflow": more digits before the point than the column's precision leaves.
    if (sqlState == "22003" && message.rfind("numeric field overflow", 0) == 0)
        return "ORA-01438: value larger than specified precision allowed for this column";
    // Invalid input for other types, such as dates or booleans, keeps the server's own words.
    if (sqlState == "22P02") {
        static constexpr std::string_view kNumberTypes[] = {"numeric",  "integer",          "bigint",
                                                            "smallint", "double precision", "real"};
        for (std::string_view type : kNumberTypes)
            if (message.rfind("invalid input syntax for type " + std::string(type) + ":", 0) == 0)
                return "ORA-01722: invalid number";
    }
    return {};
}

// CONNECTION_BAD also covers losses that libpq detects itself, which carry no SQLSTATE.
bool connectionLost(pg_conn* conn, const std::string& sqlState) {
    // Class 08 is a connection failure; 57P01-57P03 the server shutting the session down.
    return PQstatus(conn) == CONNECTION_BAD || sqlState.rfind("08", 0) == 0 || sqlState == "57P01" ||
           sqlState == "57P02" || sqlState == "57P03";
}

// The waits the session's settings bound (statement_timeout, lock_timeout).
ServerTrouble troubleOf(const std::string& sqlState) {
    if (sqlState == "57014") return ServerTrouble::StatementTimeout;
    if (sqlState == "55P03") return ServerTrouble::LockTimeout;
    return ServerTrouble::None;
}

// A null result means libpq produced none, so the text comes from the connection and there is no
// SQLSTATE. The Oracle rewording comes before the code is read, so a refused over-long text
// reports 12899; the lost-connection prefix comes after, so it cannot hide a code.
[[noreturn]] void throwFailure(pg_conn* conn, const pg_result* result, std::string_view shown) {
    std::string nativeText = trimmed(result ? PQresultErrorMessage(result) : PQerrorMessage(conn));
    std::string sqlState = result ? trimmed(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : std::string();
    std::string message =
        result ? trimmed(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY)) : std::string();
    // Errors libpq itself raises (a lost connection) carry no fields, only the text.
    if (message.empty()) message = nativeText.empty() ? "The database server gave no reason" : nativeText;
    if (std::string oracle = asOracleText(sqlState, message); !oracle.empty()) message = std::move(oracle);
    const int code = oracleCode(message);
    const ErrorKind kind = connectionLost(conn, sqlState) ? ErrorKind::Connection : ErrorKind::Database;
    if (kind == ErrorKind::Connection) message = "The connection to the database server was lost: " + message;
    if (!shown.empty()) message += "\nStatement:\n" + std::string(shown);
    // nativeText keeps libpq's own words, untouched by the rewording and prefixes above.
    throw ServerError(kind, message, code, std::move(nativeText), sqlState,
                      kind == ErrorKind::Connection ? ServerTrouble::Lost : troubleOf(sqlState));
}

// Ends a COPY the server started, so that the connection takes statements again.
void abandonCopy(pg_conn* conn) {
    // Ending the copy with an error message makes the server fail a COPY FROM; the loops below
    // drain a COPY TO and the results that close it.
    PQputCopyEnd(conn, "COPY is not run by the engine");
    char* data = nullptr;
    while (PQgetCopyData(conn, &data, 0) > 0) PQfreemem(data);
    while (PGresult* rest = PQgetResult(conn)) PQclear(rest);
}

// Ownership is taken first, so the PGresult is freed even when a check below throws.
RawResult checked(pg_conn* conn, PGresult* raw, std::string_view shown) {
    RawResult result(raw);
    // A null result from PQexec comes from libpq itself, for instance when out of memory or when
    // the connection is gone.
    if (!result) throwFailure(conn, nullptr, shown);
    switch (PQresultStatus(raw)) {
        case PGRES_COMMAND_OK:
        case PGRES_TUPLES_OK:
        case PGRES_EMPTY_QUERY: return result;
        case PGRES_COPY_IN:
        case PGRES_COPY_OUT:
        case PGRES_COPY_BOTH:
            abandonCopy(conn);
            // By now the connection is idle again and can take the next statement.
            throw Error(ErrorKind::Unsupported, "COPY cannot run through the engine's statements");
        default: throwFailure(conn, raw, shown);
    }
}

void requireConnection(pg_conn* conn) {
    if (!conn) throw Error(ErrorKind::Usage, "The database connection is closed");
}

// Server notices are dropped instead of being printed by libpq's default processor to standard
// error.
void dropNotice(void*, const char*) {}

}  // namespace

// Spans come in increasing order, so one pass rebuilds the string: "host=h password=pw" becomes
// "host=h password=***".
std::string maskedConninfo(std::string_view conninfo) {
    std::string out;
    size_t at = 0;
    for (const Span& span : passwordSpans(conninfo)) {
        out.append(conninfo.substr(at, span.begin - at));
        out += "***";
        at = span.end;
    }
    out.append(conninfo.substr(at));
    return out;
}

ServerError::ServerError(ErrorKind kind, const std::string& message, int nativeCode, std::string nativeText,
                         std::string sqlState, ServerTrouble trouble)
    : Error(kind, message, nativeCode, std::move(nativeText), trouble), sqlState_(std::move(sqlState)) {}

// PQconnectdb returns null only when it cannot allocate the connection object.
RawConnection::RawConnection(const std::string& conninfo) : conn_(PQconnectdb(conninfo.c_str())) {
    if (!conn_) throw Error(ErrorKind::Connection, "Cannot connect to the database server: out of memory");
    if (PQstatus(conn_) != CONNECTION_OK) {
        // The error text belongs to the connection, so it is copied out before PQfinish frees it.
        std::string why = withoutPasswords(trimmed(PQerrorMessage(conn_)), conninfo);
        PQfinish(conn_);
        conn_ = nullptr;
        throw Error(ErrorKind::Connection,
                    "Cannot connect to the database server (" + maskedConninfo(conninfo) + "): " + why, 0,
                    why);
    }
    // Notices are turned off before any statement runs on the new connection.
    PQsetNoticeProcessor(conn_, dropNotice, nullptr);
    // The engine's texts are UTF-8 whatever the server or the environment use.
    if (PQsetClientEncoding(conn_, "UTF8") != 0) {
        std::string why = trimmed(PQerrorMessage(conn_));
        PQfinish(conn_);
        conn_ = nullptr;
        throw Error(ErrorKind::Connection, "The database server cannot send UTF-8 text: " + why, 0, why);
    }
}

RawConnection::~RawConnection() { PQfinish(conn_); }

RawConnection::RawConnection(RawConnection&& other) noexcept : conn_(std::exchange(other.conn_, nullptr)) {}

RawConnection& RawConnection::operator=(RawConnection&& other) noexcept {
    if (this != &other) {
        PQfinish(conn_);
        conn_ = std::exchange(other.conn_, nullptr);
    }
    return *this;
}

RawResult::~RawResult() { PQclear(result_); }

RawResult::RawResult(RawResult&& other) noexcept : result_(std::exchange(other.result_, nullptr)) {}

RawResult& RawResult::operator=(RawResult&& other) noexcept {
    if (this != &other) {
        PQclear(result_);
        result_ = std::exchange(other.result_, nullptr);
    }
    return *this;
}

int RawResult::rows() const { return result_ ? PQntuples(result_) : 0; }
int RawResult::columns() const { return result_ ? PQnfields(result_) : 0; }
// Unlike rows and columns, these accessors expect a held result and valid indices.
bool RawResult::isNull(int row, int column) const { return PQgetisnull(result_, row, column) != 0; }
// The length comes from PQgetlength, so a binary value holding zero bytes keeps its full size.
std::string_view RawResult::value(int row, int column) const {
    const char* text = PQgetvalue(result_, row, column);
    return text ? std::string_view(text, static_cast<size_t>(PQgetlength(result_, row, column)))
                : std::string_view();
}
int RawResult::length(int row, int column) const { return PQgetlength(result_, row, column); }
std::string RawResult::columnName(int column) const {
    const char* name = PQfname(result_, column);
    return name ? name : "";
}
unsigned RawResult::columnType(int column) const { return PQftype(result_, column); }
int RawResult::columnTypmod(int column) const { return PQfmod(result_, column); }
// PQcmdTuples gives an empty string for commands without a row count, such as CREATE, which reads
// as 0.
long long RawResult::affectedRows() const {
    const char* count = result_ ? PQcmdTuples(result_) : "";
    return *count ? std::atoll(count) : 0;
}

RawResult exec(pg_conn* conn, const std::string& sql, std::string_view shownStatement) {
    requireConnection(conn);
    return checked(conn, PQexec(conn, sql.c_str()), shownStatement);
}

std::string quotedIdentifier(pg_conn* conn, std::string_view name) {
    requireConnection(conn);
    // The name comes back wrapped in double quotes, inner quotes doubled, so any name, a reserved
    // word included, can be spliced into a statement.
    char* quoted = PQescapeIdentifier(conn, name.data(), name.size());
    if (!quoted) {
        const std::string why = trimmed(PQerrorMessage(conn));
        throw Error(ErrorKind::Usage, "The name cannot be used on the database server: " + why, 0, why);
    }
    std::string out(quoted);
    PQfreemem(quoted);
    return out;
}

std::string encryptedPasswordLiteral(pg_conn* conn, const std::string& role, const std::string& password) {
    requireConnection(conn);
    // With no algorithm given, libpq asks the server for its password_encryption setting and
    // hashes with it.
    char* encrypted = PQencryptPasswordConn(conn, password.c_str(), role.c_str(), nullptr);
    if (!encrypted) {
        const std::string why = trimmed(PQerrorMessage(conn));
        throw Error(ErrorKind::Database, "The login password could not be hashed: " + why, 0, why);
    }
    // The hash is quoted as a string literal so it can be spliced into a statement text.
    char* literal = PQescapeLiteral(conn, encrypted, std::string_view(encrypted).size());
    PQfreemem(encrypted);
    if (!literal) throw Error(ErrorKind::Database, "The login password could not be quoted");
    std::string out(literal);
    PQfreemem(literal);
    return out;
}

namespace {

// PQexecParams' and PQsendQueryParams' view of the parameters.
struct ParamArrays {
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;

    explicit ParamArrays(const std::vector<Param>& params) {
        for (const Param& p : params) {
            // A null pointer is how libpq receives SQL NULL. The pointers point into the Param
            // strings, so the params must outlive the call that uses these arrays.
            values.push_back(p.format == Param::Format::Null ? nullptr : p.value.c_str());
            lengths.push_back(static_cast<int>(p.value.size()));
            formats.push_back(p.format == Param::Format::Binary ? 1 : 0);
        }
    }
    int count() const { return static_cast<int>(values.size()); }
};

}  // namespace

RawResult exec(pg_conn* conn, const std::string& sql, const std::vector<Param>& params,
               std::string_view shownStatement) {
    requireConnection(conn);
    const ParamArrays arrays(params);
    // Null parameter types let the server infer them; the final 0 asks for every column in text
    // form.
    return checked(conn,
                   PQexecParams(conn, sql.c_str(), arrays.count(), nullptr, arrays.values.data(),
                                arrays.lengths.data(), arrays.formats.data(), 0),
                   shownStatement);
}

RowStream::RowStream(pg_conn* conn, const std::string& sql, const std::vector<Param>& params,
                     std::string_view shownStatement)
    : conn_(conn), shown_(shownStatement) {
    requireConnection(conn);
    // Noted before sending, as stop cancels the query only outside a transaction: inside one, a
    // cancel would fail the open transaction, not just this query.
    const PGTransactionStatusType status = PQtransactionStatus(conn);
    inTransaction_ = status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
    const ParamArrays arrays(params);
    if (!PQsendQueryParams(conn, sql.c_str(), arrays.count(), nullptr, arrays.values.data(),
                           arrays.lengths.data(), arrays.formats.data(), 0)) {
        // Marked finished so the destructor's stop neither cancels nor waits on a query that was
        // never sent.
        finished_ = true;
        throwFailure(conn, nullptr, shown_);
    }
    // Single-row mode must be set right after sending and before the first PQgetResult; each row
    // then arrives as a result of its own.
    PQsetSingleRowMode(conn);
}

RowStream::~RowStream() { stop(); }

RawResult RowStream::next() {
    // Once finished, next keeps returning an empty RawResult.
    if (finished_) return RawResult();
    RawResult result(PQgetResult(conn_));
    // A null result is treated as a failure, its text then read from the connection.
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_SINGLE_TUPLE) return result;
    // The closing result or a failure: either way the server has nothing more to send but the
    // end of the query, which must be read before the connection runs anything else.
    finished_ = true;
    while (PGresult* rest = PQgetResult(conn_)) PQclear(rest);
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK || status == PGRES_EMPTY_QUERY) return result;
    // The pending results are drained above before the throw, so the connection can run the next
    // statement.
    throwFailure(conn_, result.get(), shown_);
}

// Stops a stream that has not been read to the end; outside a transaction a cancel first asks the
// server to stop producing rows, then every remaining result is read and dropped, leaving the
// connection ready for another statement.
void RowStream::stop() noexcept {
    if (finished_) return;
    finished_ = true;
    if (!inTransaction_) {
        if (PGcancel* cancel = PQgetCancel(conn_)) {
            char error[256];
            // A cancel that arrives after the query ended is ignored by the server.
            PQcancel(cancel, error, sizeof error);
            PQfreeCancel(cancel);
        }
    }
    while (PGresult* rest = PQgetResult(conn_)) PQclear(rest);
}

}  // namespace db::postgres
