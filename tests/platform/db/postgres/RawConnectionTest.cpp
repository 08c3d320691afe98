/*
 * Tests the low-level postgres layer. exec runs text with positional Param values on the test's
 * raw connection. RawResult reads values, lengths, nulls and column descriptions, and ServerError
 * carries the server's refusal. Identifier quoting, notices, lost connections and the masking of
 * passwords in refused logins are covered as well.
 */
#include <optional>
#include <string>
#include <vector>

#include "ServerTest.h"
#include "platform/db/Error.h"

namespace {

using db::ErrorKind;
using db::postgres::exec;
using db::postgres::Param;
using db::postgres::RawConnection;
using db::postgres::RawResult;
using db::postgres::ServerError;

class PostgresRaw : public testpg::ServerTest {};

TEST_F(PostgresRaw, ConnectsAsTheOwnerSpeakingUtf8) {
    EXPECT_EQ(scalar("SELECT session_user"), "norva_owner");
    EXPECT_EQ(scalar("SHOW client_encoding"), "UTF8");
}

TEST_F(PostgresRaw, ParametersComeBackAsSent) {
    const std::string accented = "Ação 'citada' \"dupla\" \\ çÑ";
    // The explicit length keeps the zero bytes, which a plain literal would cut at the first one.
    const std::string bytes("\0a\0\xff", 4);
    struct Case {
        const char* name;
        std::string sql;
        std::vector<Param> params;
        std::optional<std::string> expected;  // nullopt: NULL
    };
    // At this level an empty text stays a value, not NULL. length counts "ção" as three
    // characters, and bytea comes back in hex text form.
    const std::vector<Case> cases = {
        {"null", "SELECT $1::text", {Param::null()}, std::nullopt},
        {"null is null", "SELECT $1::text IS NULL", {Param::null()}, "t"},
        {"empty text is a value", "SELECT $1::text IS NULL", {Param::text("")}, "f"},
        {"accents and quotes", "SELECT $1::text", {Param::text(accented)}, accented},
        {"characters, not bytes", "SELECT length($1::text)", {Param::text("ção")}, "3"},
        {"bytea with zero bytes", "SELECT $1::bytea", {Param::binary(bytes)}, "\\x006100ff"},
        {"bytea length", "SELECT octet_length($1::bytea)", {Param::binary(bytes)}, "4"},
        {"numeric text",
         "SELECT $1::numeric * 2",
         {Param::text("12345678901234567890.0123456789")},
         "24691357802469135780.0246913578"},
        {"order of parameters", "SELECT $2::text || $1::text", {Param::text("b"), Param::text("a")}, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawResult r = exec(conn(), c.sql, c.params);
        ASSERT_EQ(r.rows(), 1);
        ASSERT_EQ(r.isNull(0, 0), !c.expected.has_value());
        if (!c.expected) continue;
        EXPECT_EQ(r.value(0, 0), *c.expected);
        // The reported length matches the text exactly: the ten characters of the bytea hex form,
        // or the bytes of the accented text.
        EXPECT_EQ(static_cast<size_t>(r.length(0, 0)), c.expected->size());
    }
}

TEST_F(PostgresRaw, DescribesColumns) {
    RawResult r =
        exec(conn(), "SELECT 1::int4 AS whole, 2.50::numeric(12,2) AS price, 'x'::varchar(30) AS word");
    ASSERT_EQ(r.columns(), 3);
    EXPECT_EQ(r.columnName(0), "whole");
    EXPECT_EQ(r.columnType(0), 23u);  // int4
    // A typmod of -1 means the column declares no modifier.
    EXPECT_EQ(r.columnTypmod(0), -1);
    EXPECT_EQ(r.columnName(1), "price");
    EXPECT_EQ(r.columnType(1), 1700u);                   // numeric
    // For numeric(12,2) the typmod is ((12 << 16) | 2) + 4, which is 786432 + 2 + 4 = 786438.
    EXPECT_EQ(r.columnTypmod(1), ((12 << 16) | 2) + 4);  // precision and scale, as the server codes them
    EXPECT_EQ(r.columnType(2), 1043u);                   // varchar
    EXPECT_EQ(r.value(0, 1), "2.50");
}

TEST_F(PostgresRaw, CountsChangedRows) {
    exec(conn(), "CREATE TEMP TABLE item (id int)");
    EXPECT_EQ(exec(conn(), "INSERT INTO item SELECT generate_series(1, 7)").affectedRows(), 7);
    EXPECT_EQ(
        exec(conn(), "UPDATE item SET id = id + 1 WHERE id > $1::int", {Param::text("4")}).affectedRows(), 3);
}

TEST_F(PostgresRaw, ServerErrorsKeepTheServersWords) {
    exec(conn(), "CREATE TEMP TABLE unico (id int PRIMARY KEY); INSERT INTO unico VALUES (1)");
    struct Case {
        const char* name;
        std::string sql;
        std::string sqlState;
        int code;
        std::string message;
        std::string detail;  // a part of the full text only
    };
    // A native code comes only from a full ORA-20001 prefix. "ORA-2001" yields 0. SQLSTATE and
    // message are the server's own in every case.
    const std::vector<Case> cases = {
        {"syntax error", "SELEC 1", "42601", 0, "syntax error at or near \"SELEC\"", "LINE 1"},
        {"unique violation", "INSERT INTO unico VALUES (1)", "23505", 0,
         "duplicate key value violates unique constraint \"unico_pkey\"", "Key (id)=(1) already exists"},
        {"Oracle application error", "DO $$BEGIN RAISE EXCEPTION 'ORA-20001: mensagem'; END$$", "P0001",
         20001, "ORA-20001: mensagem", "PL/pgSQL function"},
        {"not an Oracle number", "DO $$BEGIN RAISE EXCEPTION 'ORA-2001: curto'; END$$", "P0001", 0,
         "ORA-2001: curto", "ORA-2001: curto"},
        {"division by zero", "SELECT 1 / 0", "22012", 0, "division by zero", "division by zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            exec(conn(), c.sql);
            ADD_FAILURE() << "no error";
        } catch (const ServerError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::Database);
            EXPECT_EQ(e.sqlState(), c.sqlState);
            EXPECT_EQ(e.nativeCode(), c.code);
            EXPECT_EQ(std::string(e.what()), c.message);
            // The detail is searched in nativeText, which holds more than what(), such as the LINE
            // pointer or the key.
            EXPECT_NE(e.nativeText().find(c.detail), std::string::npos) << e.nativeText();
        }
        // A refused statement outside a transaction leaves the connection as it was.
        EXPECT_EQ(scalar("SELECT 'ok'"), "ok");
    }
}

TEST_F(PostgresRaw, CopyIsRefusedAndTheConnectionStaysUsable) {
    exec(conn(), "CREATE TEMP TABLE copiada (id int)");
    // COPY in either direction is refused as Unsupported. The count that follows shows the
    // connection still answers and that nothing was copied.
    for (const char* sql : {"COPY copiada FROM STDIN", "COPY (SELECT generate_series(1, 1000)) TO STDOUT"}) {
        SCOPED_TRACE(sql);
        try {
            exec(conn(), sql);
            ADD_FAILURE() << "no error";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.kind(), ErrorKind::Unsupported);
        }
        EXPECT_EQ(scalar("SELECT count(*) FROM copiada"), "0");
    }
}

