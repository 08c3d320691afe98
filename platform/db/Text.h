#pragma once

#include <string>
#include <string_view>

#include "Api.h"

namespace db {

// ASCII-only case handling: the database's identifiers and the library's names are ASCII, and
// the ERP upper-cases only the letters a to z.
DB_API std::string upperAscii(std::string_view s);
DB_API std::string lowerAscii(std::string_view s);
DB_API bool equalsNoCase(std::string_view a, std::string_view b);
// `word` (ASCII letters compared without case) anywhere in `text`.
DB_API bool containsNoCase(std::string_view text, std::string_view word);
DB_API std::string trimBlanks(std::string_view s);

}  // namespace db
