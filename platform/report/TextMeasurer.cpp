/*
 * Counts UTF-8 code points from their lead bytes and measures text as if every character had the
 * same width.
 */
#include "TextMeasurer.h"

namespace report {

int codePointLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;  // a stray continuation byte counts as one character
}

int countCodePoints(std::string_view utf8) {
    int count = 0;
    // The index steps by each lead byte's length, so a sequence cut off at the end still counts as
    // one character.
    for (size_t i = 0; i < utf8.size(); i += codePointLength(static_cast<unsigned char>(utf8[i]))) ++count;
    return count;
}

double FixedPitchMeasurer::textWidth(const Font& font, std::string_view utf8) const {
    // Five characters at 10 pt: 5 × 0.6 × 10 = 30 pixels.
    return countCodePoints(utf8) * 0.6 * font.pointSize;
}

double FixedPitchMeasurer::lineHeight(const Font& font) const { return 1.6 * font.pointSize; }

}  // namespace report
