/*
 * Turns what the user typed into a date, a whole number or a decimal. Each function trims blanks
 * first and treats blank text as no value. Text that does not parse goes to db::throwConversion
 * with the kind wanted and the trimmed text.
 */
#include "platform/forms/TypedValue.h"

#include <cstdint>
#include <string>

#include "platform/db/ConversionError.h"
#include "platform/db/Text.h"

namespace forms {

namespace {

// Exactly `digits` digits from `pos`.
bool digitsAt(std::string_view text, size_t pos, size_t digits) {
    // The length check comes before the loop so it never reads past the end; for example "12/3"
    // asked for two digits at 3 fails here.
    if (pos + digits > text.size()) return false;
    for (size_t i = pos; i < pos + digits; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

}  // namespace

std::optional<db::DateTime> typedDate(std::string_view text) {
    const std::string t = db::trimBlanks(text);
    if (t.empty()) return std::nullopt;
    // "dd/mm/yyyy", or "dd/mm/yy" read as the desktop's date fields read it: the year within 50
    // years of today.
    const bool shaped = (t.size() == 10 || t.size() == 8) && t[2] == '/' && t[5] == '/' &&
                        digitsAt(t, 0, 2) && digitsAt(t, 3, 2) && digitsAt(t, 6, t.size() - 6);
    // Only text of the right shape reaches tryParse; "1/2/2024" has eight characters but no '/' at
    // index 2, so it goes straight to the conversion error.
    std::optional<db::DateTime> date = shaped ? db::DateTime::tryParse(t) : std::nullopt;
    if (!date) db::throwConversion(db::Wanted::Date, t);
    return date;
}

db::Variant typedWholeNumber(std::string_view text) {
    const std::string t = db::trimBlanks(text);
    if (t.empty()) return {};
    std::int64_t value = 0;
    // Text that tryParseInteger refuses, such as "12a", raises the WholeNumber error; a parsed
    // value is stored in the Variant as long long.
    if (!db::tryParseInteger(t, value)) db::throwConversion(db::Wanted::WholeNumber, t);
    return db::Variant(static_cast<long long>(value));
}

db::Variant typedDecimal(std::string_view text) {
    const std::string t = db::trimBlanks(text);
    if (t.empty()) return {};
    double value = 0;
    // A refused decimal raises the Number error; a parsed one goes into the Variant as a double.
    if (!db::tryParseFloat(t, value)) db::throwConversion(db::Wanted::Number, t);
    return db::Variant(value);
}

}  // namespace forms
