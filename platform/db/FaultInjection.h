#pragma once

#include <cstdint>
#include <string_view>

#include "Api.h"

namespace db {

// Tests only: makes a chosen statement or the next commit of one connection fail with a database
// error, as a full disk or a broken file would, so that what the callers do then can be checked.
// A fault fires once and is then forgotten.
class DB_API FaultInjection {
  public:
    // The `n`th statement sent from now on fails before it runs (1 = the next one); 0 takes a
    // pending fault back. Statements are those the callers send, as the connection's trace shows
    // them; the engine's own transaction and savepoint commands are not counted.
    void failStatement(int n);
    // The next commit fails; the transaction stays open, as when the database refuses it.
    void failNextCommit(bool fail = true) { failCommit_ = fail; }
    // Statements sent on the connection so far, those that failed included.
    std::uint64_t statementsSent() const { return sent_; }

    // Called by the connection before each statement runs and before each commit.
    void statementStarting(std::string_view shownStatement);
    void commitStarting();

    static constexpr int kCode = 10;  // the embedded database's I/O error code
    static constexpr const char* kText = "disk I/O error (injected fault)";

  private:
    std::uint64_t sent_ = 0;
    std::uint64_t failAt_ = 0;  // the statement count that fails; 0 none
    bool failCommit_ = false;
};

}  // namespace db
