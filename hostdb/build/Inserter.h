#pragma once

// A prepared INSERT reused for many rows: the bulk path of the demo data and the generator.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace hostdb {

class Inserter {
  public:
    // table: "SCHEMA.TABLE"; columns in the order the values of row() follow.
    Inserter(sqlite3* db, std::string_view table, const std::vector<std::string_view>& columns);
    ~Inserter();
    Inserter(const Inserter&) = delete;
    Inserter& operator=(const Inserter&) = delete;

    template <class... Values>
    void row(const Values&... values) {
        int i = 0;
        (bind(++i, values), ...);
        step();
    }

  private:
    void bind(int i, std::nullptr_t);
    void bind(int i, int v);
    void bind(int i, long v);
    void bind(int i, long long v);
    void bind(int i, double v);
    void bind(int i, const char* v);
    void bind(int i, const std::string& v);
    void bind(int i, std::string_view v);
    void bind(int i, const std::vector<std::uint8_t>& bytes);
    template <class T>
    void bind(int i, const std::optional<T>& v) {
        if (v)
            bind(i, *v);
        else
            bind(i, nullptr);
    }
    void step();

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    std::string table_;
};

}  // namespace hostdb
