#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/requisitions/DemoSession.h"
#include "tests/requisitions/sequence/Actions.h"
#include "tests/requisitions/sequence/Invariants.h"

namespace sequence {

// Where a run's actions come from: drawn as the run goes, fitting where the user is, or replayed
// from a list (an action that does not fit where the user is is passed over).
class Source {
  public:
    Source(std::uint64_t seed, std::size_t count)
        : random_(seed), weights_(swarm(random_)), limit_(count), drawing_(true) {}
    explicit Source(std::vector<Action> actions) : actions_(std::move(actions)), limit_(actions_.size()) {}

    const Action* peek(bool windowOpen) {
        if (drawing_ && next_ == actions_.size() && actions_.size() < limit_)
            actions_.push_back(draw(random_, windowOpen, weights_));
        return next_ < actions_.size() ? &actions_[next_] : nullptr;
    }
    std::size_t take() { return next_++; }
    // The last action taken: a list command that opened the window is over only after the
    // window's own actions.
    std::size_t lastTaken() const { return next_ == 0 ? 0 : next_ - 1; }
    const std::vector<Action>& actions() const { return actions_; }
    // The actions done up to `last`, without those passed over: replaying them does the same.
    void markDone(std::size_t index) {
        if (done_.size() <= index) done_.resize(index + 1);
        done_[index] = true;
    }
    std::vector<Action> doneUpTo(std::size_t last) const {
        std::vector<Action> out;
        for (std::size_t i = 0; i <= last && i < actions_.size(); ++i)
            if (i < done_.size() && done_[i]) out.push_back(actions_[i]);
        return out;
    }

  private:
    std::vector<Action> actions_;
    std::mt19937_64 random_;
    std::vector<int> weights_;
    std::vector<bool> done_;
    std::size_t limit_ = 0, next_ = 0;
    bool drawing_ = false;
};

struct Failure {
    Broken broken;
    std::size_t action = 0;             // index of the action after which it was found
    std::vector<std::string> messages;  // everything the user saw, in order
};

// How a run is made: `log` (may be null) gets each action as it is done and what the user sees;
// the invariants named in `ignored` are not checked.
struct RunOptions {
    std::ostream* log = nullptr;
    std::set<std::string> ignored;
};

// One run of the source's actions over the list screen on a fresh demo database of the backend,
// stopping at the first broken invariant.
std::optional<Failure> runOnce(reqtest::Backend backend, Source& source, const RunOptions& options);

}  // namespace sequence
