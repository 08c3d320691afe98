#pragma once

#include <optional>
#include <string_view>

#include "platform/db/DateTime.h"
#include "platform/db/Variant.h"

namespace forms {

// What the user typed, read as the value a field or a statement takes. Blank text is no value
// (null); text that is not one raises a conversion error the user can act on, in Portuguese.

// "dd/mm/yyyy": the day at midnight. Every typed date of the screens is read here.
std::optional<db::DateTime> typedDate(std::string_view text);
// Digits with an optional sign: "'1,5' não é um número inteiro válido." otherwise.
db::Variant typedWholeNumber(std::string_view text);
// A decimal with "," or "." before the decimals: "'abc' não é um número válido." otherwise.
db::Variant typedDecimal(std::string_view text);

}  // namespace forms
