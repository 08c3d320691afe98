/*
 * Raises conversion errors: throwConversion shortens the value that failed, words an English
 * message from the kind wanted and the field, and throws a ConversionError that keeps those facts
 * for a screen to word its own.
 */
#include "ConversionError.h"

namespace db {

ConversionError::ConversionError(Wanted wanted, std::string value, std::string field,
                                 const std::string& message)
    : Error(ErrorKind::Conversion, message),
      wanted_(wanted),
      value_(std::move(value)),
      field_(std::move(field)) {}

namespace {

// A message names the value by its beginning: a long paste must not make a box wider than the
// screen.
constexpr std::size_t kShownCharacters = 40;

std::string shown(const std::string& value) {
    std::size_t characters = 0, end = 0;
    // Counts characters, not bytes, by skipping UTF-8 continuation bytes (10xxxxxx), and stops at
    // the byte where the 41st character begins. A 50-letter ASCII value keeps 40 letters plus
    // "...", while one of exactly 40 comes back whole.
    for (; end < value.size(); ++end)
        if ((static_cast<unsigned char>(value[end]) & 0xC0) != 0x80 && characters++ == kShownCharacters)
            break;
    return end < value.size() ? value.substr(0, end) + "..." : value;
}

}  // namespace

void throwConversion(Wanted wanted, const std::string& given, const std::string& field) {
    const std::string value = shown(given);
    const char* what = "";
    switch (wanted) {
        case Wanted::WholeNumber: what = "a valid whole number"; break;
        case Wanted::Number: what = "a valid number"; break;
        case Wanted::Date: what = "a valid date"; break;
        // A time of day gets a fixed message that names neither the value nor the field.
        case Wanted::TimeOfDay: throw ConversionError(wanted, value, field, "Invalid time of day");
        case Wanted::TruthValue: what = "a valid truth value"; break;
        case Wanted::BinaryData: what = "valid binary data"; break;
    }
    std::string message = "'" + value + "' is not ";
    message += what;
    if (!field.empty()) message += " for field " + field;
    throw ConversionError(wanted, value, field, message);
}

}  // namespace db
