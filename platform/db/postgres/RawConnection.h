#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "../Api.h"
#include "../Error.h"

// libpq's own types (PGconn, PGresult); their header stays inside the engine.
struct pg_conn;
struct pg_result;

namespace db::postgres {

// The connection string as it may be shown or stored: every secret value (password, sslpassword
// and any other option libpq itself hides; key=value form, or a postgresql:// URI's
// user:password and ?password=...) reads ***.
DB_API std::string maskedConninfo(std::string_view conninfo);

// A statement the server refused. The message is the server's primary message (with the
// statement appended when one was given); nativeText its full report. A RAISE of a text starting
// "ORA-nnnnn:" keeps that text, and nnnnn becomes the native code, as on Oracle.
class DB_API ServerError : public Error {
  public:
    ServerError(ErrorKind kind, const std::string& message, int nativeCode, std::string nativeText,
                std::string sqlState, ServerTrouble trouble = ServerTrouble::None);
    const std::string& sqlState() const noexcept { return sqlState_; }

  private:
    std::string sqlState_;
};

// One open connection. Notices (RAISE NOTICE, implicit index creation...) are dropped: the engine
// has no console to show them on.
class DB_API RawConnection {
  public:
    RawConnection() = default;  // none yet
    explicit RawConnection(const std::string& conninfo);
    ~RawConnection();
    RawConnection(RawConnection&& other) noexcept;
    RawConnection& operator=(RawConnection&& other) noexcept;
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    pg_conn* get() const noexcept { return conn_; }

  private:
    pg_conn* conn_ = nullptr;
};

// One result of the server, in text format.
class DB_API RawResult {
  public:
    RawResult() = default;
    explicit RawResult(pg_result* result) noexcept : result_(result) {}
    ~RawResult();
    RawResult(RawResult&& other) noexcept;
    RawResult& operator=(RawResult&& other) noexcept;
    RawResult(const RawResult&) = delete;
    RawResult& operator=(const RawResult&) = delete;

    pg_result* get() const noexcept { return result_; }
    explicit operator bool() const noexcept { return result_ != nullptr; }

    int rows() const;
    int columns() const;
    bool isNull(int row, int column) const;
    // The value's text (bytea as "\x..." hex); valid while the result lives.
    std::string_view value(int row, int column) const;
    int length(int row, int column) const;
    std::string columnName(int column) const;
    unsigned columnType(int column) const;  // the type's OID
    int columnTypmod(int column) const;     // -1 when the type has no modifier
    long long affectedRows() const;         // rows an INSERT, UPDATE, DELETE or MERGE changed

  private:
    pg_result* result_ = nullptr;
};

// A bind parameter: NULL, text the server reads as it reads a literal, or raw bytes (a bytea).
struct DB_API Param {
    enum class Format { Null, Text, Binary };
    Format format = Format::Null;
    std::string value;

    static Param null() { return {}; }
    static Param text(std::string value) { return {Format::Text, std::move(value)}; }
    static Param binary(std::string bytes) { return {Format::Binary, std::move(bytes)}; }
};

// Runs SQL without parameters; it may hold several statements (the last one's result returns).
// shownStatement, when given, is appended to an error's message for support.
DB_API RawResult exec(pg_conn* conn, const std::string& sql, std::string_view shownStatement = {});
// Runs one statement with parameters $1, $2, ...
DB_API RawResult exec(pg_conn* conn, const std::string& sql, const std::vector<Param>& params,
                      std::string_view shownStatement = {});

// A name as the server reads it verbatim, in double quotes ("Ab""c" for Ab"c): the only way
// outside text becomes part of a statement other than as a parameter.
DB_API std::string quotedIdentifier(pg_conn* conn, std::string_view name);

// A login password as a literal of CREATE/ALTER ROLE ... PASSWORD, already hashed the way the
// server stores it (as psql's \password does), so that the password itself never reaches the
// server or its log.
DB_API std::string encryptedPasswordLiteral(pg_conn* conn, const std::string& role,
                                            const std::string& password);

// A query whose rows arrive one at a time, so a long result costs the memory of one row. Until
// it ends the connection runs nothing else. Stopping early cancels the query (read to its end
// instead inside a transaction, which a cancel would abort); either way the connection stays usable.
class DB_API RowStream {
  public:
    RowStream(pg_conn* conn, const std::string& sql, const std::vector<Param>& params,
              std::string_view shownStatement = {});
    ~RowStream();
    RowStream(const RowStream&) = delete;
    RowStream& operator=(const RowStream&) = delete;

    // A result holding the next row, or, at the end, the closing result: no rows, but it still
    // describes the columns. Afterwards finished() is true.
    RawResult next();
    bool finished() const noexcept { return finished_; }
    // Ends the stream now, cancelling what is left; never throws.
    void stop() noexcept;

  private:
    pg_conn* conn_;
    std::string shown_;
    bool finished_ = false;
    bool inTransaction_ = false;
};

}  // namespace db::postgres
