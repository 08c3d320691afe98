/*
 * Implements Oracle-style scalar SQL functions as SQLite callbacks and registers them on a
 * connection under ORA_* names. Arguments are read through number, text and date, which coerce
 * SQLite storage types the way Oracle converts them and throw OracleError on bad input. Results go
 * out through resultText (an empty text becomes NULL), resultNumber (whole results stay INTEGER)
 * and resultDate (REAL days tagged with a subtype). Most callbacks run their body inside guarded,
 * so any std::exception becomes the statement's error message. Calendar and format helpers that
 * throw std::invalid_argument are rewrapped as OracleError by onDate or by a local catch.
 */
#include "Functions.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "../../CaseMapping.h"
#include "../../DateTime.h"
#include "../../Error.h"
#include "../../Text.h"
#include "../ConnectionContext.h"
#include "../SequenceStore.h"
#include "DateFunctions.h"
#include "Formats.h"

namespace db::sqlite::dialect {
namespace {

// Dates are REAL days; the subtype marks a function's result as a date, so that a column
// computed by it (SYSDATE, TO_DATE, TRUNC of a date) reads back as a date-time field.
constexpr unsigned kDateSubtype = 'D';

// The subtype set here is what fnTrunc checks with one argument, so TRUNC(SYSDATE) truncates to
// the day instead of to a whole number.
void resultDate(sqlite3_context* fn, double days) {
    sqlite3_result_double(fn, days);
    sqlite3_result_subtype(fn, kDateSubtype);
}

// An empty text is NULL in Oracle.
bool isNull(sqlite3_value* v) {
    // Only a zero-byte TEXT counts; a text of blanks is not NULL. Callers that use anyNull
    // therefore return NULL for '' in any argument.
    int t = sqlite3_value_type(v);
    return t == SQLITE_NULL || (t == SQLITE_TEXT && sqlite3_value_bytes(v) == 0);
}

bool anyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (isNull(argv[i])) return true;
    return false;
}

struct OracleError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Callers check NULL first, so the default branch is reached mainly by a BLOB, which is refused
// like an unparsable text.
double number(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: return static_cast<double>(sqlite3_value_int64(v));
        case SQLITE_FLOAT: return sqlite3_value_double(v);
        case SQLITE_TEXT: {
            auto parsed = parseNumber(reinterpret_cast<const char*>(sqlite3_value_text(v)));
            if (!parsed) throw OracleError("ORA-01722: invalid number");
            return *parsed;
        }
        default: throw OracleError("ORA-01722: invalid number");
    }
}

std::string text(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: return std::to_string(sqlite3_value_int64(v));
        case SQLITE_FLOAT: return oracleNumberText(sqlite3_value_double(v));
        case SQLITE_NULL: return {};
        default: {
            auto p = reinterpret_cast<const char*>(sqlite3_value_text(v));
            return std::string(p, static_cast<size_t>(sqlite3_value_bytes(v)));
        }
    }
}

// A date: the stored day number, or a text in the session's format "dd/mm/yyyy [hh:nn:ss]".
double date(sqlite3_value* v) {
    // Only a TEXT is parsed as a session-format date. An INTEGER or REAL is taken as a day count
    // as it stands, and a BLOB fails in number with ORA-01722.
    if (sqlite3_value_type(v) == SQLITE_TEXT) {
        auto parsed = DateTime::tryParse(text(v));
        if (!parsed) throw OracleError("ORA-01861: literal does not match format string");
        return parsed->days();
    }
    return number(v);
}

