#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Api.h"

namespace db {

// The pieces of an SQL text that matter to the engine and the dialect adapter. Quoted texts,
// quoted identifiers and comments are kept whole, so that nothing inside them is ever taken
// for a parameter or a keyword.
enum class TokenKind {
    Word,        // identifier or keyword, unquoted
    QuotedName,  // "..." identifier
    String,      // '...' literal, inner quotes doubled
    Number,
    Parameter,  // :NAME ; text holds the name without the colon
    Comment,    // /* ... */ or -- ... end of line
    Space,
    Symbol,  // any other character or operator
};

struct Token {
    TokenKind kind;
    std::string_view text;  // for Parameter: the name only
    size_t offset;          // position in the source
    size_t length;          // length in the source, colon included
};

// Splits a statement; never fails: an unterminated quote or comment runs to the end.
DB_API std::vector<Token> tokenizeSql(std::string_view sql);

// True for a quoted text, quoted name or /* comment that runs to the end of the text unclosed.
DB_API bool isUnterminated(const Token& token);

// Distinct parameter names in order of first appearance, upper-cased.
DB_API std::vector<std::string> parameterNames(std::string_view sql);
DB_API std::vector<std::string> parameterNames(const std::vector<Token>& tokens);

}  // namespace db
