/*
 * Implements the SQLite functions ORA_ARITH and ORA_AS_DATE. Each argument is read into a Value
 * that is whole, decimal or date; dates travel as day numbers tagged with a result subtype, and
 * ORA_AS_DATE only adds that tag. ORA_ARITH folds each * and / into the term on its left, then
 * adds or subtracts the terms from left to right. Every step applies Oracle's type, range and
 * overflow checks, and any error becomes the SQL error of the call.
 */
#include "Arithmetic.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "../../DateTime.h"
#include "../../Variant.h"
#include "../ConnectionContext.h"
#include "Formats.h"

namespace db::sqlite::dialect {
namespace {

// The mark the dialect's date functions put on their results (Functions.cpp).
constexpr unsigned kDateSubtype = 'D';
// Oracle's NUMBER holds less than 1E126; past it Oracle raises a numeric overflow.
constexpr double kNumberLimit = 1e126;

struct ArithmeticError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Only one of whole or decimal is meaningful, chosen by kind; a date keeps its days in decimal.
struct Value {
    enum class Kind { Whole, Decimal, Date };
    Kind kind = Kind::Whole;
    std::int64_t whole = 0;
    double decimal = 0;  // also a date's days

    static Value ofWhole(std::int64_t v) { return {Kind::Whole, v, 0}; }
    static Value ofDecimal(double v) { return {Kind::Decimal, 0, v}; }
    static Value ofDate(double days) { return {Kind::Date, 0, days}; }
    bool isDate() const { return kind == Kind::Date; }
    double number() const { return kind == Kind::Whole ? static_cast<double>(whole) : decimal; }
};

// NULL, and the empty text that Oracle takes for NULL, give nothing.
std::optional<Value> read(sqlite3_value* v) {
    // Only the subtype makes a value a date; a plain number with the same value stays a number.
    const bool date = sqlite3_value_subtype(v) == kDateSubtype;
    switch (sqlite3_value_type(v)) {
        case SQLITE_NULL: return std::nullopt;
        case SQLITE_INTEGER: {
            std::int64_t i = sqlite3_value_int64(v);
            return date ? Value::ofDate(static_cast<double>(i)) : Value::ofWhole(i);
        }
        case SQLITE_FLOAT: {
            double d = sqlite3_value_double(v);
            return date ? Value::ofDate(d) : Value::ofDecimal(d);
        }
        case SQLITE_TEXT: {
            std::string_view s(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                               static_cast<size_t>(sqlite3_value_bytes(v)));
            // Empty text counts as NULL. Other text becomes a whole number if it parses as one,
            // otherwise a decimal, and anything else raises ORA-01722.
            if (s.empty()) return std::nullopt;
            std::int64_t i = 0;
            if (tryParseInteger(s, i)) return Value::ofWhole(i);
            if (auto d = parseNumber(s)) return Value::ofDecimal(*d);
            throw ArithmeticError("ORA-01722: invalid number");
        }
        default: throw ArithmeticError("ORA-00932: inconsistent datatypes: expected NUMBER got BLOB");
    }
}

Value checkedDecimal(double v) {
    // Infinity and NaN, as from a huge product, fall under the same overflow error as magnitudes
    // of 1E126 or more.
    if (!std::isfinite(v) || std::fabs(v) >= kNumberLimit)
        throw ArithmeticError("ORA-01426: numeric overflow");
    return Value::ofDecimal(v);
}

Value checkedDate(double days) {
    static const double first = DateTime::fromDate(1, 1, 1).days();
    static const double afterLast = DateTime::fromDate(9999, 12, 31).days() + 1;
    // The negated test also rejects NaN. It accepts from midnight of 1 January 1 up to just before
    // 1 January 10000.
    if (!(days >= first && days < afterLast))
        throw ArithmeticError("ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
    return Value::ofDate(days);
}

void refuseDate(const Value& v) {
    if (v.isDate()) throw ArithmeticError("ORA-00932: inconsistent datatypes: expected NUMBER got DATE");
}

Value multiply(const Value& a, const Value& b) {
    refuseDate(a);
    refuseDate(b);
    std::int64_t r = 0;
    // Whole times whole stays whole unless the 64-bit product overflows; then it falls back to a
    // checked double, e.g. 2^40 * 2^40 becomes about 1.2E24 as a decimal.
    if (a.kind == Value::Kind::Whole && b.kind == Value::Kind::Whole &&
        !__builtin_mul_overflow(a.whole, b.whole, &r))
        return Value::ofWhole(r);
    return checkedDecimal(a.number() * b.number());
}

Value divide(const Value& a, const Value& b) {
    refuseDate(a);
    refuseDate(b);
    // Both a whole 0 and 0.0 are refused before any division.
    if (b.number() == 0) throw ArithmeticError("ORA-01476: divisor is equal to zero");
    // A whole quotient of whole numbers stays whole, as NUMBER prints it.
    if (a.kind == Value::Kind::Whole && b.kind == Value::Kind::Whole &&
        !(a.whole == INT64_MIN && b.whole == -1) && a.whole % b.whole == 0)
        return Value::ofWhole(a.whole / b.whole);
    // Reached by inexact quotients and by INT64_MIN / -1, whose whole quotient would overflow: 7/2
    // gives 3.5 here, while 6/3 returned whole 2 above.
    return checkedDecimal(a.number() / b.number());
}

Value add(const Value& a, const Value& b, bool subtract) {
    // Date minus date gives the days between as a plain decimal, without the date mark or a range
    // check.
    if (a.isDate() && b.isDate()) {
        if (!subtract) throw ArithmeticError("ORA-00975: date + date not allowed");
        return Value::ofDecimal(a.decimal - b.decimal);
    }
    // A date plus or minus a number stays a date and is range checked; below, number plus date
    // does the same, while number minus date is refused.
    if (a.isDate()) return checkedDate(subtract ? a.decimal - b.number() : a.decimal + b.number());
    if (b.isDate()) {
        if (subtract) throw ArithmeticError("ORA-00932: inconsistent datatypes: expected NUMBER got DATE");
        return checkedDate(a.number() + b.decimal);
    }
    std::int64_t r = 0;
    if (a.kind == Value::Kind::Whole && b.kind == Value::Kind::Whole &&
        !(subtract ? __builtin_sub_overflow(a.whole, b.whole, &r)
                   : __builtin_add_overflow(a.whole, b.whole, &r)))
        return Value::ofWhole(r);
    return checkedDecimal(subtract ? a.number() - b.number() : a.number() + b.number());
}

char operatorAt(sqlite3_value* v) {
    const unsigned char* op = sqlite3_value_text(v);
    if (!op || !op[0] || op[1] || (op[0] != '+' && op[0] != '-' && op[0] != '*' && op[0] != '/'))
        throw ArithmeticError("ORA_ARITH: an operator must be one of + - * /");
    return static_cast<char>(op[0]);
}

void fnArithmetic(sqlite3_context* fn, int argc, sqlite3_value** argv) {
    try {
        // Arguments alternate value, operator, value, so the count must be odd and at least three.
        if (argc < 3 || argc % 2 == 0) throw ArithmeticError("ORA_ARITH takes values and operators in turn");
        std::vector<Value> values;
        values.reserve(static_cast<size_t>(argc) / 2 + 1);
        bool anyNull = false;
        // Every value is read before any operator is checked, so invalid text raises even beside a
        // NULL, while a bad operator beside a NULL still yields NULL.
        for (int i = 0; i < argc; i += 2) {
            auto v = read(argv[i]);
            if (!v) anyNull = true;
            values.push_back(v.value_or(Value{}));
        }
        if (anyNull) return sqlite3_result_null(fn);
        // Products first, each into its first factor; then the sum of the terms from the left.
        std::vector<Value> terms{values[0]};
        // Trace of 1,'+',2,'*',3,'-',4: terms become [1, 6, 4] and sums ['+', '-'], so the result
        // is (1 + 6) - 4 = 3.
        std::vector<char> sums;
        for (int i = 1; i < argc; i += 2) {
            char op = operatorAt(argv[i]);
            const Value& next = values[static_cast<size_t>(i) / 2 + 1];
            if (op == '*' || op == '/') {
                terms.back() = op == '*' ? multiply(terms.back(), next) : divide(terms.back(), next);
            } else {
                sums.push_back(op);
                terms.push_back(next);
            }
        }
        Value r = terms[0];
        for (size_t k = 0; k < sums.size(); ++k) r = add(r, terms[k + 1], sums[k] == '-');
        // A date result keeps the subtype, so an enclosing ORA_ARITH reads it as a date again.
        switch (r.kind) {
            case Value::Kind::Whole: return sqlite3_result_int64(fn, r.whole);
            case Value::Kind::Decimal: return sqlite3_result_double(fn, r.decimal);
            case Value::Kind::Date:
                sqlite3_result_double(fn, r.decimal);
                return sqlite3_result_subtype(fn, kDateSubtype);
        }
    } catch (const std::exception& e) {
        // The message, with length -1 meaning up to its terminator, becomes the SQL error of this
        // call.
        sqlite3_result_error(fn, e.what(), -1);
    }
}

// ORA_AS_DATE(column): a column declared DATE, marked as a date for ORA_ARITH.
void fnAsDate(sqlite3_context* fn, int, sqlite3_value** argv) {
    // The value passes through unchanged; only numeric values get the date mark, so NULL and text
    // stay unmarked.
    sqlite3_result_value(fn, argv[0]);
    int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_FLOAT || type == SQLITE_INTEGER) sqlite3_result_subtype(fn, kDateSubtype);
}

}  // namespace

void registerArithmetic(ConnectionContext& context) {
    // Argument count -1 accepts any number of arguments; fnArithmetic checks the count itself.
    context.addFunction("ORA_ARITH", -1, fnArithmetic, true);
    context.addFunction("ORA_AS_DATE", 1, fnAsDate, true);
}

}  // namespace db::sqlite::dialect
