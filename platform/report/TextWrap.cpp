/*
 * Wraps text into lines no wider than a width. splitLines cuts at CR, LF or CRLF, then each
 * paragraph is filled word by word at single spaces, and a word too wide on its own is broken
 * between code points. Every paragraph, even an empty one, yields at least one line.
 */
#include "TextWrap.h"

namespace report {

namespace {

// Breaks a word wider than the width at the last character that still fits (at least one).
void breakWord(std::string_view word, double width, const Font& font, const TextMeasurer& measurer,
               std::vector<std::string>& out, std::string& line) {
    // Each pass keeps the first code point even when it alone exceeds the width, so the loop
    // always makes progress.
    while (!word.empty()) {
        size_t end = 0;
        size_t next = codePointLength(static_cast<unsigned char>(word[0]));
        do {
            end = next;
            if (end >= word.size()) break;
            next = end + codePointLength(static_cast<unsigned char>(word[end]));
        } while (measurer.textWidth(font, word.substr(0, next)) <= width);
        // The rest fits, so it becomes the open line that the following words may join.
        if (end >= word.size()) {
            line.assign(word);
            return;
        }
        out.emplace_back(word.substr(0, end));
        word.remove_prefix(end);
    }
}

void wrapParagraph(std::string_view paragraph, double width, const Font& font, const TextMeasurer& measurer,
                   std::vector<std::string>& out) {
    std::string line;
    bool lineStarted = false;
    size_t pos = 0;
    // The <= lets the text after the last space, or an empty paragraph, count as a final word;
    // consecutive spaces give empty words.
    while (pos <= paragraph.size()) {
        size_t space = paragraph.find(' ', pos);
        if (space == std::string_view::npos) space = paragraph.size();
        std::string_view word = paragraph.substr(pos, space - pos);
        pos = space + 1;

        if (lineStarted) {
            std::string candidate = line;
            candidate.append(1, ' ').append(word);
            if (measurer.textWidth(font, candidate) <= width) {
                line = std::move(candidate);
                continue;
            }
            out.push_back(std::move(line));
            line.clear();
        }
        lineStarted = true;
        if (measurer.textWidth(font, word) <= width)
            line.assign(word);
        else
            breakWord(word, width, font, measurer, out, line);
    }
    out.push_back(std::move(line));
}

}  // namespace

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        // A CRLF pair ends one line and does not add an empty one.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    lines.emplace_back(text.substr(start));
    return lines;
}

std::vector<std::string> wrapText(std::string_view text, double width, const Font& font,
                                  const TextMeasurer& measurer) {
    std::vector<std::string> out;
    for (const std::string& paragraph : splitLines(text))
        wrapParagraph(paragraph, width, font, measurer, out);
    return out;
}

}  // namespace report