// `text` ends with a NUL at `size`. SQLite marks a result given up to its NUL as terminated; one
// given by its length it copies again to add the NUL when the next function (LIKE, a comparison)
// reads it, for every row. A text holding a NUL of its own is given by its length.
void resultTerminatedText(sqlite3_context* fn, const char* text, size_t size, void (*destructor)(void*)) {
    // A short text with no NUL inside is passed with length -1, so SQLite finds the end itself and
    // knows it is terminated. Longer texts, and texts that contain a NUL, go by their explicit
    // 64-bit length.
    if (size < 0x3FFFFFFF && !std::memchr(text, 0, size))
        sqlite3_result_text(fn, text, -1, destructor);
    else
        sqlite3_result_text64(fn, text, size, destructor, SQLITE_UTF8);
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, because s is usually a temporary that dies when
// the callback returns.
void resultText(sqlite3_context* fn, const std::string& s) {
    if (s.empty())
        sqlite3_result_null(fn);
    else
        resultTerminatedText(fn, s.c_str(), s.size(), SQLITE_TRANSIENT);
}

// Whole results stay whole numbers when the input was one, as NUMBER prints them.
void resultNumber(sqlite3_context* fn, double v, bool keepWhole) {
    // The 9e15 bound keeps the value below 2^53, where every whole double is exact and the cast to
    // int64 is defined. For example, 2.0 with keepWhole gives INTEGER 2, while 2.5 stays REAL.
    if (keepWhole && v == std::trunc(v) && std::fabs(v) < 9e15)
        sqlite3_result_int64(fn, static_cast<sqlite3_int64>(v));
    else
        sqlite3_result_double(fn, v);
}

// Only INTEGER storage counts. A REAL 2.0 or the text '2' is not whole, so results computed from
// them stay REAL.
bool isWhole(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_INTEGER; }

// UTF-8 characters, for the functions that count characters.
std::vector<std::string> characters(const std::string& s) {
    // The byte length of each character is taken from its first byte: below 0x80 one byte, below
    // 0xE0 two, below 0xF0 three, otherwise four. A sequence cut short at the end is clipped to
    // the bytes that remain. For example, "é" (C3 A9) gives one element.
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (i + len > s.size()) len = s.size() - i;
        out.push_back(s.substr(i, len));
        i += len;
    }
    return out;
}

// The range is half-open and clamped to the vector's size, so an out-of-range `from` gives an
// empty string.
std::string joined(const std::vector<std::string>& chars, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to && i < chars.size(); ++i) out += chars[i];
    return out;
}

// Runs a function body, turning failures into the SQL error of the statement.
template <typename Body>
void guarded(sqlite3_context* fn, Body body) {
    // Only std::exception is caught. The message is passed with length -1, so SQLite copies it up
    // to its NUL before the exception object is destroyed.
    try {
        body();
    } catch (const std::exception& e) {
        sqlite3_result_error(fn, e.what(), -1);
    }
}

// Used by the functions registered with a variable argument count (-1), since SQLite then checks
// no count itself.
void argCount(int argc, int min, int max, const char* name) {
    if (argc < min || argc > max)
        throw OracleError(std::string("ORA-00909: invalid number of arguments for ") + name);
}

// Scales, cuts, then scales back. For example, 3.14159 with 2 digits gives 314.159, which becomes
// 314 and then 3.14. Negative digits work the same way: 1234 with -1 gives 123.4, which rounds to
// 123 and then 1230. std::round rounds halves away from zero.
double truncDigits(double v, int digits, bool round) {
    double scale = std::pow(10.0, digits);
    double x = v * scale;
    x = round ? std::round(x) : std::trunc(x);
    return x / scale;
}

// m must be 1 to 12. Leap years follow the Gregorian rule, so 2000 has a 29 February and 1900 does
// not.
int lastDayOf(int y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
}

// A calendar function's refusal as the statement's error.
template <typename Body>
double onDate(Body body) {
    // Only std::invalid_argument is converted. An OracleError thrown by date() derives from
    // std::runtime_error and passes through unchanged to guarded.
    try {
        return body();
    } catch (const std::invalid_argument& e) {
        throw OracleError(e.what());
    }
}

