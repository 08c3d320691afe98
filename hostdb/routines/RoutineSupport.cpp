/*
 * Lets the stored routines read their SQL arguments the way Oracle converts them, return their
 * results, and run their own statements on the connection. For each call of queryValue,
 * queryColumn or execute, Statement owns one prepared statement, binds a Variant list to ?1, ?2
 * and so on, and finalizes it in its destructor even when step throws. Each SQLite failure becomes
 * a RoutineError, which guarded turns into the calling statement's error. Empty text becomes NULL
 * both when binding and when setting a result.
 */
#include "hostdb/routines/RoutineSupport.h"

#include <sqlite3.h>

#include <vector>

#include "platform/db/DateTime.h"
#include "platform/db/Text.h"

namespace hostdb::routines {
namespace {

// A statement of a routine, finalized on every path.
class Statement {
  public:
    // The message is copied before the throw. The destructor does not run when a constructor
    // throws, so the statement is finalized here.
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
            std::string message = sqlite3_errmsg(db);
            sqlite3_finalize(stmt_);
            throw RoutineError(message);
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds the args in order starting at ?1, so the third Variant fills ?3.
    void bind(std::initializer_list<db::Variant> args) {
        int i = 1;
        for (const auto& v : args) bindOne(i++, v);
    }
    // Returns true for a row and false once the statement is done; any other code throws with the
    // connection's message.
    bool step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw RoutineError(sqlite3_errmsg(db_));
    }
    sqlite3_stmt* get() const { return stmt_; }

  private:
    void bindOne(int i, const db::Variant& v) {
        // Booleans bind as 1 or 0 and dates as their day count, a double, so SQL compares them as
        // numbers.
        switch (v.type()) {
            case db::VariantType::Null: sqlite3_bind_null(stmt_, i); break;
            case db::VariantType::Integer: sqlite3_bind_int64(stmt_, i, v.asInteger()); break;
            case db::VariantType::Boolean: sqlite3_bind_int(stmt_, i, v.asBoolean() ? 1 : 0); break;
            case db::VariantType::Float: sqlite3_bind_double(stmt_, i, v.asFloat()); break;
            case db::VariantType::DateTime: sqlite3_bind_double(stmt_, i, v.asDateTime().days()); break;
            case db::VariantType::Text:
                // Empty text binds as NULL because Oracle holds no empty strings. SQLITE_TRANSIENT
                // makes SQLite copy the bytes, so the Variant need not outlive the statement.
                if (v.textRef().empty())
                    sqlite3_bind_null(stmt_, i);
                else
                    sqlite3_bind_text64(stmt_, i, v.textRef().data(), v.textRef().size(), SQLITE_TRANSIENT,
                                        SQLITE_UTF8);
                break;
            case db::VariantType::Bytes:
                sqlite3_bind_blob64(stmt_, i, v.bytesRef().data(), v.bytesRef().size(), SQLITE_TRANSIENT);
                break;
        }
    }

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Turns column i of the current row back into a Variant; SQLITE_NULL gives a null Variant.
db::Variant columnValue(sqlite3_stmt* st, int i) {
    switch (sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER: return db::Variant(static_cast<long long>(sqlite3_column_int64(st, i)));
        case SQLITE_FLOAT: return db::Variant(sqlite3_column_double(st, i));
        case SQLITE_TEXT:
            return db::Variant(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                           static_cast<std::size_t>(sqlite3_column_bytes(st, i))));
        case SQLITE_BLOB: {
            auto p = static_cast<const std::uint8_t*>(sqlite3_column_blob(st, i));
            return db::Variant(db::Bytes(p, p + sqlite3_column_bytes(st, i)));
        }
        default: return db::Variant();
    }
}

}  // namespace

bool isNull(sqlite3_value* value) { return sqlite3_value_type(value) == SQLITE_NULL; }

// NULL gives nullopt. Otherwise the result is the value's text taken with its byte count, so zero
// bytes inside it are kept, and a null text pointer reads as empty.
std::optional<std::string> textArg(sqlite3_value* value) {
    if (isNull(value)) return std::nullopt;
    auto p = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return std::string(p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(value)));
}

std::optional<double> numberArg(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
        case SQLITE_NULL: return std::nullopt;
        case SQLITE_INTEGER: return static_cast<double>(sqlite3_value_int64(value));
        case SQLITE_FLOAT: return sqlite3_value_double(value);
        // Text and blobs arrive here and are read as text; the value is not NULL, so textArg has a
        // value.
        default: {
            std::string text = *textArg(value);
            // Oracle keeps no empty texts: '' is NULL.
            if (db::trimBlanks(text).empty()) return std::nullopt;
            double d = 0;
            if (!db::tryParseFloat(text, d)) throw RoutineError("ORA-01722: invalid number");
            return d;
        }
    }
}

// A number is taken as a day count as it stands. Text is trimmed and then parsed, and blank text
// counts as NULL.
std::optional<double> dateArg(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
        case SQLITE_NULL: return std::nullopt;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: return sqlite3_value_double(value);
        default: {
            std::string text = *textArg(value);
            if (db::trimBlanks(text).empty()) return std::nullopt;
            auto d = db::DateTime::tryParse(db::trimBlanks(text));
            if (!d)
                throw RoutineError(
                    "ORA-01858: a non-numeric character was found where a numeric was expected");
            return d->days();
        }
    }
}

// Follows the same rules as bindOne, so a routine that returns "" yields NULL.
void setResult(sqlite3_context* fn, const db::Variant& value) {
    switch (value.type()) {
        case db::VariantType::Null: sqlite3_result_null(fn); break;
        case db::VariantType::Integer: sqlite3_result_int64(fn, value.asInteger()); break;
        case db::VariantType::Boolean: sqlite3_result_int(fn, value.asBoolean() ? 1 : 0); break;
        case db::VariantType::Float: sqlite3_result_double(fn, value.asFloat()); break;
        case db::VariantType::DateTime: sqlite3_result_double(fn, value.asDateTime().days()); break;
        case db::VariantType::Text:
            if (value.textRef().empty())
                sqlite3_result_null(fn);
            else
                sqlite3_result_text64(fn, value.textRef().data(), value.textRef().size(), SQLITE_TRANSIENT,
                                      SQLITE_UTF8);
            break;
        case db::VariantType::Bytes:
            sqlite3_result_blob64(fn, value.bytesRef().data(), value.bytesRef().size(), SQLITE_TRANSIENT);
            break;
    }
}

void reportError(sqlite3_context* fn, const char* message) { sqlite3_result_error(fn, message, -1); }

// Only the first row is read; st finalizes the statement when it leaves scope, even when step
// throws.
db::Variant queryValue(sqlite3* db, const char* sql, std::initializer_list<db::Variant> args) {
    Statement st(db, sql);
    st.bind(args);
    if (!st.step()) return db::Variant();
    return columnValue(st.get(), 0);
}

std::vector<db::Variant> queryColumn(sqlite3* db, const char* sql, std::initializer_list<db::Variant> args) {
    Statement st(db, sql);
    st.bind(args);
    std::vector<db::Variant> values;
    while (st.step()) values.push_back(columnValue(st.get(), 0));
    return values;
}

// Steps until done so that the statement completes, then returns sqlite3_changes for db.
int execute(sqlite3* db, const char* sql, std::initializer_list<db::Variant> args) {
    Statement st(db, sql);
    st.bind(args);
    while (st.step()) {
    }
    return sqlite3_changes(db);
}

}  // namespace hostdb::routines
