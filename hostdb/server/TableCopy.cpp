/*
 * Copies one table from the embedded SQLite database to a PostgreSQL server through COPY FROM
 * STDIN in text format. The server's catalogue decides the columns and their order. The same list,
 * upper-cased and quoted for SQLite, forms the SELECT, so value i of each SQLite row lands in
 * column i of the COPY. Rows become tab-separated, escaped text in a buffer that is sent about a
 * mebibyte at a time, and CopyIn::finish ends the copy.
 */
#include "hostdb/server/TableCopy.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>

#include "platform/db/DateTime.h"
#include "platform/db/Error.h"
#include "platform/db/Text.h"
#include "platform/db/Variant.h"
#include "platform/db/postgres/CopyIn.h"
#include "platform/db/postgres/RawConnection.h"
#include "platform/db/postgres/Values.h"
#include "platform/db/sqlite/Statement.h"

namespace hostdb::server {
namespace {

using db::postgres::CopyIn;
using db::postgres::RawResult;

// One server column. isDate marks a timestamp column, whose numeric embedded values are day
// numbers that must be converted.
struct ServerColumn {
    std::string name;
    bool isDate = false;  // timestamp: the embedded database keeps days since 1899-12-30
};

std::vector<ServerColumn> serverColumns(pg_conn* server, const std::string& schema,
                                        const std::string& table) {
    // attnum > 0 skips system columns and dropped columns are left out; ordering by attnum gives
    // the table's column order. A table that is not found gives an empty list.
    RawResult r = db::postgres::exec(server,
                                     "SELECT a.attname, a.atttypid = 'timestamp'::regtype "
                                     "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                                     "JOIN pg_namespace n ON n.oid = c.relnamespace "
                                     "WHERE n.nspname = $1 AND c.relname = $2 AND a.attnum > 0 "
                                     "AND NOT a.attisdropped ORDER BY a.attnum",
                                     {db::postgres::Param::text(schema), db::postgres::Param::text(table)});
    std::vector<ServerColumn> out;
    for (int i = 0; i < r.rows(); ++i) out.push_back({std::string(r.value(i, 0)), r.value(i, 1) == "t"});
    return out;
}

// A name for SQLite, which compares names without regard to case.
std::string sqliteName(const std::string& name) {
    // For example, my"col becomes "MY""COL": upper-cased, with each embedded quote doubled and the
    // whole wrapped in quotes.
    std::string out = "\"";
    for (char c : db::upperAscii(name)) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + '"';
}

// A text as COPY's text format reads it: backslash, tab, newline and carriage return escaped.
void appendEscaped(std::string& out, std::string_view text) {
    // In the text format a tab ends a column, a newline ends a row and a backslash starts an
    // escape, so each is written as an escape sequence; a<tab>b goes as a\tb.
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
}

void appendValue(std::string& out, sqlite3_stmt* st, int i, bool isDate) {
    const int type = sqlite3_column_type(st, i);
    // \N is COPY's null marker.
    if (type == SQLITE_NULL) {
        out += "\\N";
    } else if (isDate && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
        out += db::postgres::paramOf(db::Variant(db::DateTime(sqlite3_column_double(st, i)))).value;
    } else if (type == SQLITE_INTEGER) {
        // Integers are written digit for digit by to_string, with no floating-point rounding.
        out += std::to_string(sqlite3_column_int64(st, i));
    } else if (type == SQLITE_FLOAT) {
        out += db::postgres::paramOf(db::Variant(sqlite3_column_double(st, i))).value;
    } else if (type == SQLITE_BLOB) {
        // This is bytea hex input. The backslash is doubled because COPY removes one level, which
        // leaves \x followed by two hex digits per byte; bytes 0x1F 0xA0 go as \\x1fa0.
        static const char* digits = "0123456789abcdef";
        auto p = static_cast<const unsigned char*>(sqlite3_column_blob(st, i));
        const int n = sqlite3_column_bytes(st, i);
        out += "\\\\x";
        for (int k = 0; k < n; ++k) {
            out += digits[p[k] >> 4];
            out += digits[p[k] & 15];
        }
    } else {
        std::string_view text(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                              static_cast<std::size_t>(sqlite3_column_bytes(st, i)));
        // Oracle keeps no empty texts.
        if (text.empty())
            out += "\\N";
        else
            appendEscaped(out, text);
    }
}

}  // namespace

long long copyTable(sqlite3* embedded, pg_conn* server, const std::string& schema, const std::string& table) {
    const std::vector<ServerColumn> columns = serverColumns(server, schema, table);
    // A table the server does not have copies nothing and reports 0 rows, without starting a COPY.
    if (columns.empty()) return 0;
    std::string select = "SELECT ", copy = "COPY " + db::postgres::quotedIdentifier(server, schema) + "." +
                                           db::postgres::quotedIdentifier(server, table) + " (";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        select += (i ? ", " : "") + sqliteName(columns[i].name);
        copy += (i ? ", " : "") + db::postgres::quotedIdentifier(server, columns[i].name);
    }
    select += " FROM " + sqliteName(schema) + "." + sqliteName(table);
    copy += ") FROM STDIN";

    db::sqlite::RawStatement rows(embedded, select);
    CopyIn in(server, copy, "Copying " + schema + "." + table + " to the server");
    // kChunk is 1,048,576 bytes; the extra 4096 reserved leaves room for the row that pushes the
    // buffer past it.
    constexpr std::size_t kChunk = 1 << 20;
    std::string buffer;
    buffer.reserve(kChunk + 4096);
    long long count = 0;
    const int n = static_cast<int>(columns.size());
    // The buffer is sent as soon as it holds at least kChunk bytes, so memory stays near one chunk
    // plus one row.
    while (rows.step()) {
        for (int i = 0; i < n; ++i) {
            if (i) buffer += '\t';
            appendValue(buffer, rows.get(), i, columns[static_cast<std::size_t>(i)].isDate);
        }
        buffer += '\n';
        ++count;
        if (buffer.size() >= kChunk) {
            in.send(buffer);
            buffer.clear();
        }
    }
    // The last partial chunk is sent before finish closes the COPY. The count returned is the
    // number of rows written to the stream.
    if (!buffer.empty()) in.send(buffer);
    in.finish();
    return count;
}

}  // namespace hostdb::server