void fnTrunc(sqlite3_context* fn, int argc, sqlite3_value** argv, bool round) {
    guarded(fn, [&] {
        argCount(argc, 1, 2, round ? "ROUND" : "TRUNC");
        if (anyNull(argc, argv)) return sqlite3_result_null(fn);
        // A second argument that is text but not a number is a date format such as 'MM', so
        // TRUNC(x, 'MM') takes the date path. TRUNC(x, '2') still truncates to two decimal places.
        if (argc == 2 && sqlite3_value_type(argv[1]) == SQLITE_TEXT && !parseNumber(text(argv[1]))) {
            return resultDate(fn, onDate([&] {
                                  return round ? roundDate(date(argv[0]), text(argv[1]))
                                               : truncDate(date(argv[0]), text(argv[1]));
                              }));
        }
        // With one argument, only a value tagged as a date by resultDate is truncated to the day.
        // An untagged REAL day count is truncated as a number.
        if (argc == 1 && sqlite3_value_subtype(argv[0]) == kDateSubtype)
            return resultDate(fn,
                              onDate([&] { return (round ? roundDate : truncDate)(date(argv[0]), "DD"); }));
        // The digit count is cut toward zero by the cast, so 1.9 digits means 1.
        int digits = argc == 2 ? static_cast<int>(number(argv[1])) : 0;
        double v = truncDigits(number(argv[0]), digits, round);
        resultNumber(fn, v, isWhole(argv[0]));
    });
}

void fnTruncate(sqlite3_context* fn, int argc, sqlite3_value** argv) { fnTrunc(fn, argc, argv, false); }
void fnRound(sqlite3_context* fn, int argc, sqlite3_value** argv) { fnTrunc(fn, argc, argv, true); }

// Months are counted from year 0 as y*12 + (m-1), so adding and then dividing handles carry and
// borrow across years. For example, 31 January 2024 plus 1 gives the total 2024*12+1, which is
// February 2024. Because 31 is January's last day, the result is 29 February.
void fnAddMonths(sqlite3_context* fn, int argc, sqlite3_value** argv) {
    guarded(fn, [&] {
        if (anyNull(argc, argv)) return sqlite3_result_null(fn);
        double days = date(argv[0]);
        DateTime dt(days);
        int y, m, d;
        dt.decode(y, m, d);
        // A fractional month count is cut toward zero, so ADD_MONTHS(d, 1.7) adds one month.
        int total = y * 12 + (m - 1) + static_cast<int>(std::trunc(number(argv[1])));
        int ny = total / 12, nm = total % 12 + 1;
        // A total below 12 gives a year of 0 or less, which is refused here before lastDayOf or
        // fromDate see it.
        if (ny < 1 || ny > 9999) throw OracleError("ORA-01841: year out of range");
        // A source date on its month's last day always lands on the target month's last day, so 29
        // February 2024 plus 1 gives 31 March. A day that does not exist in the target month is
        // clipped to that month's last day.
        int nd = (d == lastDayOf(y, m) || d > lastDayOf(ny, nm)) ? lastDayOf(ny, nm) : d;
        resultDate(fn, DateTime::fromDate(ny, nm, nd).days() + dt.timeOfDay());
    });
}

void fnLastDay(sqlite3_context* fn, int argc, sqlite3_value** argv) {
    guarded(fn, [&] {
        if (anyNull(argc, argv)) return sqlite3_result_null(fn);
        DateTime dt(date(argv[0]));
        int y, m, d;
        dt.decode(y, m, d);
        // Adding timeOfDay keeps the clock time of the input.
        resultDate(fn, DateTime::fromDate(y, m, lastDayOf(y, m)).days() + dt.timeOfDay());
    });
}

void fnNextDay(sqlite3_context* fn, int argc, sqlite3_value** argv) {
    guarded(fn, [&] {
        if (anyNull(argc, argv)) return sqlite3_result_null(fn);
        resultDate(fn, onDate([&] { return nextDay(date(argv[0]), text(argv[1])); }));
    });
}

void fnMonthsBetween(sqlite3_context* fn, int argc, sqlite3_value** argv) {
    guarded(fn, [&] {
        if (anyNull(argc, argv)) return sqlite3_result_null(fn);
        // keepWhole is true, so an exact month difference comes back as an INTEGER.
        resultNumber(fn, onDate([&] { return monthsBetween(date(argv[0]), date(argv[1])); }), true);
    });
}

