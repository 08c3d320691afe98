/*
 * A base connection follows no changes: changeFeed returns null for any source.
 */
#include "ChangeFeed.h"

#include "Connection.h"

namespace db {

ChangeFeed::~ChangeFeed() = default;

std::unique_ptr<ChangeFeed> Connection::changeFeed(const ChangeSource&) { return nullptr; }

}  // namespace db
