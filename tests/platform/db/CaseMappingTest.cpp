/*
 * Checks db::upperCase, lowerCase and initCap on UTF-8 text, along with the per-character upperOf
 * and lowerOf. The tests run from whole Portuguese and Spanish phrases, through every Latin-1 and
 * Latin Extended-A capital, to malformed byte sequences and an exhaustive sweep of ASCII bytes.
 * The local utf8 helper builds one-character strings for the pairing test. byteWise in the last
 * test is the plain per-byte reference that the eight-bytes-at-a-time path is compared against.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/db/CaseMapping.h"

using db::initCap;
using db::lowerCase;
using db::upperCase;

namespace {

// Encodes a code point below U+10000 as one to three UTF-8 bytes, which is enough for the U+00C0
// to U+017F range the pairing test walks.
std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

}  // namespace

TEST(CaseMapping, PortugueseAndSpanishWords) {
    struct Case {
        const char *text, *upper, *lower, *initCap;
    };
    const Case cases[] = {
        {"flexível", "FLEXÍVEL", "flexível", "Flexível"},
        {"Ação", "AÇÃO", "ação", "Ação"},
        {"INDÚSTRIA SÃO JOÃO", "INDÚSTRIA SÃO JOÃO", "indústria são joão", "Indústria São João"},
        {"pão de açúcar", "PÃO DE AÇÚCAR", "pão de açúcar", "Pão De Açúcar"},
        {"órgão à vista, ônibus", "ÓRGÃO À VISTA, ÔNIBUS", "órgão à vista, ônibus", "Órgão À Vista, Ônibus"},
        {"pingüim", "PINGÜIM", "pingüim", "Pingüim"},
        {"ÊXITO È", "ÊXITO È", "êxito è", "Êxito È"},
        {"señor niño", "SEÑOR NIÑO", "señor niño", "Señor Niño"},
        {"¿Qué pasó? ¡ÁRBOL!", "¿QUÉ PASÓ? ¡ÁRBOL!", "¿qué pasó? ¡árbol!", "¿Qué Pasó? ¡Árbol!"},
        {"d'ávila-ñandú", "D'ÁVILA-ÑANDÚ", "d'ávila-ñandú", "D'Ávila-Ñandú"},
        {"2ª via nº 10", "2ª VIA Nº 10", "2ª via nº 10", "2ª Via Nº 10"},
        {"straße", "STRAßE", "straße", "Straße"},  // no single capital: stays, as in Oracle
        {"ÿ œuvre Łódź", "Ÿ ŒUVRE ŁÓDŹ", "ÿ œuvre łódź", "Ÿ Œuvre Łódź"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(upperCase(c.text), c.upper) << c.text;
        EXPECT_EQ(lowerCase(c.text), c.lower) << c.text;
        EXPECT_EQ(initCap(c.text), c.initCap) << c.text;
    }
}

// Every capital of Latin-1 and Latin Extended-A has its small letter and back again.
TEST(CaseMapping, LatinCapitalsAndSmallLettersPairUp) {
    int pairs = 0;
    for (char32_t c = 0xC0; c <= 0x17F; ++c) {
        const char32_t small = db::lowerOf(c);
        // Code points that lowerOf leaves unchanged have no small letter and are not counted as
        // pairs.
        if (small == c || c == 0x130) continue;  // I with dot becomes the plain i
        EXPECT_EQ(db::upperOf(small), c) << std::hex << static_cast<unsigned>(c);
        // The round trip also goes through the string functions, not only the per-character ones.
        EXPECT_EQ(upperCase(lowerCase(utf8(c))), utf8(c)) << std::hex << static_cast<unsigned>(c);
        ++pairs;
    }
    EXPECT_EQ(pairs, 30 + 62);  // Latin-1 (the sign × is no letter) and Latin Extended-A
    EXPECT_EQ(lowerCase("\u0130"), "i");
    // Signs, and letters with no single-character counterpart, map to themselves in both
    // directions.
    for (char32_t c : {U'×', U'÷', U'ß', U'ĸ', U'ŉ', U'€', U'ª'}) {
        EXPECT_EQ(db::upperOf(c), c);
        EXPECT_EQ(db::lowerOf(c), c);
    }
    EXPECT_EQ(upperCase("ı ſ µ"), "I S \u039C");
    EXPECT_EQ(lowerCase("İ ΣΑΛΑΜΆΝΔΡΑ ЖУРНАЛ ẞ"), "i σαλαμάνδρα журнал ß");
}

TEST(CaseMapping, BytesThatAreNotUtf8StayAndTheTextNeverGrows) {
    // Each text holds bytes that do not form valid UTF-8. Only the ASCII letters around them are
    // raised; every other byte is kept as it is.
    const std::string bad[] = {"a\xC3",         "\xC3(b",   "\xE9t\xE9", "\xF0\x9F\x98",
                               "\xED\xA0\x80x", "\xC0\xAF", "\xFF"};
    for (const std::string& text : bad) {
        std::string expected = text;
        for (char& ch : expected)
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
        EXPECT_EQ(upperCase(text), expected);
    }
    EXPECT_EQ(upperCase("emoji 😀 ok"), "EMOJI 😀 OK");
    // Some case mappings change a character's byte length, and these texts check that neither
    // direction makes the result longer.
    for (const char* text : {"ıſ", "\u0130 \u212A \u212B \u2126 \u1E9E", "ÿŸ"}) {
        EXPECT_LE(upperCase(text).size(), std::string(text).size());
        EXPECT_LE(lowerCase(text).size(), std::string(text).size());
    }
    EXPECT_EQ(upperCase(""), "");
}

// ASCII is changed eight bytes at a time: every ASCII byte, at every place of texts of every
// length around those eight, and a letter that is not ASCII at every place, give what changing
// each character alone gives.
TEST(CaseMapping, EveryAsciiByteAtEveryPlaceOfAText) {
    // This is the reference: each byte is changed on its own, and only if it is an ASCII letter.
    const auto byteWise = [](const std::string& text, bool upper) {
        std::string out;
        for (char ch : text) {
            if (upper && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
            if (!upper && ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
            out += ch;
        }
        return out;
    };
    for (size_t length = 1; length <= 20; ++length) {
        for (size_t at = 0; at < length; ++at) {
            for (int c = 1; c < 0x80; ++c) {
                std::string text(length, 'q');
                // Every third character is the capital Q, so each text mixes both cases before the
                // probe byte is placed.
                for (size_t i = 0; i < length; i += 3) text[i] = 'Q';
                text[at] = static_cast<char>(c);
                ASSERT_EQ(upperCase(text), byteWise(text, true)) << length << " " << at << " " << c;
                ASSERT_EQ(lowerCase(text), byteWise(text, false)) << length << " " << at << " " << c;
            }
            std::string accented(length, 'x');
            // The two-byte ç makes the text one byte longer than length, so the letter falls on
            // and across the eight-byte boundaries.
            accented.replace(at, 1, "ç");
            std::string raised(length, 'X');
            raised.replace(at, 1, "Ç");
            EXPECT_EQ(upperCase(accented), raised) << length << " " << at;
            EXPECT_EQ(lowerCase(raised), accented) << length << " " << at;
        }
    }
}
