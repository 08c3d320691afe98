#pragma once

#include <string>

#include "platform/db/Error.h"

// What became of the user's action when the database server itself was the trouble (the connection
// lost, the server away, a wait too long), in the screen's language (1 Portuguese, 2 Spanish,
// 3 English; another number reads Portuguese). The database cannot be asked for these sentences:
// it is the one not answering. Empty for db::ServerTrouble::None.
std::string serverTroubleSentence(db::ServerTrouble trouble, int language);
