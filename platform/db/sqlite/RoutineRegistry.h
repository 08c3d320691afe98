#pragma once

#include "platform/db/Api.h"

namespace db::sqlite {

struct ConnectionContext;

// Registers a database's stored routines on a new connection.
using RoutineInstaller = void (*)(ConnectionContext& context);

// The stored routines belong to the database the engine serves, not to the engine: the layer
// that knows them installs them here once, and every connection opened afterwards gets them.
// Installing the same installer again changes nothing.
DB_API void installRoutines(RoutineInstaller installer);
// Takes an installer back, as the library that holds it is unloaded: later connections do without.
DB_API void uninstallRoutines(RoutineInstaller installer);

// Runs every installer on a connection's context, in the order they were installed.
void registerInstalledRoutines(ConnectionContext& context);

}  // namespace db::sqlite
