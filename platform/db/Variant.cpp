/*
 * Converts between the kinds a Variant holds and text, raising a ConversionError that names the
 * value, its type and the wanted kind when a value cannot be read. Text is read through
 * tryParseInteger and tryParseFloat, which accept what a user would type (blanks, a leading plus
 * sign, a comma as decimal separator) and refuse the rest. Numbers are written back through
 * formatFloat. Equality treats Integer and Float as one numeric kind and compares every other pair
 * by type and value.
 */
#include "Variant.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "ConversionError.h"
#include "Error.h"

namespace db {
namespace {

// Trims only spaces and tabs, so a text such as "12" followed by a line break stays unreadable as
// a number.
std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

const char* wantedName(Wanted wanted) {
    switch (wanted) {
        case Wanted::WholeNumber: return "a whole number";
        case Wanted::Number: return "a decimal number";
        case Wanted::Date: return "a date";
        case Wanted::TimeOfDay: return "a time of day";
        case Wanted::TruthValue: return "a truth value";
        case Wanted::BinaryData: return "binary data";
    }
    return "?";
}

[[noreturn]] void cannotConvert(const Variant& v, Wanted wanted) {
    // Binary values appear as "(binary value)" without quotes, while other values appear quoted;
    // for example, text abc read as a whole number gives: Could not convert 'abc' (text) to a
    // whole number.
    const std::string value = v.type() == VariantType::Bytes ? "(binary value)" : v.asString();
    // Built by appending: GCC 12 warns falsely on chains of operator+ here.
    std::string message = "Could not convert ";
    if (v.type() == VariantType::Bytes) {
        message.append(value);
    } else {
        message.append(1, '\'').append(value).append(1, '\'');
    }
    message.append(" (").append(typeName(v.type())).append(") to ").append(wantedName(wanted));
    throw ConversionError(wanted, value, {}, message);
}

}  // namespace

const char* typeName(VariantType type) {
    switch (type) {
        case VariantType::Null: return "null";
        case VariantType::Integer: return "whole number";
        case VariantType::Float: return "decimal number";
        case VariantType::Text: return "text";
        case VariantType::DateTime: return "date-time";
        case VariantType::Boolean: return "truth value";
        case VariantType::Bytes: return "binary";
    }
    return "?";
}

std::string formatFloat(double value) {
    // Whole values below 1e15 print without decimals, so 3.0 gives "3"; 0.1 gives "0.1" and 1e15
    // gives "1e+15" through %.15g.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", value == 0 ? 0.0 : value);  // never "-0"
        return buf;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return buf;
}

bool tryParseInteger(std::string_view text, std::int64_t& out) {
    text = trimBlanks(text);
    // std::from_chars accepts no leading plus sign, so it is stripped here; a lone "+" leaves
    // nothing and fails.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be consumed, so "12a" fails; a value beyond the int64 range makes
    // from_chars return an error code, which also fails.
    return ec == std::errc() && p == text.data() + text.size();
}

bool tryParseFloat(std::string_view text, double& out) {
    text = trimBlanks(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // Texts longer than 64 characters are refused before they are copied.
    if (text.empty() || text.size() > 64) return false;
    std::string s(text);
    // A comma is taken as the decimal separator only when the text has no dot and exactly one
    // comma: "1,5" gives 1.5 and "1,2,3" fails, while "1.234,5" keeps its comma and fails the
    // character check below.
    if (s.find('.') == std::string::npos) {
        if (auto comma = s.find(','); comma != std::string::npos) {
            if (s.find(',', comma + 1) != std::string::npos) return false;
            s[comma] = '.';
        }
    }
    for (char c : s)  // no hex, inf or nan: only what a user would type as a number
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E' || c == '+'))
            return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // Besides being fully consumed, the result must be finite.
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

std::string Variant::asString() const {
    switch (type()) {
        case VariantType::Null: return {};
        case VariantType::Integer: return std::to_string(std::get<std::int64_t>(v_));
        case VariantType::Float: return formatFloat(std::get<double>(v_));
        case VariantType::Text: return std::get<std::string>(v_);
        case VariantType::DateTime: return std::get<DateTime>(v_).toString();
        case VariantType::Boolean: return std::get<bool>(v_) ? "True" : "False";
        case VariantType::Bytes: {
            const Bytes& b = std::get<Bytes>(v_);
            return std::string(b.begin(), b.end());
        }
    }
    return {};
}

std::int64_t Variant::asInteger() const {
    switch (type()) {
        case VariantType::Null: return 0;
        case VariantType::Integer: return std::get<std::int64_t>(v_);
        case VariantType::Boolean: return std::get<bool>(v_) ? 1 : 0;
        case VariantType::Float:
        case VariantType::DateTime: {
            double d = type() == VariantType::Float ? std::get<double>(v_) : std::get<DateTime>(v_).days();
            // The 9.2e18 bound stays below the int64 limit of about 9.22e18, so llround cannot
            // overflow; llround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
            if (!std::isfinite(d) || std::fabs(d) > 9.2e18) cannotConvert(*this, Wanted::WholeNumber);
            return static_cast<std::int64_t>(std::llround(d));
        }
        case VariantType::Text: {
            std::int64_t i;
            // Text is tried as a whole number first, which keeps exact values above 2^53; failing
            // that, a decimal is rounded, so "2,5" gives 3.
            if (tryParseInteger(textRef(), i)) return i;
            double d;
            if (tryParseFloat(textRef(), d) && std::fabs(d) < 9.2e18) return std::llround(d);
            cannotConvert(*this, Wanted::WholeNumber);
        }
        case VariantType::Bytes: cannotConvert(*this, Wanted::WholeNumber);
    }
    return 0;
}

double Variant::asFloat() const {
    switch (type()) {
        case VariantType::Null: return 0;
        case VariantType::Integer: return static_cast<double>(std::get<std::int64_t>(v_));
        case VariantType::Float: return std::get<double>(v_);
        // A date-time reads as the number its days() returns.
        case VariantType::DateTime: return std::get<DateTime>(v_).days();
        case VariantType::Boolean: return std::get<bool>(v_) ? 1 : 0;
        case VariantType::Text: {
            double d;
            if (tryParseFloat(textRef(), d)) return d;
            cannotConvert(*this, Wanted::Number);
        }
        case VariantType::Bytes: cannotConvert(*this, Wanted::Number);
    }
    return 0;
}

DateTime Variant::asDateTime() const {
    switch (type()) {
        // Null reads as DateTime(0); Integer and Float both go through asFloat, so 1 and 1.0 give
        // the same date.
        case VariantType::Null: return DateTime(0);
        case VariantType::DateTime: return std::get<DateTime>(v_);
        case VariantType::Integer:
        case VariantType::Float: return DateTime(asFloat());
        case VariantType::Text:
            if (auto dt = DateTime::tryParse(textRef())) return *dt;
            cannotConvert(*this, Wanted::Date);
        default: cannotConvert(*this, Wanted::Date);
    }
}

bool Variant::asBoolean() const {
    switch (type()) {
        case VariantType::Null: return false;
        case VariantType::Boolean: return std::get<bool>(v_);
        case VariantType::Integer: return std::get<std::int64_t>(v_) != 0;
        case VariantType::Float: return std::get<double>(v_) != 0;
        case VariantType::Text: {
            // The text is trimmed and compared without case against TRUE and FALSE; anything else
            // must be a number, which reads as true when not zero: " true " gives true, "0" gives
            // false and "0,5" gives true.
            std::string_view t = trimBlanks(textRef());
            auto is = [&](std::string_view w) {
                if (t.size() != w.size()) return false;
                for (size_t i = 0; i < t.size(); ++i)
                    if (std::toupper(static_cast<unsigned char>(t[i])) != w[i]) return false;
                return true;
            };
            if (is("TRUE")) return true;
            if (is("FALSE")) return false;
            double d;
            if (tryParseFloat(t, d)) return d != 0;
            cannotConvert(*this, Wanted::TruthValue);
        }
        default: cannotConvert(*this, Wanted::TruthValue);
    }
}

Bytes Variant::asBytes() const {
    switch (type()) {
        case VariantType::Null: return {};
        case VariantType::Bytes: return std::get<Bytes>(v_);
        // Text becomes its bytes unchanged; every type other than Null, Bytes and Text raises.
        case VariantType::Text: return Bytes(textRef().begin(), textRef().end());
        default: cannotConvert(*this, Wanted::BinaryData);
    }
}

bool Variant::operator==(const Variant& other) const {
    if (isNumeric() && other.isNumeric()) {
        // Two Integers compare exactly, because going through double could merge distinct values
        // above 2^53.
        if (type() == VariantType::Integer && other.type() == VariantType::Integer)
            return std::get<std::int64_t>(v_) == std::get<std::int64_t>(other.v_);
        // An Integer and a Float compare as doubles, so 1 equals 1.0.
        return asFloat() == other.asFloat();
    }
    // Other pairs compare by held type and value: Text "1" differs from Integer 1, and two Nulls
    // are equal.
    return v_ == other.v_;
}

}  // namespace db
