#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Style.h"
#include "TextMeasurer.h"

namespace report {

// The lines of a text as written: split at CR LF, LF or a lone CR.
std::vector<std::string> splitLines(std::string_view text);

// The lines of a text broken to fit `width`: at line breaks, then between words, and inside a
// word only when the word alone is wider than the width. Never fewer than one line.
std::vector<std::string> wrapText(std::string_view text, double width, const Font& font,
                                  const TextMeasurer& measurer);

}  // namespace report
