#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace norvasql {

// Splits a script into statements. A statement ends with ';' at the end of a line, or with a
// line holding only '/', or where a line "-- @statement ..." starts the next one (the corpus
// format). Anonymous blocks (BEGIN ... END;) end only at their END; or at '/'. The ';' that
// ends a plain statement is dropped, the one of END; kept.
std::vector<std::string> splitScript(std::string_view script);

}  // namespace norvasql
