#include "platform/forms/TypedValue.h"

#include <cstdint>
#include <string>

#include "platform/db/ConversionError.h"
#include "platform/db/Text.h"

namespace forms {

namespace {

// The conversion error of its kind, so that a screen words it in its own language.
[[noreturn]] void refuse(std::string_view text, db::Wanted wanted, const char* what) {
    throw db::ConversionError(wanted, std::string(text), {}, "'" + std::string(text) + "' não é " + what + ".");
}

// Exactly `digits` digits from `pos`.
bool readDigits(std::string_view text, size_t pos, size_t digits, int& out) {
    if (pos + digits > text.size()) return false;
    out = 0;
    for (size_t i = pos; i < pos + digits; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

}  // namespace

std::optional<db::DateTime> typedDate(std::string_view text) {
    const std::string t = db::trimBlanks(text);
    if (t.empty()) return std::nullopt;
    // "dd/mm/yyyy", or "dd/mm/yy" read in the century window of every typed date; never a time.
    int part = 0;
    const bool shaped = (t.size() == 10 || t.size() == 8) && t[2] == '/' && t[5] == '/' &&
                        readDigits(t, 0, 2, part) && readDigits(t, 3, 2, part) &&
                        readDigits(t, 6, t.size() - 6, part);
    const auto date = shaped ? db::DateTime::tryParse(t) : std::nullopt;
    if (!date) refuse(t, db::Wanted::Date, "uma data válida");
    return date;
}

db::Variant typedWholeNumber(std::string_view text) {
    const std::string t = db::trimBlanks(text);
    if (t.empty()) return {};
    std::int64_t value = 0;
    if (!db::tryParseInteger(t, value)) refuse(t, db::Wanted::WholeNumber, "um número inteiro válido");
    return db::Variant(static_cast<long long>(value));
}

db::Variant typedDecimal(std::string_view text) {
    const std::string t = db::trimBlanks(text);
    if (t.empty()) return {};
    double value = 0;
    if (!db::tryParseFloat(t, value)) refuse(t, db::Wanted::Number, "um número válido");
    return db::Variant(value);
}

}  // namespace forms
