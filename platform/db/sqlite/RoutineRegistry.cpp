/*
 * Keeps one process-wide list of routine installers behind a mutex and replays it on each
 * connection context. Installing ignores null and duplicate pointers, uninstalling removes any
 * copy, and registering copies the list under the lock before running the installers in insertion
 * order.
 */
#include "RoutineRegistry.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace db::sqlite {
namespace {

struct Registry {
    std::mutex mutex;
    std::vector<RoutineInstaller> installers;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

}  // namespace

void installRoutines(RoutineInstaller installer) {
    if (!installer) return;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (std::find(r.installers.begin(), r.installers.end(), installer) == r.installers.end())
        r.installers.push_back(installer);
}

void uninstallRoutines(RoutineInstaller installer) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.installers.erase(std::remove(r.installers.begin(), r.installers.end(), installer), r.installers.end());
}

void registerInstalledRoutines(ConnectionContext& context) {
    Registry& r = registry();
    std::vector<RoutineInstaller> installers;
    {
        std::lock_guard lock(r.mutex);
        installers = r.installers;
    }
    // The installers run on the copy, outside the lock, so one may call installRoutines or
    // uninstallRoutines without deadlock; such changes reach only later connections.
    for (RoutineInstaller install : installers) install(context);
}

}  // namespace db::sqlite