void fnToChar(sqlite3_context* fn, int argc, sqlite3_value** argv) {
    guarded(fn, [&] {
        argCount(argc, 1, 2, "TO_CHAR");
        if (isNull(argv[0])) return sqlite3_result_null(fn);
        // TO_CHAR(x, NULL) is NULL. With one argument the value is simply converted as text()
        // prints it.
        if (argc == 1 || isNull(argv[1])) {
            if (argc == 2) return sqlite3_result_null(fn);
            return resultText(fn, text(argv[0]));
        }
        std::string picture = text(argv[1]);
        try {
            // The picture alone chooses the path. A number with a date picture is read as a day
            // count, and a text with a number picture must parse as a number or ORA-01722 follows.
            if (isDatePicture(picture)) return resultText(fn, formatDate(date(argv[0]), picture));
            resultText(fn, formatNumber(number(argv[0]), picture));
        } catch (const std::invalid_argument& e) {
            throw OracleError(e.what());
        }
    });
}

void fnToDate(sqlite3_context* fn, int argc, sqlite3_value** argv) {
    guarded(fn, [&] {
        argCount(argc, 1, 2, "TO_DATE");
        if (anyNull(argc, argv)) return sqlite3_result_null(fn);
        // A value that is already a number is taken as a day count, and any picture is ignored.
        if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) return resultDate(fn, number(argv[0]));
        // Without a picture, the text must be in the session format that date() parses.
        if (argc == 1) return resultDate(fn, date(argv[0]));
        try {
            resultDate(fn, parseDate(text(argv[0]), text(argv[1])));
        } catch (const std::invalid_argument& e) {
            throw OracleError(e.what());
        }
    });
}

void fnToNumber(sqlite3_context* fn, int argc, sqlite3_value** argv) {
    guarded(fn, [&] {
        if (anyNull(argc, argv)) return sqlite3_result_null(fn);
        double v = number(argv[0]);
        // For example, '2.0' comes back as INTEGER 2 and '2.5' as REAL.
        resultNumber(fn, v, true);
    });
}

// Width and fill are counted in characters, not bytes. A text longer than the width is cut from
// its right end for LPAD and RPAD alike. The filler repeats cyclically: LPAD('7', 4, 'ab') gives
// "aba7". The modulo below cannot divide by zero, because an empty third argument has already
// returned NULL through anyNull.
void pad(sqlite3_context* fn, int argc, sqlite3_value** argv, bool left) {
    guarded(fn, [&] {
        argCount(argc, 2, 3, left ? "LPAD" : "RPAD");
        if (anyNull(argc, argv)) return sqlite3_result_null(fn);
        auto chars = characters(text(argv[0]));
        double n = std::trunc(number(argv[1]));
        // A width below 1 gives an empty result, which Oracle reports as NULL.
        if (n < 1) return sqlite3_result_null(fn);
        if (n > 32767) throw OracleError("ORA-01489: result of string concatenation is too long");
        size_t width = static_cast<size_t>(n);
        if (chars.size() >= width) return resultText(fn, joined(chars, 0, width));
        auto filler = characters(argc == 3 ? text(argv[2]) : " ");
        std::string fill;
        for (size_t i = 0; i < width - chars.size(); ++i) fill += filler[i % filler.size()];
        std::string s = joined(chars, 0, chars.size());
        resultText(fn, left ? fill + s : s + fill);
    });
}

void fnLpad(sqlite3_context* fn, int argc, sqlite3_value** argv) { pad(fn, argc, argv, true); }
void fnRpad(sqlite3_context* fn, int argc, sqlite3_value** argv) { pad(fn, argc, argv, false); }

void fnSubstr(sqlite3_context* fn, int argc, sqlite3_value** argv) {
    guarded(fn, [&] {
        argCount(argc, 2, 3, "SUBSTR");
        if (anyNull(argc, argv)) return sqlite3_result_null(fn);
        auto chars = characters(text(argv[0]));
        long size = static_cast<long>(chars.size());
        long pos = static_cast<long>(std::trunc(number(argv[1])));
        if (pos == 0) pos = 1;  // Oracle reads position 0 as 1
        // Negative positions count from the end. For example, SUBSTR('abcdef', -2) gives size 6
        // and start 4, which is "ef". A start outside the text, such as SUBSTR('abc', 5), gives
        // NULL.
        long start = pos > 0 ? pos - 1 : size + pos;
        if (start < 0 || start >= size) return sqlite3_result_null(fn);
        long len = size - start;
        if (argc == 3) {
            double l = std::trunc(number(argv[2]));
            // A length below 1 gives NULL. A length past the end is clipped to the rest of the
            // text.
            if (l < 1) return sqlite3_result_null(fn);
            if (l < len) len = static_cast<long>(l);
        }
        resultText(fn, joined(chars, static_cast<size_t>(start), static_cast<size_t>(start + len)));
    });
}

