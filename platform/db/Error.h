#pragma once

#include <stdexcept>
#include <string>

#include "Api.h"

namespace db {

enum class ErrorKind {
    Database,     // the database rejected a statement or a call
    Conversion,   // a value could not be read as the wanted type
    Usage,        // the engine was used in a way it does not allow (wrong state, unknown name)
    Unsupported,  // a construct the embedded database cannot run
    Connection,   // opening, attaching or using a connection failed
};

// Trouble with the database server itself rather than with the statement: callers tell the user
// in the user's own words what became of the action.
enum class ServerTrouble {
    None,
    Lost,                 // the connection broke; what the action did is undone by the server
    LostWhileCommitting,  // the connection broke on COMMIT: whether it took effect is unknown
    Unreachable,          // a lost connection could not be opened again
    StatementTimeout,     // the statement ran longer than the installation allows
    LockTimeout,          // the statement waited longer than allowed for a row another session holds
};

// Every engine failure. The message is meant for the user; nativeCode/nativeText keep what the
// database itself said, for support.
class DB_API Error : public std::runtime_error {
  public:
    Error(ErrorKind kind, const std::string& message, int nativeCode = 0, std::string nativeText = {},
          ServerTrouble trouble = ServerTrouble::None);
    ErrorKind kind() const noexcept { return kind_; }
    ServerTrouble trouble() const noexcept { return trouble_; }
    int nativeCode() const noexcept { return nativeCode_; }
    const std::string& nativeText() const noexcept { return nativeText_; }

  private:
    ErrorKind kind_;
    int nativeCode_;
    std::string nativeText_;
    ServerTrouble trouble_;
};

// Ends an action silently: handlers that already told the user why raise it, and the
// application's exception handler does not show it.
class DB_API Abort : public std::exception {
  public:
    const char* what() const noexcept override;
};

[[noreturn]] DB_API void throwUsage(const std::string& message);
[[noreturn]] DB_API void throwConversion(const std::string& message);

}  // namespace db
