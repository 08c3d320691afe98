#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Api.h"

namespace db {

// A statement held as lines. Every change calls the owner back (a query closes and re-reads
// its parameters).
class DB_API StatementLines {
  public:
    explicit StatementLines(std::function<void()> changed = {}) : changed_(std::move(changed)) {}

    void add(std::string_view line);
    void insert(int index, std::string_view line);
    void remove(int index);
    void set(int index, std::string_view line);
    void clear();
    void setText(std::string_view text);    // split at line breaks
    int find(std::string_view line) const;  // exact line; -1 when absent

    int count() const { return static_cast<int>(lines_.size()); }
    const std::string& operator[](int index) const { return lines_.at(index); }
    const std::vector<std::string>& lines() const { return lines_; }
    // The lines joined, each followed by a line break, as the database receives them.
    std::string text() const;

    StatementLines& operator<<(std::string_view line) {
        add(line);
        return *this;
    }

  private:
    void changed() {
        if (changed_) changed_();
    }
    std::vector<std::string> lines_;
    std::function<void()> changed_;
};

}  // namespace db
