/*
 * Small UTF-8 helpers for typed text: append one code point, remove the last whole character, and
 * count characters. All three rely on continuation bytes having the bit pattern 10xxxxxx.
 */
#pragma once

#include <string>

namespace forms {

// Typing into a UTF-8 text, one code point at a time.
inline void appendUtf8(std::string& s, char32_t cp) {
    // The range picks the byte count. For example, U+00E9 is below 0x800 and becomes
    // 0xC0|(0xE9>>6)=0xC3 followed by 0x80|(0xE9&0x3F)=0xA9.
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

inline void eraseLastChar(std::string& s) {
    while (!s.empty()) {
        unsigned char c = static_cast<unsigned char>(s.back());
        s.pop_back();
        // Continuation bytes are popped until the lead byte is popped; for "é" that is 0xA9 and
        // then 0xC3. An empty string is left as it is.
        if ((c & 0xC0) != 0x80) break;
    }
}

// Characters, not bytes: what a length limit counts.
inline size_t utf8Length(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace forms
