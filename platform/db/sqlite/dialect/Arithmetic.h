#pragma once

namespace db::sqlite {
struct ConnectionContext;
}

namespace db::sqlite::dialect {

// Registers ORA_ARITH(a, '+', b, '*', c, ...), the function that the translator makes of every
// chain of + - * /: products first, then sums, from the left, with Oracle's rules. A date plus or
// minus a number is a date (marked as the date functions mark theirs) and must stay within the
// years 1 to 9999; two dates subtract to days; whole numbers stay whole; NULL gives NULL; a
// result beyond Oracle's NUMBER (1E126) or a division by zero is an error. ORA_AS_DATE(column)
// marks a column declared DATE as a date.
void registerArithmetic(ConnectionContext& context);

}  // namespace db::sqlite::dialect