void fnInstr(sqlite3_context* fn, int argc, sqlite3_value** argv) {
    guarded(fn, [&] {
        argCount(argc, 2, 4, "INSTR");
        if (anyNull(argc, argv)) return sqlite3_result_null(fn);
        auto hay = characters(text(argv[0]));
        auto needle = characters(text(argv[1]));
        long pos = argc >= 3 ? static_cast<long>(std::trunc(number(argv[2]))) : 1;
        long occurrence = argc == 4 ? static_cast<long>(std::trunc(number(argv[3]))) : 1;
        // The zero position is tested before the occurrence, so INSTR(s, t, 0, 0) gives 0 rather
        // than an error. An empty needle never gets here, because anyNull has already returned
        // NULL.
        if (pos == 0) return sqlite3_result_int64(fn, 0);
        if (occurrence < 1) throw OracleError("ORA-01428: argument is out of range");
        long n = static_cast<long>(hay.size()), m = static_cast<long>(needle.size());
        auto matchAt = [&](long i) {
            for (long k = 0; k < m; ++k)
                if (hay[static_cast<size_t>(i + k)] != needle[static_cast<size_t>(k)]) return false;
            return true;
        };
        long found = 0;
        if (pos > 0) {
            for (long i = pos - 1; i + m <= n; ++i)
                if (matchAt(i) && ++found == occurrence) return sqlite3_result_int64(fn, i + 1);
        } else {
            // A backward search starts at the character that pos names, moved back so that the
            // needle still fits. For example, INSTR('abcabc', 'bc', -1) has n=6 and m=2, so it
            // starts at min(5, 4) = 4, matches there, and returns 5.
            for (long i = std::min(n + pos, n - m); i >= 0; --i)
                if (matchAt(i) && ++found == occurrence) return sqlite3_result_int64(fn, i + 1);
        }
        // The result is 1-based, and 0 means no match.
        sqlite3_result_int64(fn, 0);
    });
}

void fnLength(sqlite3_context* fn, int argc, sqlite3_value** argv) {
    guarded(fn, [&] {
        if (anyNull(argc, argv)) return sqlite3_result_null(fn);
        // A blob's length is its bytes, as Oracle's LENGTH of a BLOB; a text's its characters.
        if (sqlite3_value_type(argv[0]) == SQLITE_BLOB)
            return sqlite3_result_int64(fn, sqlite3_value_bytes(argv[0]));
        // Characters are counted by their UTF-8 lead bytes.
        sqlite3_result_int64(fn, static_cast<sqlite3_int64>(characters(text(argv[0])).size()));
    });
}

// Every letter changes case, accented ones too, as in Oracle. Called for every row a search
// reads: the text is read in place, and a short result is copied by SQLite into the buffer its
// result register keeps from row to row, so that no row allocates.
void caseChange(sqlite3_context* fn, int argc, sqlite3_value** argv, LetterCase to) {
    guarded(fn, [&] {
        if (anyNull(argc, argv)) return sqlite3_result_null(fn);
        std::string number;
        std::string_view in;
        if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
            in = {reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                  static_cast<size_t>(sqlite3_value_bytes(argv[0]))};
        } else {
            // A non-text value is converted first, so UPPER of 0.5 works on ".5".
            number = text(argv[0]);  // numbers print as Oracle prints them
            in = number;
        }
        // Both buffers are sized for an output no longer than the input plus its NUL. An input
        // under 256 bytes is written to the stack, and SQLITE_TRANSIENT makes SQLite copy it out
        // before the buffer goes away.
        char shortText[256];
        if (in.size() < sizeof shortText) {
            const size_t length = changeCase(in, to, shortText);
            shortText[length] = '\0';
            return resultTerminatedText(fn, shortText, length, SQLITE_TRANSIENT);
        }
        auto* out = static_cast<char*>(sqlite3_malloc64(in.size() + 1));
        // An allocation failure is reported as SQLite's out-of-memory error rather than as a
        // message.
        if (!out) return sqlite3_result_error_nomem(fn);
        const size_t length = changeCase(in, to, out);
        out[length] = '\0';
        // sqlite3_free is passed as the destructor, so SQLite owns `out` from here and frees it.
        resultTerminatedText(fn, out, length, sqlite3_free);
    });
}

