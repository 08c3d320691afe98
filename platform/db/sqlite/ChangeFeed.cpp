/*
 * Reports the keys a SQLite change-log table has gained since the last poll. The log lives in a
 * schema file attached to the connection. The constructor checks the names and records the current
 * data_version and highest SEQ as a baseline, so earlier changes are never reported.
 * takeChangedKeys compares data_version first and reads rows beyond the stored SEQ only when that
 * value has moved. files names the schema file and its WAL companion.
 */
#include "ChangeFeed.h"

#include <sqlite3.h>

#include "../Error.h"
#include "../Text.h"
#include "Connection.h"
#include "Statement.h"

namespace db::sqlite {
namespace {

// The names go into the statement's text, so only plain identifiers are taken.
bool plainName(const std::string& s) {
    // The first character must be an ASCII letter and the rest letters, digits or '_', because
    // these names are pasted into SQL text.
    if (s.empty() || !((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'))) return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

}  // namespace

ChangeFeed::ChangeFeed(Connection& connection, ChangeSource source)
    : connection_(connection), source_(std::move(source)) {
    if (!plainName(source_.schema) || !plainName(source_.log) || !plainName(source_.keyColumn))
        throw Error(ErrorKind::Usage, "Invalid change log name: " + source_.schema + "." + source_.log);
    // Upper-cased only after validation. The same spelling then builds the file path and every
    // statement.
    source_.schema = upperAscii(source_.schema);
    file_ = connection_.directory() + "/" + source_.schema + Connection::kSchemaExtension;
    // The baseline must be read here: keys logged before construction are never returned.
    dataVersion_ = dataVersion();
    sequence_ = lastSequence();
}

std::vector<std::string> ChangeFeed::files() const { return {file_, file_ + "-wal"}; }

std::int64_t ChangeFeed::dataVersion() const {
    RawStatement st(connection_.raw(), "PRAGMA " + source_.schema + ".data_version");
    // With no row, both this and lastSequence fall back to 0.
    return st.step() ? sqlite3_column_int64(st.get(), 0) : 0;
}

std::int64_t ChangeFeed::lastSequence() const {
    // COALESCE makes an empty log give 0, so the first poll takes every row with a positive SEQ.
    const std::string sql = "SELECT COALESCE(MAX(SEQ), 0) FROM " + source_.schema + "." + source_.log;
    RawStatement st(connection_.raw(), sql);
    return st.step() ? sqlite3_column_int64(st.get(), 0) : 0;
}

std::vector<long long> ChangeFeed::takeChangedKeys() {
    // An open result keeps the connection's snapshot; the new commits are seen once it is read.
    connection_.finishPendingReads();
    const std::int64_t version = dataVersion();
    // SQLite changes data_version when another connection commits to the file. An unchanged value
    // lets the poll skip the query entirely.
    if (version == dataVersion_) return {};
    dataVersion_ = version;
    const std::string sql = "SELECT " + source_.keyColumn + ", SEQ FROM " + source_.schema + "." +
                            source_.log + " WHERE SEQ > ?1 ORDER BY SEQ";
    RawStatement st(connection_.raw(), sql);
    sqlite3_bind_int64(st.get(), 1, sequence_);
    std::vector<long long> keys;
    while (st.step()) {
        keys.push_back(sqlite3_column_int64(st.get(), 0));
        // Rows arrive in SEQ order, so after the loop sequence_ holds the highest SEQ read and the
        // next poll starts after it.
        sequence_ = sqlite3_column_int64(st.get(), 1);
    }
    return keys;
}

}  // namespace db::sqlite

namespace db::sqlite {

std::unique_ptr<db::ChangeFeed> Connection::changeFeed(const ChangeSource& source) {
    return std::make_unique<ChangeFeed>(*this, source);
}

}  // namespace db::sqlite
