#pragma once

#include <climits>
#include <cmath>

#include "platform/db/Variant.h"

// Whole numbers read from the record's decimals (codes of up to the columns' 10 digits, flags,
// configuration values). Each conversion is checked: a value past what the type holds never wraps
// round into another code.

// Cut toward zero, as the system's own conversions do; Null is 0. Not a number, or past a 64-bit
// whole number, raises the conversion error.
inline long long inteiroTruncado(const db::Variant& v) {
    return v.isNull() ? 0 : db::Variant(std::trunc(v.asFloat())).asInteger();
}

// A flag or a configuration value: one past int's range stays past it (it never reads as 0 or 1).
inline int inteiroPequeno(const db::Variant& v) {
    const long long n = inteiroTruncado(v);
    return n < INT_MIN ? INT_MIN : n > INT_MAX ? INT_MAX : static_cast<int>(n);
}
