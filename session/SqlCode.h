#pragma once

#include <string>
#include <string_view>

// A piece of SQL written in the program itself: a table, a column, a condition or a sequence
// name. It can only be made from a string literal (the constructor runs at compile time), so
// text typed by a user can never reach a statement through it.
class SqlCode {
  public:
    template <size_t N>
    consteval SqlCode(const char (&literal)[N]) : text_(literal, N - 1) {}

    std::string_view view() const { return text_; }
    std::string str() const { return std::string(text_); }
    bool empty() const { return text_.empty(); }

  private:
    std::string_view text_;
};
