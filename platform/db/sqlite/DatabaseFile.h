#pragma once

#include <string>

namespace db::sqlite {

// Checks made before the files of a database folder are opened, so that a read-only folder, an
// emptied, foreign or cut-short file is reported with its name and what to do, and is never
// written to; SQLite alone would say "attempt to write a readonly database" or "file is not a
// database", naming no file, or would quietly start an empty database in a 0-byte file.
// Each raises a Connection error.

// The folder must take the journal files (-wal, -shm) that SQLite writes even to read.
void checkWritableFolder(const std::string& directory);

// An existing file must be a whole SQLite database that this process may write. A 0-byte file is
// refused unless `mayBeEmpty` (a file being created).
void checkDatabaseFile(const std::string& path, bool mayBeEmpty);

}  // namespace db::sqlite
