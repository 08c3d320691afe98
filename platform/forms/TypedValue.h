#pragma once

#include <optional>
#include <string_view>

#include "platform/db/DateTime.h"
#include "platform/db/Variant.h"

namespace forms {

// What the user typed, read as the value a field or a statement takes. Blank text is no value
// (null); text that is not one raises the conversion error, which the application words in the
// screen's language ("'abc' não é um número inteiro válido").

// "dd/mm/yyyy" (or "dd/mm/yy", the year within 50 years of today): the day at midnight. Every
// typed date of the screens is read here.
std::optional<db::DateTime> typedDate(std::string_view text);
// Digits with an optional sign.
db::Variant typedWholeNumber(std::string_view text);
// A decimal with "," or "." before the decimals.
db::Variant typedDecimal(std::string_view text);

}  // namespace forms
