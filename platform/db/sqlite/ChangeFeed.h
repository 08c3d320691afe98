#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../ChangeFeed.h"

namespace db::sqlite {

class Connection;

// The embedded database's feed: the schema's file and its write-ahead log are what changes when
// another process commits; SQLite's data_version of the schema says cheaply whether one did, and
// the log table, kept by a trigger, names the keys in the order they changed.
class ChangeFeed final : public db::ChangeFeed {
  public:
    ChangeFeed(Connection& connection, ChangeSource source);

    std::vector<std::string> files() const override;
    std::vector<long long> takeChangedKeys() override;

  private:
    std::int64_t dataVersion() const;
    std::int64_t lastSequence() const;

    Connection& connection_;
    ChangeSource source_;
    std::string file_;
    std::int64_t dataVersion_ = 0;
    std::int64_t sequence_ = 0;
};

}  // namespace db::sqlite
