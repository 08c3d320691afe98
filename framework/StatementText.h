#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/StatementLines.h"

// Editing a screen's statement around its two marker lines, and writing names and texts into it.
// The list, the filter, the consultation and the search windows all edit their statements this way.
namespace framework {

// The markers that split a statement: the conditions follow the first, the ordering the second.
inline constexpr const char* kWhereMarker = "/* Clausula WHERE */";
inline constexpr const char* kOrderMarker = "/* Clausula ORDER BY */";

// A column name as the statement writes it: in double quotes, inner double quotes doubled.
std::string quotedIdentifier(std::string_view name);
// A text literal: in single quotes, inner single quotes doubled.
std::string quotedText(std::string_view value);

// The index of the last line holding `marker`; -1 when none does.
int lastLineHolding(const std::vector<std::string>& lines, std::string_view marker);
int lastLineHolding(const db::StatementLines& sql, std::string_view marker);

// Removes the lines from `index` to the end; nothing when `index` is past the end.
void cutFrom(db::StatementLines& sql, int index);

}  // namespace framework
