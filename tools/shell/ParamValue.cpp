/*
 * Turns one command-line argument of the form :NAME=value into an upper-cased name and a typed
 * value. isParamArgument only checks the shape. parseParamArgument relies on that check, then
 * tries the value in a fixed order: quoted text, whole number, decimal, something that looks like
 * a date, and finally plain text. An empty value leaves the Variant as constructed. A value made
 * of digits and '/' that does not parse as a date throws instead of falling back to text.
 */
#include "ParamValue.h"

#include <stdexcept>

#include "platform/db/DateTime.h"
#include "platform/db/Text.h"

namespace norvasql {

namespace {

// Digits with '/' (and a time after a blank): meant as a date, so it must be one.
bool looksLikeDate(std::string_view v) {
    // True only when there is at least one '/' and every character is a digit, '/', ':' or a
    // blank: "31/02/2026 10:00" qualifies, "a/b" and "2026-02-01" do not.
    return v.find('/') != std::string_view::npos &&
           v.find_first_not_of("0123456789/: ") == std::string_view::npos;
}

// The message names the parameter and suggests quoting, because such a value is never silently
// kept as text.
db::DateTime dateOf(const std::string& name, std::string_view v) {
    auto date = db::DateTime::tryParse(v);
    if (!date)
        throw std::invalid_argument(
            "Parameter :" + name + ": " + std::string(v) +
            " is not a date (dd/mm/yyyy [hh:nn[:ss]]); quote it ('...') to give a text");
    return *date;
}

}  // namespace

// At least three characters, a leading ':' and an '=' no earlier than position 2, so ":=5" and ":"
// are refused while ":a=" (empty value) is accepted.
bool isParamArgument(std::string_view arg) {
    return arg.size() >= 3 && arg[0] == ':' && arg.find('=') != std::string_view::npos && arg.find('=') > 1;
}

NamedValue parseParamArgument(std::string_view arg) {
    if (!isParamArgument(arg))
        throw std::invalid_argument("A parameter is written :NAME=value: " + std::string(arg));
    size_t eq = arg.find('=');
    // The name is the text between ':' and the first '=', upper-cased (":d=1" gives "D"); any
    // later '=' stays in the value, so ":a=x=y" has the value "x=y".
    NamedValue out{db::upperAscii(arg.substr(1, eq - 1)), {}};
    std::string_view v = arg.substr(eq + 1);
    std::int64_t i = 0;
    double d = 0;
    if (v.empty()) return out;
    // The quotes are stripped and the inside stays text even when it looks like a number or a
    // date: ':d='31/02/2026'' binds the text 31/02/2026.
    if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'')
        out.value = db::Variant(v.substr(1, v.size() - 2));
    else if (db::tryParseInteger(v, i))
        out.value = db::Variant(static_cast<long long>(i));
    else if (v.find(',') == std::string_view::npos && db::tryParseFloat(v, d))
        out.value = db::Variant(d);
    else if (looksLikeDate(v))
        out.value = db::Variant(dateOf(out.name, v));
    else
        out.value = db::Variant(v);
    return out;
}

}  // namespace norvasql
