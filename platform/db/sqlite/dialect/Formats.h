#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace db::sqlite::dialect {

// Oracle's text of a number without a format: whole numbers without decimals, ".5" without
// the leading zero.
std::string oracleNumberText(double value);

// TO_CHAR(number, picture): 9 (also #), 0, the separators , . G D, FM, a leading S and a
// trailing MI. The result keeps Oracle's sign position (a blank for positive numbers) and is
// all '#' when the number does not fit. Throws std::invalid_argument for an unknown picture.
std::string formatNumber(double value, std::string_view picture);

// TO_CHAR(date, picture) with DD, MM, YYYY, YY, RR, HH24, HH(12), MI, SS, AM/PM, MON, MONTH,
// DY, DAY, D, DDD, Q, FM, quoted texts and punctuation. `days` counts from 1899-12-30.
std::string formatDate(double days, std::string_view picture);
bool isDatePicture(std::string_view picture);

// TO_DATE(text, picture): the same elements; any punctuation in the text stands for any
// punctuation of the picture, as Oracle reads it ('01/02/2024' with 'DD-MM-YYYY').
// Throws std::invalid_argument with Oracle's message when the text does not match.
double parseDate(std::string_view text, std::string_view picture);

// Reads a number as TO_NUMBER does ('.' as decimal separator, blanks around allowed).
std::optional<double> parseNumber(std::string_view text);

}  // namespace db::sqlite::dialect
