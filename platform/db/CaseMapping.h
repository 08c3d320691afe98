#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "Api.h"

namespace db {

// Letter case of UTF-8 text as Oracle's UPPER, LOWER and INITCAP change it: one code point for
// one, every letter of Latin-1 and Latin Extended-A (all of Portuguese and Spanish), and Greek,
// Cyrillic and Latin Extended Additional as well. Other characters, and bytes that are not
// UTF-8, stay as they are. The result is never longer than the text.
DB_API char32_t upperOf(char32_t c);
DB_API char32_t lowerOf(char32_t c);

DB_API std::string upperCase(std::string_view text);
DB_API std::string lowerCase(std::string_view text);
// Each word's first letter in capitals and its other letters small; words are runs of letters
// and digits.
DB_API std::string initCap(std::string_view text);

// The same into `out`, which has room for text.size() bytes; returns the bytes written.
enum class LetterCase { Upper, Lower, InitCap };
DB_API std::size_t changeCase(std::string_view text, LetterCase to, char* out);

}  // namespace db
