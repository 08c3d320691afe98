/*
 * Keeps a statement's text as a list of lines and reports each edit through the optional callback
 * given at construction. Every editing method changes the list first and then calls that callback
 * once, so the owner already sees the new lines when it is called. text() joins the lines with
 * CRLF and setText splits such text back into lines.
 */
#include "StatementLines.h"

#include "Error.h"

namespace db {

void StatementLines::add(std::string_view line) {
    lines_.emplace_back(line);
    changed();
}

void StatementLines::insert(int index, std::string_view line) {
    // The index may equal count(), which appends the line at the end.
    if (index < 0 || index > count()) throw Error(ErrorKind::Usage, "Line index out of range");
    lines_.insert(lines_.begin() + index, std::string(line));
    changed();
}

void StatementLines::remove(int index) {
    if (index < 0 || index >= count()) throw Error(ErrorKind::Usage, "Line index out of range");
    lines_.erase(lines_.begin() + index);
    changed();
}

void StatementLines::set(int index, std::string_view line) {
    if (index < 0 || index >= count()) throw Error(ErrorKind::Usage, "Line index out of range");
    lines_[index] = std::string(line);
    changed();
}

void StatementLines::clear() {
    lines_.clear();
    changed();
}

void StatementLines::setText(std::string_view text) {
    lines_.clear();
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A CRLF pair counts as one break, and a lone CR or LF counts as one break each, so
        // "a\r\nb\n\nc" gives a, b, an empty line, and c.
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines_.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // A trailing break adds no empty line, so setText(text()) gives back the same lines; ["a", ""]
    // becomes "a\r\n\r\n" and splits back into a and an empty line.
    if (!line.empty()) lines_.push_back(line);
    // The callback runs once for the whole text, not once per line.
    changed();
}

int StatementLines::find(std::string_view line) const {
    for (int i = 0; i < count(); ++i)
        if (lines_[i] == line) return i;
    return -1;
}

std::string StatementLines::text() const {
    std::string out;
    for (const auto& l : lines_) {
        out += l;
        out += "\r\n";
    }
    return out;
}

}  // namespace db
