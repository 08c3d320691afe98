#pragma once

#include <optional>
#include <string_view>

#include "../Api.h"
#include "../DateTime.h"
#include "../Variant.h"
#include "RawConnection.h"

namespace db::postgres {

// An engine value as a bind parameter. Oracle keeps no empty texts, so "" travels as NULL; an
// empty binary value stays a value. Numbers and dates go as the text numeric and timestamp read.
DB_API Param paramOf(const Variant& value);

// A date or timestamp as the server writes it with DateStyle ISO: "2026-12-15",
// "2026-12-15 10:30:00[.ffffff]", a timestamptz with its offset ("+00", "-03:30"), which is left
// aside: the value is the session's wall-clock time. Fractions round to the millisecond.
DB_API DateTime dateTimeOfServerText(std::string_view text);

// The same, or nothing for a value the server holds and Oracle's DATE does not: 'infinity',
// '-infinity', a year past 9999 or one before Christ (stored by another program).
DB_API std::optional<DateTime> heldDateOfServerText(std::string_view text);

// A bytea as the server writes it in hex: "\x0a1b...".
DB_API Bytes bytesOfServerText(std::string_view text);

}  // namespace db::postgres
