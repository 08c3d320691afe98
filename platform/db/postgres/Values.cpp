/*
 * Converts values between the engine's Variant and the text the server reads and writes. paramOf
 * turns each Variant kind into a bind parameter. dateTimeOfServerText, heldDateOfServerText and
 * bytesOfServerText parse the ISO date and hex bytea text of results. They throw a conversion
 * error quoting the text when it cannot be read.
 */
#include "Values.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "../Error.h"

namespace db::postgres {
namespace {

std::string isoText(DateTime value) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    value.decode(y, mo, d);
    value.decodeTime(h, mi, s, ms);
    char text[40];
    // Millisecond precision, e.g. "2026-01-05 07:08:09.010".
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", y, mo, d, h, mi, s, ms);
    return text;
}

std::string numberText(double value) {
    // numeric has no infinities; Oracle's NUMBER neither.
    if (!std::isfinite(value)) throwConversion("The number " + std::to_string(value) + " cannot be stored");
    char text[64];
    // std::to_chars without a format gives the shortest text that reads back as the same double,
    // so 0.1 is sent as "0.1".
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end);
}

[[noreturn]] void unreadable(const char* what, std::string_view text) {
    throwConversion(std::string("The server sent ") + what + " the engine cannot read: " + std::string(text));
}

// Reads exactly `digits` digits at `at`.
bool digitsAt(std::string_view text, size_t at, size_t digits, int& out) {
    // Fails without reading past the text when fewer than `digits` characters remain, and on any
    // non-digit; no sign is accepted.
    if (at + digits > text.size()) return false;
    out = 0;
    for (size_t i = at; i < at + digits; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Param paramOf(const Variant& value) {
    switch (value.type()) {
        case VariantType::Null: return Param::null();
        case VariantType::Integer: return Param::text(std::to_string(value.asInteger()));
        case VariantType::Float: return Param::text(numberText(value.asFloat()));
        case VariantType::DateTime: return Param::text(isoText(value.asDateTime()));
        // Oracle has no boolean: a flag is the number 1 or 0.
        case VariantType::Boolean: return Param::text(value.asBoolean() ? "1" : "0");
        case VariantType::Text: return value.textRef().empty() ? Param::null() : Param::text(value.textRef());
        case VariantType::Bytes:
            // The bytes are copied into a string sent in binary format, so an empty byte value is
            // still a non-NULL empty value.
            return Param::binary(std::string(value.bytesRef().begin(), value.bytesRef().end()));
    }
    return Param::null();
}

DateTime dateTimeOfServerText(std::string_view text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // The date part must be exactly YYYY-MM-DD and a real calendar date; a lone date leaves the
    // time at midnight.
    if (!digitsAt(text, 0, 4, y) || text.size() < 10 || text[4] != '-' || !digitsAt(text, 5, 2, mo) ||
        text[7] != '-' || !digitsAt(text, 8, 2, d) || !isValidDate(y, mo, d))
        unreadable("a date", text);
    size_t at = 10;
    // A blank at position 10 means a time follows as HH:MM:SS at fixed positions 11 to 18.
    if (at < text.size() && text[at] == ' ') {
        if (!digitsAt(text, 11, 2, h) || text.size() < 19 || text[13] != ':' || !digitsAt(text, 14, 2, mi) ||
            text[16] != ':' || !digitsAt(text, 17, 2, s))
            unreadable("a date", text);
        at = 19;
    }
    int micro = 0;
    if (at < text.size() && text[at] == '.') {
        // Each fraction digit is worth a tenth of the one before, starting at 100000 microseconds.
        // From the seventh digit on the scale is 0, so extra digits add nothing: ".1234567" gives
        // 123456.
        int scale = 100000;
        for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, scale /= 10)
            micro += (text[at] - '0') * scale;
    }
    // A time zone offset may follow; anything else (BC, infinity) has no Oracle DATE.
    if (at < text.size() && text[at] != '+' && text[at] != '-') unreadable("a date", text);
    if (h > 23 || mi > 59 || s > 59) unreadable("a date", text);
    // Rounds to the nearest millisecond: 123456 microseconds gives 123, and 999600 gives 1000.
    const int ms = (micro + 500) / 1000;
    // A fraction rounding up to a full second adds 1/86400 of a day to the whole-second value, so
    // 23:59:59.9996 carries into the next day's midnight.
    if (ms == 1000) return DateTime(DateTime::fromParts(y, mo, d, h, mi, s).days() + 1.0 / 86400);
    return DateTime::fromParts(y, mo, d, h, mi, s, ms);
}

std::optional<DateTime> heldDateOfServerText(std::string_view text) {
    if (text == "infinity" || text == "-infinity") return std::nullopt;
    if (text.size() >= 3 && text.substr(text.size() - 3) == " BC") return std::nullopt;
    // A year of five digits or more: the fifth character is no '-' but a digit.
    if (text.size() > 4 && text[4] >= '0' && text[4] <= '9') return std::nullopt;
    return dateTimeOfServerText(text);
}

Bytes bytesOfServerText(std::string_view text) {
    // The "\x" prefix is two characters, so an even total length means whole bytes follow. An
    // error quotes only the first 40 characters.
    if (text.size() < 2 || text[0] != '\\' || text[1] != 'x' || text.size() % 2 != 0)
        unreadable("a binary value", text.substr(0, 40));
    Bytes bytes((text.size() - 2) / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const int high = hexValue(text[2 + 2 * i]);
        const int low = hexValue(text[3 + 2 * i]);
        if (high < 0 || low < 0) unreadable("a binary value", text.substr(0, 40));
        bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return bytes;
}

}  // namespace db::postgres