void fnUpper(sqlite3_context* fn, int argc, sqlite3_value** argv) {
    caseChange(fn, argc, argv, LetterCase::Upper);
}
void fnLower(sqlite3_context* fn, int argc, sqlite3_value** argv) {
    caseChange(fn, argc, argv, LetterCase::Lower);
}
void fnInitcap(sqlite3_context* fn, int argc, sqlite3_value** argv) {
    caseChange(fn, argc, argv, LetterCase::InitCap);
}

// The second argument is a set of characters, not a substring. For example, LTRIM('xxabc', 'x')
// gives "abc". A text made only of set characters trims to empty, and the result is NULL.
void trimSides(sqlite3_context* fn, int argc, sqlite3_value** argv, bool left, bool right) {
    guarded(fn, [&] {
        if (anyNull(argc, argv)) return sqlite3_result_null(fn);
        auto chars = characters(text(argv[0]));
        auto set = characters(argc == 2 ? text(argv[1]) : " ");
        auto inSet = [&](const std::string& c) { return std::find(set.begin(), set.end(), c) != set.end(); };
        size_t b = 0, e = chars.size();
        while (left && b < e && inSet(chars[b])) ++b;
        while (right && e > b && inSet(chars[e - 1])) --e;
        resultText(fn, joined(chars, b, e));
    });
}

void fnTrim(sqlite3_context* fn, int argc, sqlite3_value** argv) { trimSides(fn, argc, argv, true, true); }
void fnLtrim(sqlite3_context* fn, int argc, sqlite3_value** argv) { trimSides(fn, argc, argv, true, false); }
void fnRtrim(sqlite3_context* fn, int argc, sqlite3_value** argv) { trimSides(fn, argc, argv, false, true); }

void fnReplace(sqlite3_context* fn, int argc, sqlite3_value** argv) {
    guarded(fn, [&] {
        argCount(argc, 2, 3, "REPLACE");
        // Only the first argument is tested for NULL. A NULL or empty search text returns the
        // input unchanged, and a NULL replacement deletes each match. For example,
        // REPLACE('a-b-c', '-') gives "abc".
        if (isNull(argv[0])) return sqlite3_result_null(fn);
        std::string s = text(argv[0]);
        std::string from = text(argv[1]);
        std::string to = argc == 3 ? text(argv[2]) : "";
        if (from.empty()) return resultText(fn, s);
        std::string out;
        for (size_t i = 0; i < s.size();) {
            // Matching is byte by byte, and the scan resumes after each replaced match, so matches
            // never overlap.
            if (s.compare(i, from.size(), from) == 0) {
                out += to;
                i += from.size();
            } else {
                out += s[i++];
            }
        }
        resultText(fn, out);
    });
}

void fnMod(sqlite3_context* fn, int argc, sqlite3_value** argv) {
    guarded(fn, [&] {
        if (anyNull(argc, argv)) return sqlite3_result_null(fn);
        double m = number(argv[0]), n = number(argv[1]);
        // A zero divisor returns m, and the remainder takes m's sign through trunc. For example,
        // MOD(-7, 3) is -7 - 3*(-2), which is -1.
        double r = n == 0 ? m : m - n * std::trunc(m / n);
        resultNumber(fn, r, isWhole(argv[0]) && isWhole(argv[1]));
    });
}

