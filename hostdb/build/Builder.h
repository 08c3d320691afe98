#pragma once

// Creating the embedded ERP database: empty (schemas only), with the demo data, or generated at
// a given size for benchmarks; and the two settings of the embedded database.

#include <cstdint>
#include <string>
#include <string_view>

namespace hostdb {

enum class Overwrite { Refuse, Replace };

struct BuildResult {
    long long requisitions = 0;
    double seconds = 0;
    std::uintmax_t bytes = 0;  // size of the database folder's files
};

// The ERP's schemas with their tables, views, indexes, Oracle-error triggers, sequences,
// configuration row and constraint messages, and no other rows. Refuses a folder that already
// holds a database unless told to replace it (only the database's own files are removed).
BuildResult createEmptyDatabase(const std::string& directory, Overwrite overwrite = Overwrite::Refuse);
// The demo database: three companies, ~300 materials, ~600 requisitions of the last 400 days.
BuildResult createDemoDatabase(const std::string& directory, Overwrite overwrite = Overwrite::Refuse);
// A database of `requisitions` requisitions with master data in proportion, for benchmarks.
// Their dates spread over the last `requisitionDays` days (0: the demo's 400), so a longer
// history puts fewer of them into the list's default year.
BuildResult generateDatabase(const std::string& directory, long long requisitions,
                             Overwrite overwrite = Overwrite::Refuse, std::uint32_t seed = 20240607,
                             int requisitionDays = 0);

// Shifts the server clock (SYSDATE) by this many seconds; 0 turns the shift off. A shift that is
// not a finite number within kMaxClockShiftSeconds either way raises std::runtime_error.
void setServerClockShift(const std::string& directory, double seconds);
// Stores a salted hash of the password of the role NORVA_USER. A password the library would
// refuse (db::isValidRolePassword) raises std::runtime_error.
void setRolePassword(const std::string& directory, std::string_view password);

bool databaseExists(const std::string& directory);
std::uintmax_t databaseSize(const std::string& directory);

}  // namespace hostdb
