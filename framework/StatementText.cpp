/*
 * Quotes names and texts for a statement, and finds and cuts lines around its markers.
 */
#include "framework/StatementText.h"

namespace framework {
namespace {

// Each quote inside is doubled, so quotedText of a'b gives 'a''b' and the value cannot close the
// literal early.
std::string quoted(std::string_view text, char quote) {
    std::string out(1, quote);
    for (char c : text) {
        if (c == quote) out += quote;
        out += c;
    }
    return out + quote;
}

}  // namespace

std::string quotedIdentifier(std::string_view name) { return quoted(name, '"'); }

std::string quotedText(std::string_view value) { return quoted(value, '\''); }

int lastLineHolding(const std::vector<std::string>& lines, std::string_view marker) {
    int found = -1;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i)
        if (lines[i].find(marker) != std::string::npos) found = i;
    return found;
}

int lastLineHolding(const db::StatementLines& sql, std::string_view marker) {
    return lastLineHolding(sql.lines(), marker);
}

void cutFrom(db::StatementLines& sql, int index) {
    // A negative index, such as the -1 for a marker that is not found, clears the whole statement.
    if (index < 0) index = 0;
    while (sql.count() > index) sql.remove(sql.count() - 1);
}

}  // namespace framework