TEST_F(PostgresRaw, ShownStatementFollowsTheMessage) {
    try {
        // The fourth argument is the statement to show. It follows "Statement:" in what() in place
        // of the text sent to the server.
        exec(conn(), "SELECT $1::int", {Param::text("abc")}, "SELECT :VALOR FROM DUAL");
        ADD_FAILURE() << "no error";
    } catch (const ServerError& e) {
        EXPECT_EQ(e.sqlState(), "22P02");
        // A number that is no number, in Oracle's words; the server's own stay for support.
        EXPECT_EQ(std::string(e.what()), "ORA-01722: invalid number\nStatement:\nSELECT :VALOR FROM DUAL");
        EXPECT_EQ(e.nativeText().rfind("ERROR:  invalid input syntax for type integer: \"abc\"", 0), 0u)
            << e.nativeText();
    }
}

TEST_F(PostgresRaw, QuotedIdentifiersNameExactlyWhatWasGiven) {
    // Names with quotes, semicolons, upper case and accents must round-trip exactly through
    // quotedIdentifier, both as a column alias and as the reported column name.
    for (const std::string name : {"plain", "UPPER", "with \"quote\"", "x; DROP TABLE y; --", "ação"}) {
        SCOPED_TRACE(name);
        const std::string quoted = db::postgres::quotedIdentifier(conn(), name);
        EXPECT_EQ(scalar("SELECT " + quoted + " FROM (SELECT 1 AS " + quoted + ") named"), "1");
        RawResult r = exec(conn(), "SELECT 1 AS " + quoted);
        EXPECT_EQ(r.columnName(0), name);
    }
}

