#pragma once

#include <functional>
#include <stdexcept>
#include <string>

namespace db {
class Database;
}

namespace framework {

// Why a save stops, told to the user only once the save's transaction is rolled back: no message
// box waits while this workstation holds the database's write lock, so another workstation's save
// never waits on a user reading a message. `tell` shows the message (and moves the focus); it
// returns true when the save is to run again, as after a question answered Yes.
class SaveRefusal : public std::runtime_error {
  public:
    SaveRefusal(const std::string& text, std::function<bool()> tell);
    bool tell() const { return tell_(); }

  private:
    std::function<bool()> tell_;
};

// A refusal of a check: inside a transaction of `database` it is raised as a SaveRefusal for the
// save command to tell after the rollback; outside one it is told now. Either way the action ends
// with a silent abort.
[[noreturn]] void refuse(db::Database& database, const std::string& text, const std::function<void()>& tell);

// A question of a save: true when the user goes on. Inside a transaction of `database` the save
// is stopped, the question asked after the rollback and, on Yes, `goOn` runs and the save starts
// again; outside one it is asked now.
bool askDuringSave(db::Database& database, const std::string& text, const std::function<bool()>& ask,
                   const std::function<void()>& goOn);

}  // namespace framework