void extreme(sqlite3_context* fn, int argc, sqlite3_value** argv, bool greatest) {
    guarded(fn, [&] {
        if (argc < 1) throw OracleError("ORA-00938: not enough arguments for function");
        if (anyNull(argc, argv)) return sqlite3_result_null(fn);
        // The first argument's type decides the comparison for all arguments. If it is numeric, a
        // later text that does not parse throws ORA-01722. If it is text, numbers compare by their
        // printed text, byte by byte.
        bool numeric = sqlite3_value_type(argv[0]) != SQLITE_TEXT;
        int best = 0;
        for (int i = 1; i < argc; ++i) {
            int cmp = numeric ? (number(argv[i]) > number(argv[best])   ? 1
                                 : number(argv[i]) < number(argv[best]) ? -1
                                                                        : 0)
                              : text(argv[i]).compare(text(argv[best]));
            // A strict comparison keeps the earliest of equal values. sqlite3_result_value returns
            // it with its original type.
            if (greatest ? cmp > 0 : cmp < 0) best = i;
        }
        sqlite3_result_value(fn, argv[best]);
    });
}

void fnGreatest(sqlite3_context* fn, int argc, sqlite3_value** argv) { extreme(fn, argc, argv, true); }
void fnLeast(sqlite3_context* fn, int argc, sqlite3_value** argv) { extreme(fn, argc, argv, false); }

void fnConcat(sqlite3_context* fn, int argc, sqlite3_value** argv) {
    guarded(fn, [&] {
        std::string out;
        // NULL arguments count as empty text here, as in Oracle's || operator. Only an all-empty
        // result becomes NULL.
        for (int i = 0; i < argc; ++i) out += text(argv[i]);
        resultText(fn, out);
    });
}

void rounding(sqlite3_context* fn, int argc, sqlite3_value** argv, double (*f)(double)) {
    guarded(fn, [&] {
        if (anyNull(argc, argv)) return sqlite3_result_null(fn);
        // keepWhole is true, so FLOOR(2.7) comes back as INTEGER 2.
        resultNumber(fn, f(number(argv[0])), true);
    });
}

double signOf(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }
double floorOf(double v) { return std::floor(v); }
double ceilOf(double v) { return std::ceil(v); }

void fnFloor(sqlite3_context* fn, int argc, sqlite3_value** argv) { rounding(fn, argc, argv, floorOf); }
void fnCeil(sqlite3_context* fn, int argc, sqlite3_value** argv) { rounding(fn, argc, argv, ceilOf); }
void fnSign(sqlite3_context* fn, int argc, sqlite3_value** argv) { rounding(fn, argc, argv, signOf); }

// DECODE where the first argument must be read once (it takes a sequence number).
void fnDecode(sqlite3_context* fn, int argc, sqlite3_value** argv) {
    guarded(fn, [&] {
        if (argc < 3) throw OracleError("ORA-00938: not enough arguments for function");
        // Unlike =, DECODE treats a NULL first argument as matching a NULL search value.
        bool aNull = isNull(argv[0]);
        int i = 1;
        // Arguments after the first come in search/result pairs, and an odd one left at the end is
        // the default. For example, DECODE(x,1,'a',2,'b','z') has argc 6, tries i=1 and i=3, then
        // stops at i=5, which is the default 'z'. With argc 5, no argument is left over, and the
        // result is NULL.
        for (; i + 1 < argc; i += 2) {
            bool match = aNull ? isNull(argv[i])
                               : !isNull(argv[i]) && (sqlite3_value_type(argv[0]) == SQLITE_TEXT
                                                          ? text(argv[0]) == text(argv[i])
                                                          : number(argv[0]) == number(argv[i]));
            if (match) return sqlite3_result_value(fn, argv[i + 1]);
        }
        if (i < argc) return sqlite3_result_value(fn, argv[i]);
        sqlite3_result_null(fn);
    });
}

// The destructor SQLite calls when it drops the auxiliary data kept for fnSysdate.
void freeDouble(void* p) { delete static_cast<double*>(p); }

// One SYSDATE per statement run, as in Oracle: kept with the call's constant argument.
void fnSysdate(sqlite3_context* fn, int, sqlite3_value**) {
    // The value is cached on argument 0, which the translated call passes as a constant. SQLite
    // keeps that auxiliary data between rows of the same statement run, so every row sees the
    // first row's time.
    if (auto* kept = static_cast<double*>(sqlite3_get_auxdata(fn, 0))) return resultDate(fn, *kept);
    double now = contextOf(fn).sysdate().days();
    // The heap double is handed to SQLite, which frees it through freeDouble.
    sqlite3_set_auxdata(fn, 0, new double(now), freeDouble);
    resultDate(fn, now);
}

