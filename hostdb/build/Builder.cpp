#include "hostdb/build/Builder.h"

#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <sstream>
#include <stdexcept>

#include "hostdb/HostDb.h"
#include "hostdb/build/DataBuilder.h"
#include "hostdb/build/Schema.h"
#include "hostdb/build/Upgrade.h"
#include "hostdb/routines/PasswordHash.h"
#include "platform/db/RolePassword.h"
#include "platform/db/sqlite/Connection.h"
#include "platform/db/sqlite/Statement.h"

namespace hostdb {
namespace {

namespace fs = std::filesystem;
using db::sqlite::execSimple;

// Lists each file the database may own: per schema its .db with the WAL and shared-memory side
// files, then the sequence store's file and its two side files, so six schemas give 21 paths.
// Nothing is checked on disk here.
std::vector<fs::path> databaseFiles(const std::string& directory) {
    std::vector<fs::path> out;
    for (const char* schema : kSchemas)
        for (const char* suffix : {".db", ".db-wal", ".db-shm"})
            out.push_back(fs::path(directory) / (std::string(schema) + suffix));
    for (const char* suffix : {"", "-wal", "-shm"})
        out.push_back(fs::path(directory) / (std::string(db::sqlite::SequenceStore::kFileName) + suffix));
    return out;
}

// Throws before touching the disk when a database exists and overwrite is Refuse. With Replace
// only the listed paths are removed, and fs::remove of an absent path just returns false.
// create_directories then succeeds whether or not the folder is already there.
void prepareFolder(const std::string& directory, Overwrite overwrite) {
    if (databaseExists(directory)) {
        if (overwrite == Overwrite::Refuse)
            throw std::runtime_error("A database already exists in " + directory +
                                     "; use --force to replace it");
        // Only the database's own files go; anything else in the folder stays.
        for (const auto& file : databaseFiles(directory)) fs::remove(file);
    }
    fs::create_directories(directory);
}

db::sqlite::ConnectionOptions creationOptions(const std::string& directory) {
    db::sqlite::ConnectionOptions options;
    options.directory = directory;
    options.user = kDemoUser;
    for (const char* schema : kSchemas) options.createSchemas.emplace_back(schema);
    return options;
}

// Bulk load without journal or sync: a failed build leaves nothing worth keeping anyway.
void setBulkMode(sqlite3* db, bool on) {
    for (const char* schema : kSchemas) {
        std::string s(schema);
        // Bulk mode turns the journal and syncing off for each schema, and leaving it switches
        // back to WAL with NORMAL sync. A negative cache_size is in KiB, so -131072 gives each
        // schema 128 MiB of page cache, which is not reset afterwards.
        execSimple(db, "PRAGMA " + s + ".journal_mode=" + (on ? "OFF" : "WAL"));
        execSimple(db, "PRAGMA " + s + ".synchronous=" + (on ? "OFF" : "NORMAL"));
        if (on) execSimple(db, "PRAGMA " + s + ".cache_size=-131072");
    }
    execSimple(db, std::string("PRAGMA foreign_keys=") + (on ? "OFF" : "ON"));
}

// Times the whole run, including folder preparation and the final size count. A null scale builds
// only the schema objects and leaves the summary at zero, so both sequences start at 1.
BuildResult build(const std::string& directory, Overwrite overwrite, const Scale* scale, std::uint32_t seed) {
    auto started = std::chrono::steady_clock::now();
    prepareFolder(directory, overwrite);
    DataSummary summary;
    {
        // The inner scope closes the connection before databaseSize reads the files.
        db::sqlite::Connection connection(creationOptions(directory));
        sqlite3* db = connection.raw();
        setBulkMode(db, true);
        // Tables, data and derived objects commit together; any exception from them rolls the
        // transaction back and is rethrown to the caller.
        execSimple(db, "BEGIN");
        try {
            createTables(db);
            if (scale) summary = buildData(db, *scale, seed, db::DateTime::now());
            createDerivedObjects(db);
            execSimple(db, "COMMIT");
        } catch (...) {
            execSimple(db, "ROLLBACK");
            throw;
        }
        // Statistics so the planner picks the period and material indexes at any size.
        execSimple(db, "PRAGMA analysis_limit=2000");
        // Runs after the commit and before the journal goes back to WAL; with analysis_limit set,
        // ANALYZE samples about that many rows per index instead of reading every row.
        execSimple(db, "ANALYZE");
        setBulkMode(db, false);
        // Each sequence resumes one past the highest number written, e.g. 604 when the last
        // requisition number is 603.
        connection.context().sequences->create(kSequenceRequisition, summary.lastRequisitionNumber + 1);
        connection.context().sequences->create(kSequenceAttachment, summary.lastAttachmentId + 1);
    }
    BuildResult result;
    // Counts the scale's requisitions, not the extra detail cases.
    result.requisitions = scale ? scale->requisitions : 0;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    result.bytes = databaseSize(directory);
    return result;
}

// Replaces the row of name: the DELETE always runs and the INSERT only with a value, so a null
// value removes the setting and this path never leaves two rows for one name. BEGIN IMMEDIATE
// takes the write lock up front. Both callers pass constant names, bound SQLITE_STATIC; the value
// is bound SQLITE_TRANSIENT so SQLite copies it.
void writeSetting(const std::string& directory, const char* name, const std::string* value) {
    if (!databaseExists(directory)) throw std::runtime_error("No database in " + directory);
    db::sqlite::ConnectionOptions options;
    options.directory = directory;
    db::sqlite::Connection connection(options);
    sqlite3* db = connection.raw();
    execSimple(db, "BEGIN IMMEDIATE");
    try {
        db::sqlite::RawStatement del(db, "DELETE FROM NORVA.CONFIG_BANCO_EMBUTIDO WHERE PARAMETRO = ?1");
        sqlite3_bind_text(del.get(), 1, name, -1, SQLITE_STATIC);
        del.step();
        if (value) {
            db::sqlite::RawStatement ins(
                db, "INSERT INTO NORVA.CONFIG_BANCO_EMBUTIDO (PARAMETRO, VALOR) VALUES (?1, ?2)");
            sqlite3_bind_text(ins.get(), 1, name, -1, SQLITE_STATIC);
            sqlite3_bind_text(ins.get(), 2, value->c_str(), -1, SQLITE_TRANSIENT);
            ins.step();
        }
        execSimple(db, "COMMIT");
    } catch (...) {
        execSimple(db, "ROLLBACK");
        throw;
    }
}

// Prints the limit without decimals, e.g. -3155760000 for the sign "-".
std::string clockShiftLimit(const char* sign) {
    std::ostringstream out;
    out << sign << std::fixed << std::setprecision(0) << kMaxClockShiftSeconds;
    return out.str();
}

}  // namespace

// Any one file is enough, so a leftover WAL file alone counts as a database.
bool databaseExists(const std::string& directory) {
    for (const auto& file : databaseFiles(directory))
        if (fs::exists(file)) return true;
    return false;
}

// Files that are missing or unreadable add nothing instead of throwing.
std::uintmax_t databaseSize(const std::string& directory) {
    std::uintmax_t total = 0;
    for (const auto& file : databaseFiles(directory)) {
        std::error_code ec;
        auto size = fs::file_size(file, ec);
        if (!ec) total += size;
    }
    return total;
}

BuildResult createEmptyDatabase(const std::string& directory, Overwrite overwrite) {
    return build(directory, overwrite, nullptr, 0);
}

BuildResult createDemoDatabase(const std::string& directory, Overwrite overwrite) {
    Scale scale = demoScale();
    // A fixed seed repeats the same random draws on each run, while the dates still follow the
    // current clock.
    return build(directory, overwrite, &scale, 20240607);
}

BuildResult generateDatabase(const std::string& directory, long long requisitions, Overwrite overwrite,
                             std::uint32_t seed, int requisitionDays) {
    // Checked before build, so an invalid request never clears the folder.
    if (requisitions < 1) throw std::runtime_error("The number of requisitions must be at least 1");
    if (requisitionDays < 0) throw std::runtime_error("The number of days of history must not be negative");
    Scale scale = generatorScale(requisitions, requisitionDays);
    return build(directory, overwrite, &scale, seed);
}

void setServerClockShift(const std::string& directory, double seconds) {
    // NaN and infinities fail isfinite, and the bound is inclusive, so exactly
    // kMaxClockShiftSeconds either way is accepted.
    if (!std::isfinite(seconds) || std::fabs(seconds) > kMaxClockShiftSeconds)
        throw std::runtime_error("The clock shift must be a number of seconds from " + clockShiftLimit("-") +
                                 " to " + clockShiftLimit("") + " (100 years either way)");
    std::ostringstream value;
    // Seventeen significant digits let the stored text read back as the same double.
    value << std::setprecision(17) << seconds;
    std::string text = value.str();
    // Zero removes the row instead of storing a shift of 0.
    writeSetting(directory, kSettingClockShift, seconds == 0 ? nullptr : &text);
}

void setRolePassword(const std::string& directory, std::string_view password) {
    if (!db::isValidRolePassword(password))
        throw std::runtime_error("The role password must be " + std::string(db::kRolePasswordRule) +
                                 ", as the library accepts it");
    // Only the hash is written, replacing any earlier one; the plain password goes nowhere.
    std::string hashed = hashPassword(password);
    writeSetting(directory, kSettingRolePassword, &hashed);
}

}  // namespace hostdb
