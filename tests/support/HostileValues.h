#pragma once

#include <string>
#include <vector>

#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "platform/forms/UserInput.h"

// What a careless or hostile user may type into any field: every window's fields are driven
// through this one table.
namespace hostile {

struct Value {
    const char* name;
    std::string text;  // "\n" stands for a line break
};

inline const std::vector<Value>& values() {
    static const std::vector<Value> v = {
        {"quotes", "D'Ávila \"x\" `y`"},
        {"quote that closes the literal", "x' OR '1'='1"},
        {"statement after a quote", "'; DROP TABLE NORVA_MAT.SOLICITACAO_COMPRA; --"},
        {"comment markers", "/* Clausula WHERE */ -- */ /* Clausula ORDER BY */"},
        {"10,000 characters", std::string(10000, '9')},
        {"NUL", std::string("ab\0cd", 5)},
        {"line breaks", "linha 1\nlinha 2\n"},
        {"non-Latin", "Ελληνικά кириллица 日本語 العربية"},
        {"emoji", "😀👍🏽 ok"},
        {"beyond 64 bits", "99999999999999999999999"},
        {"below the smallest 64-bit", "-9223372036854775809"},
        {"1e308", "1e308"},
        {"31/02/2026", "31/02/2026"},
        {"00/00/0000", "00/00/0000"},
        {"31/12/9999", "31/12/9999"},
    };
    return v;
}

// Types the text into the control as the user would: the focus arrives with the text selected;
// a line break is the Enter key in a multi-line box and a character a single-line edit has no
// place for.
inline void typeInto(forms::Control& control, const std::string& text) {
    forms::user::type(control, "");
    forms::Form& form = *control.form();
    std::string piece;
    for (char c : text) {
        if (c != '\n') {
            piece += c;
            continue;
        }
        forms::user::typeText(form, piece);
        piece.clear();
        if (control.isMultiLine())
            forms::user::press(form, {forms::vk::Return}, U'\r');
        else
            forms::user::typeText(form, "\n");
    }
    forms::user::typeText(form, piece);
}

// What an edit keeps of the typed text: no control characters, line breaks only in a
// multi-line box, at most `maxLength` characters (0: no limit).
inline std::string kept(const std::string& text, bool multiLine, int maxLength) {
    std::string out;
    int characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool lineBreak = c == '\n' && multiLine;
        if (c < 0x20 && !lineBreak) continue;
        const bool starts = (c & 0xC0) != 0x80;
        if (starts && maxLength > 0 && characters == maxLength) break;
        if (starts) ++characters;
        out += static_cast<char>(c);
    }
    return out;
}

// A message the user can act on, not the text of an internal failure.
inline bool userMessage(const std::string& text) {
    if (text.empty() || text.size() > 300) return false;
    for (const char* internal :
         {"ORA-", "SQLITE", "sqlite", "syntax", "std::", "basic_string", "stoi", "stod", "out_of_range",
          "Unknown error", "near \"", "no such", "unrecognized", "constraint", "bind", "column"})
        if (text.find(internal) != std::string::npos) return false;
    return true;
}

}  // namespace hostile
