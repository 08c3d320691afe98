#pragma once

#include <string>
#include <vector>

#include "../ChangeFeed.h"

namespace db::postgres {

class Connection;

// The server's feed: the connection LISTENs on the table's channel; a trigger's NOTIFY, whose
// payload is the changed keys separated by commas, makes the connection's socket readable.
// Reading it consumes what arrived without waiting.
class ChangeFeed final : public db::ChangeFeed {
  public:
    ChangeFeed(Connection& connection, ChangeSource source);
    ~ChangeFeed() override;

    int socket() const override;
    std::vector<long long> takeChangedKeys() override;

  private:
    Connection& connection_;
    ChangeSource source_;
    std::string listen_;
};

}  // namespace db::postgres
