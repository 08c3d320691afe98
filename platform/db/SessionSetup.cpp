// The session setups a connection replays when it is opened anew, and the results it gives up.
#include "Connection.h"

namespace db {

void Connection::addSessionSetup(const void* owner, std::function<void()> setup) {
    sessionSetups_.emplace_back(owner, std::move(setup));
}

void Connection::removeSessionSetups(const void* owner) {
    std::erase_if(sessionSetups_, [owner](const auto& setup) { return setup.first == owner; });
}

void Connection::runSessionSetups() {
    // A setup may remove itself or add another while it runs: each runs from a copy.
    const auto setups = sessionSetups_;
    for (const auto& [owner, setup] : setups) setup();
}

void Connection::abandonPendingReads() noexcept {
    while (!readers_.empty()) {
        PendingReader* r = *readers_.begin();
        readers_.erase(readers_.begin());
        try {
            r->finishReading();
        } catch (...) {
            // Its connection is gone: the reader ends with what it had.
        }
    }
}

}  // namespace db
