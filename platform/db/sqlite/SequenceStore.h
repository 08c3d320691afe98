#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "../Api.h"

struct sqlite3;

namespace db::sqlite {

// Oracle sequences for the embedded database. They live in a file of their own and are advanced
// through a connection of their own, so a number handed out is committed at once and survives
// the caller's rollback, as Oracle's do, and never waits on the caller's write lock.
class DB_API SequenceStore {
  public:
    explicit SequenceStore(std::string directory);
    ~SequenceStore();
    SequenceStore(const SequenceStore&) = delete;
    SequenceStore& operator=(const SequenceStore&) = delete;

    // Next number of the sequence (dotted name, any case); an unknown name is the database
    // error "ORA-02289: sequence does not exist".
    std::int64_t next(std::string_view name);
    // Creates the sequence or resets it so that the next number is `start`.
    void create(std::string_view name, std::int64_t start = 1, std::int64_t increment = 1);
    bool exists(std::string_view name);

    static constexpr const char* kFileName = "SEQUENCES.seq";

  private:
    sqlite3* db();
    std::string path_;
    sqlite3* db_ = nullptr;
};

}  // namespace db::sqlite
