#pragma once

#include <string_view>

#include "Style.h"

namespace report {

// Font metrics for the layout, in pixels at 96 per inch. The Qt side answers from the real
// fonts; FixedPitchMeasurer answers without any.
class TextMeasurer {
  public:
    virtual ~TextMeasurer() = default;
    virtual double textWidth(const Font& font, std::string_view utf8) const = 0;
    // Distance from one line's top to the next one's.
    virtual double lineHeight(const Font& font) const = 0;
};

// Every character 0.6 of the point size wide, lines 1.6 of it apart: a 10 pt text is 6 pixels
// per character and 16 per line. Deterministic, for tests.
class FixedPitchMeasurer : public TextMeasurer {
  public:
    double textWidth(const Font& font, std::string_view utf8) const override;
    double lineHeight(const Font& font) const override;
};

// Characters (code points) of a UTF-8 text.
int countCodePoints(std::string_view utf8);
// Byte length of the code point starting at `lead`.
int codePointLength(unsigned char lead);

}  // namespace report
