#include "ConversionError.h"

namespace db {

ConversionError::ConversionError(Wanted wanted, std::string value, std::string field,
                                 const std::string& message)
    : Error(ErrorKind::Conversion, message),
      wanted_(wanted),
      value_(std::move(value)),
      field_(std::move(field)) {}

void throwConversion(Wanted wanted, const std::string& value, const std::string& field) {
    const char* what = "";
    switch (wanted) {
        case Wanted::WholeNumber: what = "a valid whole number"; break;
        case Wanted::Number: what = "a valid number"; break;
        case Wanted::Date: what = "a valid date"; break;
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
