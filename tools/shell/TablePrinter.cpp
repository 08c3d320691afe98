/*
 * Renders an open dataset as a plain text table. printTable first reads every row into strings,
 * because each column's width depends on its widest cell. It then prints the header, a rule, the
 * rows and a row count. cellText turns each field into a single-line string. displayWidth and
 * padded align columns by UTF-8 characters rather than bytes. The dataset is walked from first()
 * until eof(), so its cursor ends past the last row.
 */
#include "TablePrinter.h"

#include <algorithm>
#include <string>
#include <vector>

namespace norvasql {
namespace {

std::string cellText(const db::Field& f) {
    // NULL prints as an empty cell, which cannot be told apart from an empty text.
    if (f.isNull()) return {};
    switch (f.kind()) {
        case db::FieldKind::DateTime: return f.asDateTime().toString();
        // Blobs show their size in bytes, never their content.
        case db::FieldKind::Blob: return "<blob " + std::to_string(f.value().asBytes().size()) + " bytes>";
        default: {
            std::string s = f.asString();
            // Line breaks become blanks so that each row stays on one output line.
            std::replace(s.begin(), s.end(), '\n', ' ');
            std::replace(s.begin(), s.end(), '\r', ' ');
            return s;
        }
    }
}

// Width in characters, not bytes, so that accented names line up.
size_t displayWidth(const std::string& s) {
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx): "é" is two bytes but
    // width 1.
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

void padded(std::ostream& out, const std::string& s, size_t width, bool right) {
    // std::min keeps the fill from going negative when the text is wider than the width; with
    // width 5 and "ab" the fill is 3 blanks.
    std::string fill(width - std::min(width, displayWidth(s)), ' ');
    out << (right ? fill + s : s + fill);
}

}  // namespace

void printTable(db::Dataset& dataset, std::ostream& out) {
    const int n = dataset.fieldCount();
    std::vector<std::vector<std::string>> rows;
    // Widths start from the column names, so a column is never narrower than its header.
    std::vector<size_t> widths(static_cast<size_t>(n));
    std::vector<bool> right(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        widths[static_cast<size_t>(i)] = displayWidth(dataset.field(i).name());
        // Only the cells of numeric columns are right-aligned; headers are always left-aligned
        // (false below).
        right[static_cast<size_t>(i)] = dataset.field(i).isNumeric();
    }
    for (dataset.first(); !dataset.eof(); dataset.next()) {
        std::vector<std::string> row;
        for (int i = 0; i < n; ++i) {
            row.push_back(cellText(dataset.field(i)));
            widths[static_cast<size_t>(i)] =
                std::max(widths[static_cast<size_t>(i)], displayWidth(row.back()));
        }
        rows.push_back(std::move(row));
    }
    for (int i = 0; i < n; ++i) {
        if (i) out << " | ";
        padded(out, dataset.field(i).name(), widths[static_cast<size_t>(i)], false);
    }
    out << '\n';
    // The "-+-" joints line up with the " | " separators: two columns of width 1 give the rule
    // "--+--" under "a | b".
    for (int i = 0; i < n; ++i) out << (i ? "-+-" : "") << std::string(widths[static_cast<size_t>(i)], '-');
    out << '\n';
    for (const auto& row : rows) {
        for (int i = 0; i < n; ++i) {
            if (i) out << " | ";
            padded(out, row[static_cast<size_t>(i)], widths[static_cast<size_t>(i)],
                   right[static_cast<size_t>(i)]);
        }
        out << '\n';
    }
    // Gives "(1 row)" for one row and "(0 rows)" or "(3 rows)" otherwise.
    out << '(' << rows.size() << (rows.size() == 1 ? " row)" : " rows)") << '\n';
}

}  // namespace norvasql
