/*
 * Prepares a server session's login and first settings. withLogin appends the installation's user
 * and password to a connection string in the syntax the string already uses, after asking libpq's
 * parser whether the string names them itself. readTimeouts reads lock and statement timeouts from
 * a parameter list into the options. applySessionSettings sends those timeouts in milliseconds in
 * one set_config query, adding an application name built from the executable's file name and the
 * host name.
 */
#include "SessionSettings.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <filesystem>
#include <utility>

#include "../Error.h"
#include "../Text.h"
#include "../Variant.h"
#include "Connection.h"

namespace db::postgres {
namespace {

// Upper bound for either timeout: one day in seconds.
constexpr int kMaxTimeoutSeconds = 24 * 60 * 60;

std::string programName() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // /proc/self/exe is Linux's link to the running executable; when it cannot be read, a fixed
    // name is used instead.
    return ec ? std::string("norva") : exe.filename().string();
}

std::string workstationName() {
    char name[HOST_NAME_MAX + 1] = {};
    // The buffer is zeroed and gethostname gets one byte less than its size, so the name stays
    // terminated even when cut.
    if (gethostname(name, sizeof name - 1) != 0) return "unknown";
    return name;
}

// The server turns other bytes into '?' and cuts the name at 63 bytes.
std::string printable(const std::string& text) {
    std::string out;
    // Each byte outside printable ASCII, including every byte of a multibyte character, becomes
    // one '?', so the result matches what the server would store before the 63-byte cut.
    for (char c : text) out += (c >= 0x20 && c < 0x7f) ? c : '?';
    return out.substr(0, 63);
}

// Widened before multiplying; the largest accepted value, 86400 seconds, becomes "86400000".
std::string milliseconds(int seconds) { return std::to_string(static_cast<long long>(seconds) * 1000); }

int timeoutOf(const ParamList& params, const char* name, int fallback) {
    const std::string text = trimBlanks(params.value(name).value_or(""));
    // A missing setting and one of only blanks both keep the caller's value. "30" gives 30, while
    // "-1" or anything above a day is refused.
    if (text.empty()) return fallback;
    std::int64_t seconds = 0;
    if (!tryParseInteger(text, seconds) || seconds < 0 || seconds > kMaxTimeoutSeconds)
        throw Error(ErrorKind::Connection, std::string("The setting ") + name +
                                               " must be a whole number of seconds from 0 (no limit) to " +
                                               std::to_string(kMaxTimeoutSeconds) + ", not '" + text + "'");
    return static_cast<int>(seconds);
}

bool isUri(const std::string& conninfo) {
    for (std::string_view scheme : {"postgresql://", "postgres://"})
        if (conninfo.size() >= scheme.size() && equalsNoCase(conninfo.substr(0, scheme.size()), scheme))
            return true;
    return false;
}

// A value of key=value form: quoted, with quote and backslash escaped.
std::string quotedValue(const std::string& value) {
    std::string out = "'";
    for (char c : value) {
        if (c == '\\' || c == '\'') out += '\\';
        out += c;
    }
    return out + "'";
}

std::string percentEncoded(const std::string& value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        // Bytes are read unsigned so isalnum gets a valid argument and high bytes encode as two
        // hex digits: "p@ss w" becomes "p%40ss%20w".
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Which of user and password the connection string gives itself; a string libpq cannot read is
// left for the connection attempt to refuse with libpq's own words.
std::pair<bool, bool> namedLogin(const std::string& conninfo) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error);
    PQfreemem(error);
    if (!options) return {false, false};
    bool user = false, password = false;
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        // An option given with an empty value counts as not named.
        if (!o->val || !*o->val) continue;
        if (std::string_view(o->keyword) == "user") user = true;
        if (std::string_view(o->keyword) == "password") password = true;
    }
    PQconninfoFree(options);
    return {user, password};
}

void refuseTwice(const char* setting, const char* key) {
    throw Error(ErrorKind::Connection,
                std::string("The installation gives ") + setting +
                    " while the server's connection string (SERVER NAME) names its own " + key +
                    ": keep only one of the two");
}

}  // namespace

std::string withLogin(const std::string& conninfo, const std::string& user, const std::string& password) {
    // Only the user is trimmed and lower-cased; the password is taken byte for byte.
    const std::string login = lowerAscii(trimBlanks(user));
    if (login.empty() && password.empty()) return conninfo;
    const auto [namesUser, namesPassword] = namedLogin(conninfo);
    if (!login.empty() && namesUser) refuseTwice("USER NAME", "user");
    if (!password.empty() && namesPassword) refuseTwice("PASSWORD", "password");
    std::string out = conninfo;
    if (isUri(conninfo)) {
        char separator = conninfo.find('?') == std::string::npos ? '?' : '&';
        if (!login.empty()) out += std::exchange(separator, '&') + ("user=" + percentEncoded(login));
        if (!password.empty()) out += separator + ("password=" + percentEncoded(password));
        return out;
    }
    // key=value options are separated by blanks, hence the leading space on each.
    if (!login.empty()) out += " user=" + quotedValue(login);
    if (!password.empty()) out += " password=" + quotedValue(password);
    return out;
}

std::string applicationName() { return printable(programName() + "@" + workstationName()); }

void applySessionSettings(pg_conn* conn, const ConnectionOptions& options) {
    std::vector<Param> values = {Param::text(milliseconds(options.lockTimeoutSeconds)),
                                 Param::text(milliseconds(options.statementTimeoutSeconds))};
    std::string sql =
        "SELECT set_config('lock_timeout', $1, false), set_config('statement_timeout', $2, false)";
    // The server reports application_name at connection start. A value the connection string set
    // is kept, and only an empty or absent one is filled in as $3.
    const char* named = PQparameterStatus(conn, "application_name");
    if (!named || !*named) {
        values.push_back(Param::text(applicationName()));
        sql += ", set_config('application_name', $3, false)";
    }
    exec(conn, sql, values);
}

void readTimeouts(const ParamList& params, ConnectionOptions& options) {
    options.lockTimeoutSeconds = timeoutOf(params, "LOCK TIMEOUT", options.lockTimeoutSeconds);
    options.statementTimeoutSeconds = timeoutOf(params, "STATEMENT TIMEOUT", options.statementTimeoutSeconds);
}

}  // namespace db::postgres
