/*
 * Stores sequences as rows of a SEQUENCE_VALUE table in a separate SQLite file under the given
 * directory. The connection is opened lazily by db() on the first call to any public method and
 * closed by the destructor. Each method normalizes the name by trimming blanks and upper-casing
 * ASCII, then runs one prepared statement: next() advances and reads in a single UPDATE ...
 * RETURNING, create() overwrites any existing row, and exists() only reads.
 */
#include "SequenceStore.h"

#include <sqlite3.h>

#include "../Error.h"
#include "../Text.h"
#include "DatabaseFile.h"
#include "Statement.h"

namespace db::sqlite {

SequenceStore::SequenceStore(std::string directory) : path_(std::move(directory) + "/" + kFileName) {}

SequenceStore::~SequenceStore() {
    if (db_) sqlite3_close_v2(db_);
}

sqlite3* SequenceStore::db() {
    // The handle is cached; every failure path below leaves db_ null, so the next call tries to
    // open again.
    if (db_) return db_;
    // Missing or empty, the file is made here; anything else must be a whole database.
    checkDatabaseFile(path_, true);
    int rc = sqlite3_open_v2(path_.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails; that handle carries the error
        // text and must still be closed. A null handle means allocation failed.
        std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw Error(ErrorKind::Connection, "Cannot open the sequence file " + path_ + ": " + msg, rc, msg);
    }
    // A statement waits up to ten seconds for a lock held by another connection before it fails as
    // busy.
    sqlite3_busy_timeout(db_, 10000);
    try {
        execSimple(db_, "PRAGMA journal_mode=WAL");
        execSimple(
            db_,
            "CREATE TABLE IF NOT EXISTS SEQUENCE_VALUE (NAME TEXT PRIMARY KEY, NEXT_VALUE INTEGER NOT NULL, "
            "INCREMENT_BY INTEGER NOT NULL)");
    } catch (const Error& e) {
        // A connection left half set up is closed, so a later call starts over from opening and
        // creating the table.
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw Error(ErrorKind::Connection, "Cannot open the sequence file " + path_ + ": " + e.nativeText(),
                    e.nativeCode(), e.nativeText());
    }
    return db_;
}

std::int64_t SequenceStore::next(std::string_view name) {
    sqlite3* d = db();
    // Normalized name, e.g. " app.seq_a " becomes "APP.SEQ_A", so create, next and exists agree
    // regardless of case or surrounding blanks.
    std::string key = upperAscii(trimBlanks(name));
    // One statement, so the increment and the read are one atomic step across processes.
    RawStatement st(d,
                    "UPDATE SEQUENCE_VALUE SET NEXT_VALUE = NEXT_VALUE + INCREMENT_BY WHERE NAME = ?1 "
                    "RETURNING NEXT_VALUE - INCREMENT_BY");
    // RETURNING yields the value before the increment: with NEXT_VALUE 5 and INCREMENT_BY 2 the
    // row becomes 7 and the call returns 5.
    sqlite3_bind_text(st.get(), 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(st.get());
    if (rc == SQLITE_ROW) {
        std::int64_t value = sqlite3_column_int64(st.get(), 0);
        // Stepping on to SQLITE_DONE completes the UPDATE; an error at that point throws rather
        // than handing out the number that was read.
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) throw Error(ErrorKind::Database, sqlite3_errmsg(d), rc, sqlite3_errmsg(d));
        return value;
    }
    // No row matched, so no sequence has this name; the error carries Oracle's code 2289 as its
    // native code.
    if (rc == SQLITE_DONE)
        throw Error(ErrorKind::Database, "ORA-02289: sequence does not exist", 2289,
                    "ORA-02289: sequence does not exist");
    throw Error(ErrorKind::Database, std::string("Sequence ") + key + ": " + sqlite3_errmsg(d), rc,
                sqlite3_errmsg(d));
}

void SequenceStore::create(std::string_view name, std::int64_t start, std::int64_t increment) {
    sqlite3* d = db();
    std::string key = upperAscii(trimBlanks(name));
    // INSERT OR REPLACE resets an existing sequence, overwriting both its next value and its
    // increment.
    RawStatement st(
        d, "INSERT OR REPLACE INTO SEQUENCE_VALUE (NAME, NEXT_VALUE, INCREMENT_BY) VALUES (?1, ?2, ?3)");
    sqlite3_bind_text(st.get(), 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(st.get(), 2, start);
    sqlite3_bind_int64(st.get(), 3, increment);
    int rc = sqlite3_step(st.get());
    if (rc != SQLITE_DONE) throw Error(ErrorKind::Database, sqlite3_errmsg(d), rc, sqlite3_errmsg(d));
}

bool SequenceStore::exists(std::string_view name) {
    sqlite3* d = db();
    std::string key = upperAscii(trimBlanks(name));
    RawStatement st(d, "SELECT 1 FROM SEQUENCE_VALUE WHERE NAME = ?1");
    sqlite3_bind_text(st.get(), 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    // Any result other than a row, an error included, reads as false.
    return sqlite3_step(st.get()) == SQLITE_ROW;
}

}  // namespace db::sqlite
