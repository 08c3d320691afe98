/*
 * Defers what a check says during a save. Inside a transaction, the message or question is wrapped
 * in a SaveRefusal to be told after the rollback; outside one, it runs at once.
 */
#include "framework/SaveRefusal.h"

#include "platform/db/Database.h"
#include "platform/db/Error.h"

namespace framework {

SaveRefusal::SaveRefusal(const std::string& text, std::function<bool()> tell)
    : std::runtime_error(text), tell_(std::move(tell)) {}

void refuse(db::Database& database, const std::string& text, const std::function<void()>& tell) {
    if (database.inTransaction())
        throw SaveRefusal(text, [tell] {
            // Returning false means a refusal never has the save run again.
            tell();
            return false;
        });
    tell();
    throw db::Abort();
}

bool askDuringSave(db::Database& database, const std::string& text, const std::function<bool()>& ask,
                   const std::function<void()>& goOn) {
    if (!database.inTransaction()) return ask();
    throw SaveRefusal(text, [ask, goOn] {
        if (!ask()) return false;
        goOn();
        return true;
    });
}

}  // namespace framework
