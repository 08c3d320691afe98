#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Api.h"

namespace db {

// A connection's parameter list: "NAME=value" lines, names matched without regard to case.
class DB_API ParamList {
  public:
    ParamList() = default;
    static ParamList fromText(const std::string& text);  // lines split at CR, LF or CRLF
    std::string toText() const;                          // each line followed by CRLF

    std::optional<std::string> value(const std::string& name) const;
    void set(const std::string& name, const std::string& value);
    const std::vector<std::string>& lines() const { return lines_; }
    bool empty() const { return lines_.empty(); }

  private:
    std::vector<std::string> lines_;
};

}  // namespace db
