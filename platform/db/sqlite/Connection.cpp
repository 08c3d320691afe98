/*
 * Opens an in-memory SQLite handle and attaches each schema file of the database folder to it as a
 * named database, after the folder and files are checked. The ConnectionContext is filled in
 * before attachSchemas and registerBuiltins run, because every registered function receives it as
 * user data and reaches the sequence store through it. Oracle statement texts are translated once
 * and cached per connection. The transaction hooks map straight onto SQLite's BEGIN, COMMIT,
 * ROLLBACK and SAVEPOINT statements.
 */
#include "Connection.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>

#include "../Error.h"
#include "../Text.h"
#include "DatabaseFile.h"
#include "Executor.h"
#include "RoutineRegistry.h"
#include "Statement.h"

namespace db::sqlite {
namespace {

// When the cache reaches this size, the whole map is cleared rather than one entry evicted.
constexpr size_t kTranslationCacheLimit = 2000;

// The low 22 bits of the process id go to bits 40 and up, the low 40 bits of the microsecond clock
// are XORed in, and a per-process counter shifted by 20 is XORed over both.
std::int64_t newSessionId() {
    static std::atomic<std::int64_t> counter{0};
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
    // Process id and start time keep ids apart across processes; the counter within one.
    return ((static_cast<std::int64_t>(getpid()) & 0x3FFFFF) << 40) ^ (micros & 0xFFFFFFFFFF) ^
           (++counter << 20);
}

// ORA_NEXTVAL(name) hands out the next number; ORA_NEXTVAL(name, statement, read) is one of
// several reads of the sequence in one statement: the reads of one row share a number, and a
// read that already took the row's number starts the next row.
void nextvalFunction(sqlite3_context* fn, int argc, sqlite3_value** argv) {
    ConnectionContext& ctx = contextOf(fn);
    const unsigned char* raw = sqlite3_value_text(argv[0]);
    std::string name = raw ? reinterpret_cast<const char*>(raw) : "";
    try {
        if (argc != 1 && argc != 3)
            throw Error(ErrorKind::Usage, "ORA_NEXTVAL takes a name, or a name, statement and read");
        if (argc == 1) return sqlite3_result_int64(fn, ctx.sequences->next(name));
        // A negative read number counts as 0, and anything above 1000 is refused, which bounds how
        // far the taken vector can grow.
        auto read = static_cast<size_t>(std::max<sqlite3_int64>(0, sqlite3_value_int64(argv[2])));
        if (read > 1000) throw Error(ErrorKind::Usage, "ORA_NEXTVAL: read number out of range");
        // The entry stays in the context's map for the life of the connection and is keyed by
        // sequence name plus statement number, for example "SEQ#7".
        auto& row = ctx.rowSequences[name + "#" + std::to_string(sqlite3_value_int64(argv[1]))];
        if (row.taken.size() <= read) row.taken.resize(read + 1, false);
        // Statement 7 reads twice per row: row 1 read 0 finds nothing taken and takes v1, read 1
        // finds read 0 taken and also returns v1; row 2 read 0 finds itself already taken, so it
        // draws v2 and clears the flags.
        if (row.taken[read] || std::none_of(row.taken.begin(), row.taken.end(), [](bool t) { return t; })) {
            row.value = ctx.sequences->next(name);
            std::fill(row.taken.begin(), row.taken.end(), false);
        }
        row.taken[read] = true;
        sqlite3_result_int64(fn, row.value);
    } catch (const std::exception& e) {
        // Any failure, from argument checks or the sequence store, becomes an SQL error of the
        // calling statement carrying its message.
        sqlite3_result_error(fn, e.what(), -1);
    }
}

bool isIdentifier(const std::string& s) {
    if (s.empty() || !((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'))) return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

}  // namespace

// A missing folder is created only when schemas are to be created; otherwise it is an error.
Connection::Connection(const ConnectionOptions& options) {
    namespace fs = std::filesystem;
    if (options.directory.empty())
        throw Error(ErrorKind::Connection, "No database folder given (parameter SERVER NAME)");
    std::error_code ec;
    if (!fs::is_directory(options.directory, ec)) {
        if (options.createSchemas.empty())
            throw Error(ErrorKind::Connection, "Database folder not found: " + options.directory);
        fs::create_directories(options.directory, ec);
        if (ec) throw Error(ErrorKind::Connection, "Cannot create database folder " + options.directory);
    }
    checkWritableFolder(options.directory);
    // The main database is in memory; the real data lives in the attached schema files, reached as
    // SCHEMA.TABLE. NOMUTEX means this handle must not be used from two threads at once.
    int rc = sqlite3_open_v2(
        ":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI,
        nullptr);
    // sqlite3_open_v2 may hand back a handle even on failure, so it is closed before throwing.
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(db_);
        throw Error(ErrorKind::Connection, "Cannot open the embedded database", rc);
    }
    try {
        // Waits up to 10 seconds on locks held by other processes; values are capped at 1 GiB.
        sqlite3_busy_timeout(db_, 10000);
        sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, 1 << 30);
        context_.db = db_;
        context_.directory = fs::absolute(options.directory).string();
        context_.user = upperAscii(options.user);
        context_.sessionId = newSessionId();
        sequences_ = std::make_unique<SequenceStore>(context_.directory);
        context_.sequences = sequences_.get();
        attachSchemas(options);
        registerBuiltins();
    } catch (...) {
        sqlite3_close_v2(db_);
        throw;
    }
}

Connection::~Connection() { sqlite3_close_v2(db_); }

// Requested schemas come first, upper-cased; then every *.db file whose upper-cased stem is an
// identifier and not yet listed. Badly named files are skipped, while badly named requested
// schemas throw.
void Connection::attachSchemas(const ConnectionOptions& options) {
    namespace fs = std::filesystem;
    std::vector<std::string> schemas;
    for (const auto& s : options.createSchemas) schemas.push_back(upperAscii(s));
    for (const auto& entry : fs::directory_iterator(context_.directory)) {
        if (entry.path().extension() != kSchemaExtension) continue;
        std::string stem = upperAscii(entry.path().stem().string());
        if (isIdentifier(stem) && std::find(schemas.begin(), schemas.end(), stem) == schemas.end())
            schemas.push_back(stem);
    }
    for (const auto& schema : schemas) {
        if (!isIdentifier(schema)) throw Error(ErrorKind::Usage, "Invalid schema name: " + schema);
        std::string file = context_.directory + "/" + schema + kSchemaExtension;
        bool creating = std::find(options.createSchemas.begin(), options.createSchemas.end(), schema) !=
                        options.createSchemas.end();
        checkDatabaseFile(file, creating);
        try {
            // The file path is bound as a parameter; the schema name is spliced only after
            // isIdentifier accepted it.
            RawStatement attach(db_, "ATTACH DATABASE ?1 AS " + schema);
            sqlite3_bind_text(attach.get(), 1, file.c_str(), -1, SQLITE_TRANSIENT);
            attach.step();
            // Each attached schema is set to WAL journaling with NORMAL sync.
            execSimple(db_, "PRAGMA " + schema + ".journal_mode=WAL");
            execSimple(db_, "PRAGMA " + schema + ".synchronous=NORMAL");
        } catch (const Error& e) {
            throw Error(ErrorKind::Connection,
                        "Cannot open the database file " + file + ": " + e.nativeText(), e.nativeCode(),
                        e.nativeText());
        }
    }
    // Foreign keys are a per-connection setting. DUAL is a temp view so that Oracle's SELECT ...
    // FROM DUAL works.
    execSimple(db_, "PRAGMA foreign_keys=ON");
    execSimple(db_, "CREATE TEMP VIEW DUAL AS SELECT 'X' AS DUMMY");
}

void Connection::registerBuiltins() {
    // Arity -1 lets both the one- and three-argument forms reach nextvalFunction, which checks
    // argc itself.
    context_.addFunction("ORA_NEXTVAL", -1, nextvalFunction);
    registerOracleFunctions(context_);
    registerInstalledRoutines(context_);
}

// Keyed by exact statement text; because entries are shared_ptr, an Execution still holding a
// translation keeps it after the map is cleared.
std::shared_ptr<const Translation> Connection::translate(const std::string& oracleSql) {
    if (auto it = translations_.find(oracleSql); it != translations_.end()) return it->second;
    auto t = std::make_shared<const Translation>(translateOracle(oracleSql, context_));
    if (translations_.size() >= kTranslationCacheLimit) translations_.clear();
    translations_.emplace(oracleSql, t);
    return t;
}

std::unique_ptr<db::Statement> Connection::prepare(const std::string& oracleSql, const ParamLookup& lookup) {
    return std::make_unique<Execution>(*this, oracleSql, lookup);
}

// Autocommit is off inside BEGIN or an open savepoint.
bool Connection::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

// IMMEDIATE: the write lock is taken at once, so a transaction never fails half-way waiting to
// upgrade a read lock that another workstation's writer blocks.
void Connection::beginTransaction() { execSimple(db_, "BEGIN IMMEDIATE"); }
void Connection::commitTransaction() { execSimple(db_, "COMMIT"); }
void Connection::rollbackTransaction() { execSimple(db_, "ROLLBACK"); }
// Savepoint names are placed into the SQL text as given.
void Connection::setSavepoint(const char* name) { execSimple(db_, std::string("SAVEPOINT ") + name); }
void Connection::rollbackToSavepoint(const char* name) {
    execSimple(db_, std::string("ROLLBACK TO ") + name);
}
void Connection::releaseSavepoint(const char* name) { execSimple(db_, std::string("RELEASE ") + name); }

}  // namespace db::sqlite
