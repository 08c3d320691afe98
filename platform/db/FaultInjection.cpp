/*
 * Counts the statements a connection reports and throws one injected database error at a chosen
 * count or at the next commit.
 */
#include "FaultInjection.h"

#include <string>

#include "Error.h"

namespace db {

// After 5 statements, failStatement(2) sets 7, so the second statement from now fails.
void FaultInjection::failStatement(int n) { failAt_ = n > 0 ? sent_ + static_cast<std::uint64_t>(n) : 0; }

void FaultInjection::statementStarting(std::string_view shownStatement) {
    ++sent_;
    if (failAt_ == 0 || sent_ != failAt_) return;
    failAt_ = 0;
    throw Error(ErrorKind::Database, std::string(kText) + "\nStatement:\n" + std::string(shownStatement),
                kCode, kText);
}

void FaultInjection::commitStarting() {
    if (!failCommit_) return;
    failCommit_ = false;
    throw Error(ErrorKind::Database, std::string(kText) + "\nStatement:\nCOMMIT", kCode, kText);
}

}  // namespace db
