/*
 * Reads a command-line argument :NAME=value as a named value. The name is upper-cased. The value's
 * type is tried in a fixed order: quoted text, integer, float, date, and otherwise plain text.
 */
#include "ParamValue.h"

#include <stdexcept>

#include "platform/db/DateTime.h"
#include "platform/db/Text.h"

namespace norvasql {

bool isParamArgument(std::string_view arg) {
    // The '=' must be at index 2 or later, so the name is never empty. ":A=1" passes and ":=1"
    // fails.
    return arg.size() >= 3 && arg[0] == ':' && arg.find('=') != std::string_view::npos && arg.find('=') > 1;
}

NamedValue parseParamArgument(std::string_view arg) {
    if (!isParamArgument(arg)) throw std::invalid_argument("A parameter is written :NAME=value: " + std::string(arg));
    size_t eq = arg.find('=');
    NamedValue out{db::upperAscii(arg.substr(1, eq - 1)), {}};
    std::string_view v = arg.substr(eq + 1);
    std::int64_t i = 0;
    double d = 0;
    // ":A=" yields a default-constructed Variant.
    if (v.empty()) return out;
    // Quotes force text, so ":A='12'" gives the string 12 rather than a number. A value with a
    // comma is never read as a float, and a date is taken only when it contains '/'.
    if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'')
        out.value = db::Variant(v.substr(1, v.size() - 2));
    else if (db::tryParseInteger(v, i))
        out.value = db::Variant(static_cast<long long>(i));
    else if (v.find(',') == std::string_view::npos && db::tryParseFloat(v, d))
        out.value = db::Variant(d);
    else if (auto date = db::DateTime::tryParse(v); date && v.find('/') != std::string_view::npos)
        out.value = db::Variant(*date);
    else
        out.value = db::Variant(v);
    return out;
}

}  // namespace norvasql
