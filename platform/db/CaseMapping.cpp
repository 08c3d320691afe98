#include "CaseMapping.h"

#include <cstdint>
#include <cstring>

namespace db {
namespace {

// Which code points of a range change: all of them, or every other one (Latin Extended-A and
// Cyrillic pair a capital with the small letter after it).
enum class Step { All, Even, Odd };

struct Range {
    char32_t first, last;
    Step step;
    int delta;
};

// Unicode's simple case mappings of the blocks covered; a single code point is a range of one.
constexpr Range kToUpper[] = {
    {0x00B5, 0x00B5, Step::All, 0x039C - 0x00B5},  // micro sign
    {0x00E0, 0x00F6, Step::All, -32},
    {0x00F8, 0x00FE, Step::All, -32},
    {0x00FF, 0x00FF, Step::All, 0x0178 - 0x00FF},
    {0x0100, 0x012F, Step::Odd, -1},
    {0x0131, 0x0131, Step::All, 'I' - 0x0131},  // dotless i
    {0x0132, 0x0137, Step::Odd, -1},
    {0x0139, 0x0148, Step::Even, -1},
    {0x014A, 0x0177, Step::Odd, -1},
    {0x017A, 0x017E, Step::Even, -1},
    {0x017F, 0x017F, Step::All, 'S' - 0x017F},  // long s
    {0x03AC, 0x03AC, Step::All, 0x0386 - 0x03AC},
    {0x03AD, 0x03AF, Step::All, -37},
    {0x03B1, 0x03C1, Step::All, -32},
    {0x03C2, 0x03C2, Step::All, 0x03A3 - 0x03C2},  // final sigma
    {0x03C3, 0x03CB, Step::All, -32},
    {0x03CC, 0x03CC, Step::All, 0x038C - 0x03CC},
    {0x03CD, 0x03CE, Step::All, -63},
    {0x0430, 0x044F, Step::All, -32},
    {0x0450, 0x045F, Step::All, -80},
    {0x0460, 0x0481, Step::Odd, -1},
    {0x048A, 0x04BF, Step::Odd, -1},
    {0x04C1, 0x04CE, Step::Even, -1},
    {0x04CF, 0x04CF, Step::All, 0x04C0 - 0x04CF},
    {0x04D0, 0x052F, Step::Odd, -1},
    {0x1E00, 0x1E95, Step::Odd, -1},
    {0x1EA0, 0x1EFF, Step::Odd, -1},
};

constexpr Range kToLower[] = {
    {0x00C0, 0x00D6, Step::All, 32},
    {0x00D8, 0x00DE, Step::All, 32},
    {0x0100, 0x012F, Step::Even, 1},
    {0x0130, 0x0130, Step::All, 'i' - 0x0130},  // capital I with dot
    {0x0132, 0x0137, Step::Even, 1},
    {0x0139, 0x0148, Step::Odd, 1},
    {0x014A, 0x0177, Step::Even, 1},
    {0x0178, 0x0178, Step::All, 0x00FF - 0x0178},
    {0x0179, 0x017E, Step::Odd, 1},
    {0x0386, 0x0386, Step::All, 0x03AC - 0x0386},
    {0x0388, 0x038A, Step::All, 37},
    {0x038C, 0x038C, Step::All, 0x03CC - 0x038C},
    {0x038E, 0x038F, Step::All, 63},
    {0x0391, 0x03A1, Step::All, 32},
    {0x03A3, 0x03AB, Step::All, 32},
    {0x0400, 0x040F, Step::All, 80},
    {0x0410, 0x042F, Step::All, 32},
    {0x0460, 0x0481, Step::Even, 1},
    {0x048A, 0x04BF, Step::Even, 1},
    {0x04C0, 0x04C0, Step::All, 0x04CF - 0x04C0},
    {0x04C1, 0x04CE, Step::Odd, 1},
    {0x04D0, 0x052F, Step::Even, 1},
    {0x1E00, 0x1E95, Step::Even, 1},
    {0x1E9E, 0x1E9E, Step::All, 0x00DF - 0x1E9E},  // capital sharp s
    {0x1EA0, 0x1EFF, Step::Even, 1},
    {0x2126, 0x2126, Step::All, 0x03C9 - 0x2126},  // ohm sign
    {0x212A, 0x212A, Step::All, 'k' - 0x212A},     // kelvin sign
    {0x212B, 0x212B, Step::All, 0x00E5 - 0x212B},  // angstrom sign
};

template <std::size_t N>
char32_t mapped(const Range (&table)[N], char32_t c) {
    for (const Range& r : table) {
        if (c < r.first) break;  // the tables are in code point order
        if (c > r.last) continue;
        const bool even = c % 2 == 0;
        if (r.step == Step::All || (r.step == Step::Even) == even)
            return static_cast<char32_t>(static_cast<int>(c) + r.delta);
        break;
    }
    return c;
}

// Letters and digits make words for INITCAP; punctuation, blanks and symbols end them.
bool isWordCharacter(char32_t c) {
    if (c < 0x80) return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
    if (c < 0xC0) return c == 0xAA || c == 0xB5 || c == 0xBA;
    if (c == 0xD7 || c == 0xF7) return false;
    if (c >= 0x2000 && c <= 0x2BFF) return false;  // punctuation, symbols, arrows, shapes
    if (c >= 0x3000 && c <= 0x303F) return false;
    return true;
}

// One code point from UTF-8 at `p`; `length` 0 when the bytes are not a well-formed sequence.
char32_t decode(const unsigned char* p, std::size_t available, std::size_t& length) {
    length = 0;
    const unsigned char b = p[0];
    std::size_t n;
    char32_t c, minimum;
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2, c = b & 0x1F, minimum = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3, c = b & 0x0F, minimum = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4, c = b & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (n > available) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        c = (c << 6) | (p[i] & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    length = n;
    return c;
}

std::size_t encode(char32_t c, char* out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

char asciiUpper(unsigned char c) {
    return static_cast<char>(static_cast<unsigned>(c - 'a') < 26u ? c - 32 : c);
}
char asciiLower(unsigned char c) {
    return static_cast<char>(static_cast<unsigned>(c - 'A') < 26u ? c + 32 : c);
}

// Eight ASCII bytes at once, without a branch per byte: each byte from `first` to `last` gets its
// high bit set in the mask (no byte is above 0x7F, so no sum carries into the next byte), and that
// bit shifted down to 0x20 flips the letter's case.
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;  // the high bit of each of eight bytes

template <unsigned char First, unsigned char Last>
std::uint64_t flipCaseOfRange(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    const std::uint64_t fromFirst = word + (0x80 - First) * kOnes;
    const std::uint64_t pastLast = word + (0x80 - Last - 1) * kOnes;
    return word ^ (((fromFirst & ~pastLast) & kHighBits) >> 2);
}

template <LetterCase To>
std::uint64_t asciiWordCase(std::uint64_t word) {
    if constexpr (To == LetterCase::Upper) return flipCaseOfRange<'a', 'z'>(word);
    return flipCaseOfRange<'A', 'Z'>(word);
}

// Changes the ASCII bytes from `i` on, eight at a time while they last; returns where the first
// byte that is not ASCII stands, or `size`.
template <LetterCase To>
std::size_t changeAsciiRun(const unsigned char* p, std::size_t size, std::size_t i, char* out,
                           std::size_t& written) {
    for (; i + 8 <= size; i += 8, written += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        if (word & kHighBits) break;
        word = asciiWordCase<To>(word);
        std::memcpy(out + written, &word, 8);
    }
    for (; i < size && p[i] < 0x80; ++i)
        out[written++] = To == LetterCase::Upper ? asciiUpper(p[i]) : asciiLower(p[i]);
    return i;
}

// Most text is ASCII: a run of it is changed without decoding; a letter beyond it is decoded,
// mapped and encoded again.
template <LetterCase To>
std::size_t changeCaseTo(const unsigned char* p, std::size_t size, char* out) {
    std::size_t written = 0;
    bool inWord = false;
    for (std::size_t i = 0; i < size;) {
        if constexpr (To != LetterCase::InitCap) {
            i = changeAsciiRun<To>(p, size, i, out, written);
            if (i == size) break;
        }
        const unsigned char b = p[i];
        std::size_t length = 1;
        const char32_t c = b < 0x80 ? b : decode(p + i, size - i, length);
        if (length == 0) {  // not UTF-8: the byte stays, and ends a word
            out[written++] = static_cast<char>(b);
            inWord = false;
            ++i;
            continue;
        }
        char32_t result;
        if constexpr (To == LetterCase::Upper) {
            result = upperOf(c);
        } else if constexpr (To == LetterCase::Lower) {
            result = lowerOf(c);
        } else {
            result = inWord ? lowerOf(c) : upperOf(c);
            inWord = isWordCharacter(c);
        }
        written += encode(result, out + written);
        i += length;
    }
    return written;
}

std::string changed(std::string_view text, LetterCase to) {
    std::string out(text.size(), '\0');
    out.resize(changeCase(text, to, out.data()));
    return out;
}

}  // namespace

char32_t upperOf(char32_t c) {
    if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 32 : c;
    return mapped(kToUpper, c);
}

char32_t lowerOf(char32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
    return mapped(kToLower, c);
}

std::size_t changeCase(std::string_view text, LetterCase to, char* out) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    switch (to) {
        case LetterCase::Upper: return changeCaseTo<LetterCase::Upper>(p, text.size(), out);
        case LetterCase::Lower: return changeCaseTo<LetterCase::Lower>(p, text.size(), out);
        case LetterCase::InitCap: return changeCaseTo<LetterCase::InitCap>(p, text.size(), out);
    }
    return 0;
}

std::string upperCase(std::string_view text) { return changed(text, LetterCase::Upper); }
std::string lowerCase(std::string_view text) { return changed(text, LetterCase::Lower); }
std::string initCap(std::string_view text) { return changed(text, LetterCase::InitCap); }

}  // namespace db