TEST_F(PostgresRaw, NoticesStayOffTheConsole) {
    testing::internal::CaptureStderr();
    exec(conn(), "DO $$BEGIN RAISE NOTICE 'aviso ao console'; RAISE WARNING 'alerta ao console'; END$$");
    // Neither NOTICE nor WARNING may reach stderr.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(PostgresRaw, LostConnectionIsAConnectionError) {
    const std::string pid = scalar("SELECT pg_backend_pid()");
    RawConnection other(testpg::serverConninfo());
    // Waits until the first connection's server process has gone.
    RawResult killed = exec(other.get(), "SELECT pg_terminate_backend($1::int, 10000)", {Param::text(pid)});
    ASSERT_EQ(killed.value(0, 0), "t");
    // Two attempts show the connection error repeats and the raw connection does not reopen
    // itself.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        try {
            exec(conn(), "SELECT 1");
            ADD_FAILURE() << "no error";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.kind(), ErrorKind::Connection) << e.what();
        }
    }
}

std::string socketFolder() {
    const std::string conninfo = testpg::serverConninfo();
    // Takes the value after "host=" up to the next space, the socket folder used below to build
    // URI forms.
    const size_t at = conninfo.find("host=") + 5;
    return conninfo.substr(at, conninfo.find(' ', at) - at);
}

TEST_F(PostgresRaw, RefusedLoginNeverShowsThePassword) {
    const std::string secret = "Sup3rS3cret";
    // Covers keyword, quoted and URI forms, malformed text and unknown options, for both password
    // and sslpassword.
    const std::vector<std::string> conninfos = {
        testpg::serverConninfo() + " user=nobody_there password=" + secret,
        testpg::serverConninfo() + " user=nobody_there password='" + secret + " with blanks'",
        "postgresql://nobody_there:" + secret + "@/norva?host=" + socketFolder(),
        "postgresql:///norva?user=nobody_there&password=" + secret + "&host=" + socketFolder(),
        "host=" + socketFolder() + " password=" + secret + " malformed",
        "host=" + socketFolder() + " password " + secret,
        "host=" + socketFolder() + " unknown_option=1 password=" + secret,
        "host=" + socketFolder() + " unknown_option=1 sslpassword=" + secret,
        testpg::serverConninfo() + " user=nobody_there sslpassword='" + secret + "'",
    };
    for (const std::string& conninfo : conninfos) {
        // The trace uses the masked string, so a failing case's output does not show the password
        // either.
        SCOPED_TRACE(db::postgres::maskedConninfo(conninfo));
        try {
            RawConnection refused(conninfo);
            ADD_FAILURE() << "connected";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.kind(), ErrorKind::Connection);
            EXPECT_EQ(std::string(e.what()).find("Sup3r"), std::string::npos) << e.what();
            EXPECT_EQ(e.nativeText().find("Sup3r"), std::string::npos) << e.nativeText();
            // The masked form must show "***" where the password was.
            EXPECT_NE(std::string(e.what()).find("***"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
