/*
 * Builds engine failures carrying a kind, a message for the user and the database's own code and
 * text, and gives helpers that throw a Usage or Conversion error from a message alone.
 */
#include "Error.h"

namespace db {

Error::Error(ErrorKind kind, const std::string& message, int nativeCode, std::string nativeText,
             ServerTrouble trouble)
    : std::runtime_error(message),
      kind_(kind),
      nativeCode_(nativeCode),
      nativeText_(std::move(nativeText)),
      trouble_(trouble) {}

const char* Abort::what() const noexcept { return "Operation aborted"; }

void throwUsage(const std::string& message) { throw Error(ErrorKind::Usage, message); }

void throwConversion(const std::string& message) { throw Error(ErrorKind::Conversion, message); }

}  // namespace db
