#pragma once

#include <string>

#include "Api.h"
#include "Error.h"

namespace db {

// What a value was to be read as.
enum class Wanted { WholeNumber, Number, Date, TimeOfDay, TruthValue, BinaryData };

// A value that could not be read as the kind wanted. The message is the engine's English one; a
// screen words it in its own language from the facts kept here.
class DB_API ConversionError : public Error {
  public:
    // `value` as given (empty for a time of day), `field` the field it was meant for, if any.
    ConversionError(Wanted wanted, std::string value, std::string field, const std::string& message);
    Wanted wanted() const noexcept { return wanted_; }
    const std::string& value() const noexcept { return value_; }
    const std::string& field() const noexcept { return field_; }

  private:
    Wanted wanted_;
    std::string value_;
    std::string field_;
};

// Raises the conversion error with its English message: "'abc' is not a valid date[ for field X]".
[[noreturn]] DB_API void throwConversion(Wanted wanted, const std::string& value,
                                         const std::string& field = {});

}  // namespace db