// An empty user name comes back as NULL through resultText.
void fnUser(sqlite3_context* fn, int, sqlite3_value**) { resultText(fn, contextOf(fn).user); }

void fnCreateSequence(sqlite3_context* fn, int argc, sqlite3_value** argv) {
    guarded(fn, [&] {
        ConnectionContext& ctx = contextOf(fn);
        if (!ctx.sequences) throw OracleError("No sequence store on this connection");
        // The start and increment default to 1 and are cut toward zero by the cast. The call
        // itself returns NULL.
        ctx.sequences->create(text(argv[0]), argc > 1 ? static_cast<std::int64_t>(number(argv[1])) : 1,
                              argc > 2 ? static_cast<std::int64_t>(number(argv[2])) : 1);
        sqlite3_result_null(fn);
    });
}

}  // namespace

void registerFunctions(ConnectionContext& context) {
    // A double-quoted name that matches no column must fail, not turn into a text.
    sqlite3_db_config(context.db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(context.db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // Oracle's LIKE tells capitals from small letters.
    int rc = sqlite3_exec(context.db, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr);
    // Failure here throws an Error of kind Connection carrying SQLite's code, so the connection is
    // not used with a LIKE that ignores case.
    if (rc != SQLITE_OK) throw Error(ErrorKind::Connection, "Cannot make LIKE case-sensitive", rc);

    struct Entry {
        const char* name;
        // A count of -1 lets SQLite pass any number of arguments. Those bodies check the count
        // themselves through argCount, or treat extra arguments as optional.
        int args;
        ConnectionContext::ScalarFunction fn;
        // Non-deterministic entries (SYSDATE and CREATE_SEQUENCE) must run every time. Marking
        // them deterministic would let SQLite fold or reuse their results.
        bool deterministic;
    };
    static const Entry kFunctions[] = {
        {"ORA_TRUNC", -1, fnTruncate, true},
        {"ORA_ROUND", -1, fnRound, true},
        {"ORA_ADD_MONTHS", 2, fnAddMonths, true},
        {"ORA_LAST_DAY", 1, fnLastDay, true},
        {"ORA_NEXT_DAY", 2, fnNextDay, true},
        {"ORA_MONTHS_BETWEEN", 2, fnMonthsBetween, true},
        {"ORA_TO_CHAR", -1, fnToChar, true},
        {"ORA_TO_DATE", -1, fnToDate, true},
        {"ORA_TO_NUMBER", 1, fnToNumber, true},
        {"ORA_LPAD", -1, fnLpad, true},
        {"ORA_RPAD", -1, fnRpad, true},
        {"ORA_SUBSTR", -1, fnSubstr, true},
        {"ORA_INSTR", -1, fnInstr, true},
        {"ORA_LENGTH", 1, fnLength, true},
        {"ORA_UPPER", 1, fnUpper, true},
        {"ORA_LOWER", 1, fnLower, true},
        {"ORA_INITCAP", 1, fnInitcap, true},
        {"ORA_TRIM", 1, fnTrim, true},
        {"ORA_LTRIM", -1, fnLtrim, true},
        {"ORA_RTRIM", -1, fnRtrim, true},
        {"ORA_REPLACE", -1, fnReplace, true},
        {"ORA_MOD", 2, fnMod, true},
        {"ORA_GREATEST", -1, fnGreatest, true},
        {"ORA_LEAST", -1, fnLeast, true},
        {"ORA_CONCAT", -1, fnConcat, true},
        {"ORA_FLOOR", 1, fnFloor, true},
        {"ORA_CEIL", 1, fnCeil, true},
        {"ORA_SIGN", 1, fnSign, true},
        {"ORA_DECODE", -1, fnDecode, true},
        {"ORA_SYSDATE", 1, fnSysdate, false},
        {"ORA_USER", 0, fnUser, true},
        {"ORA_CREATE_SEQUENCE", -1, fnCreateSequence, false},
    };
    // Each entry is added through the context, with its argument count and determinism flag.
    for (const Entry& e : kFunctions) context.addFunction(e.name, e.args, e.fn, e.deterministic);
}

}  // namespace db::sqlite::dialect
