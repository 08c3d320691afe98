#pragma once

#include <optional>
#include <string>

#include "platform/db/ParamList.h"

// The installation's own settings, kept outside the library: server (database folder), user,
// password and the role password. Each comes from an environment variable, else from the file
// "norva.conf" (NAME=value lines) next to the host executable. Nothing is built in.
//
//   NORVA_DRIVER_NAME / DRIVER NAME       EMBEDDED (the default) or POSTGRES
//   NORVA_SERVER_NAME / SERVER NAME       the database folder of the embedded database, or the
//                                         server's libpq connection string
//   NORVA_USER_NAME   / USER NAME         the database user
//   NORVA_PASSWORD    / PASSWORD          the user's password
//   NORVA_ROLE_PASSWORD / ROLE PASSWORD   the password of the role NORVA_USER
//   NORVA_LOCK_TIMEOUT / LOCK TIMEOUT     on the server, seconds a statement waits for a row another
//                                         session holds (default 5; 0 no limit)
//   NORVA_STATEMENT_TIMEOUT / STATEMENT TIMEOUT  seconds any one statement may run (default 60)
//   NORVA_LIVE_LIST   / LIVE LIST         N: open lists do not follow other workstations' changes
class InstallationSettings {
  public:
    static std::optional<std::string> value(const std::string& fileName, const char* environmentName);
    // The setting of that name in the text of a norva.conf.
    static std::optional<std::string> fileValue(const std::string& text, const std::string& fileName);
    static std::optional<std::string> driverName() { return value("DRIVER NAME", "NORVA_DRIVER_NAME"); }
    static std::optional<std::string> serverName() { return value("SERVER NAME", "NORVA_SERVER_NAME"); }
    static std::optional<std::string> userName() { return value("USER NAME", "NORVA_USER_NAME"); }
    static std::optional<std::string> password() { return value("PASSWORD", "NORVA_PASSWORD"); }
    static std::optional<std::string> rolePassword() { return value("ROLE PASSWORD", "NORVA_ROLE_PASSWORD"); }
    static std::optional<std::string> lockTimeout() { return value("LOCK TIMEOUT", "NORVA_LOCK_TIMEOUT"); }
    static std::optional<std::string> statementTimeout() {
        return value("STATEMENT TIMEOUT", "NORVA_STATEMENT_TIMEOUT");
    }

    // Whether open lists follow other workstations' changes (yes unless the setting says N).
    static bool liveList();

    // The folder of the running program (the host), ending with a separator.
    static std::string hostFolder();
};
