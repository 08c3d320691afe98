/*
 * Exercises the postgres Connection driver against a live server. SetUp gives each test a fresh
 * driver_teste schema and a driver Connection on the same conninfo, and TearDown closes the driver
 * before dropping the schema. Statements go through prepare with a name lookup and runToEnd. Rows
 * read back are packed by the row codec and decoded by unpacked for comparison. The tests cover
 * column kinds, results stopped early, transactions after refused statements, server refusals
 * turned into ORA-numbered messages, and the trace and fault hooks.
 */
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ServerTest.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/postgres/Connection.h"

namespace {

using db::DateTime;
using db::ErrorKind;
using db::FieldKind;
using db::Variant;

// The row codec's packed values, read back as the engine's readers see them.
std::vector<Variant> unpacked(const std::string& s) {
    std::vector<Variant> out;
    size_t pos = 0;
    // Copies sizeof v bytes at pos into v through memcpy, so the payload needs no alignment, then
    // advances pos. The argument only picks the width: raw(std::int32_t{}) consumes four bytes.
    auto raw = [&](auto v) {
        std::memcpy(&v, s.data() + pos, sizeof v);
        pos += sizeof v;
        return v;
    };
    // Each value is a one-byte tag followed by its payload, and decoding goes on until the whole
    // string is consumed.
    while (pos < s.size()) {
        switch (static_cast<db::codec::Tag>(s[pos++])) {
            case db::codec::kNull: out.emplace_back(); break;
            // Both integer widths become long long, so either width compares equal to the same
            // expected Variant.
            case db::codec::kInteger: out.emplace_back(static_cast<long long>(raw(std::int64_t{}))); break;
            case db::codec::kInteger32: out.emplace_back(static_cast<long long>(raw(std::int32_t{}))); break;
            case db::codec::kFloat: out.emplace_back(raw(double{})); break;
            case db::codec::kDateTime: out.emplace_back(DateTime(raw(double{}))); break;
            case db::codec::kShortText: {
                // The short-text length is a single byte read unsigned, so lengths from 128 to 255
                // do not turn negative.
                const size_t n = static_cast<std::uint8_t>(s[pos++]);
                out.emplace_back(s.substr(pos, n));
                pos += n;
                break;
            }
            case db::codec::kText:
            case db::codec::kBytes: {
                // Text and bytes share a four-byte length. The tag just consumed, at pos - 1,
                // decides which Variant to build.
                const bool bytes = s[pos - 1] == db::codec::kBytes;
                const size_t n = raw(std::uint32_t{});
                if (bytes)
                    out.emplace_back(db::Bytes(s.begin() + pos, s.begin() + pos + n));
                else
                    out.emplace_back(s.substr(pos, n));
                pos += n;
                break;
            }
            // Past an unknown tag the payload widths are unknown, so decoding stops after
            // reporting it.
            default: ADD_FAILURE() << "unknown tag"; return out;
        }
    }
    return out;
}

class PostgresDriver : public testpg::ServerTest {
  protected:
    void SetUp() override {
        ServerTest::SetUp();
        // The function raises the ORA-20001 text that ApplicationErrorsKeepTheirOracleNumber
        // expects. That test reaches it through the dotted name PKG_TESTE.FALHAR.
        db::postgres::exec(
            conn(),
            "DROP SCHEMA IF EXISTS driver_teste CASCADE; CREATE SCHEMA driver_teste;"
            "CREATE TABLE driver_teste.item (id numeric(10) PRIMARY KEY, preco numeric(12,2), "
            "nome varchar(40), criado timestamp(0), foto bytea, qtd numeric);"
            "CREATE FUNCTION driver_teste.pkg_teste__falhar(p text) RETURNS void LANGUAGE plpgsql "
            "AS $$BEGIN RAISE EXCEPTION 'ORA-20001: %', p; END$$");
        driver_ = std::make_unique<db::postgres::Connection>(db::postgres::ConnectionOptions{conninfo()});
    }
    void TearDown() override {
        // The driver goes first, so no driver session is still using the schema when it is
        // dropped.
        driver_.reset();
        db::postgres::exec(conn(), "DROP SCHEMA driver_teste CASCADE");
    }

    // Runs an Oracle statement with named values; the rows it changed.
    int run(const std::string& sql, const std::vector<std::pair<std::string, Variant>>& values = {}) {
        // Searches the pairs linearly and yields a null Variant for any name not given. Columns
        // left out of a call to kInsert are therefore bound as NULL.
        db::ParamLookup lookup = [&values](const std::string& name) {
            for (const auto& [n, v] : values)
                if (n == name) return v;
            return Variant();
        };
        return driver_->prepare(sql, lookup)->runToEnd();
    }

    // scalar returns text, so callers compare the count with strings such as "2".
    std::string count() { return scalar("SELECT count(*) FROM driver_teste.item"); }

    std::unique_ptr<db::postgres::Connection> driver_;
    // Binds every name as NULL, for statements that take no values.
    const db::ParamLookup none_ = [](const std::string&) { return Variant(); };
};

// The unquoted upper-case names fold to the lower-case table and columns created in SetUp.
const std::string kInsert =
    "INSERT INTO DRIVER_TESTE.ITEM (ID, PRECO, NOME, CRIADO, FOTO, QTD) "
    "VALUES (:ID, :PRECO, :NOME, :CRIADO, :FOTO, :QTD)";

TEST_F(PostgresDriver, WritesAndReadsBackEveryKind) {
    // The same session user appears in upper case here and in lower case in the raw connection's
    // session_user.
    EXPECT_EQ(driver_->user(), "NORVA_OWNER");
    const DateTime criado = DateTime::fromParts(2026, 12, 15, 10, 30, 5);
    const db::Bytes foto = {0, 1, 0xff};
    EXPECT_EQ(run(kInsert, {{"ID", 1},
                            {"PRECO", 12.5},
                            {"NOME", "Válvula 'A'"},
                            {"CRIADO", criado},
                            {"FOTO", foto},
                            {"QTD", 3}}),
              1);
    // NOME is the empty string, yet the second expected row reads it back as null, like the
    // columns left unbound.
    EXPECT_EQ(run(kInsert, {{"ID", 2}, {"NOME", ""}, {"QTD", 0.25}}), 1);

    auto st = driver_->prepare("SELECT ID, PRECO, NOME, CRIADO, FOTO, QTD FROM DRIVER_TESTE.ITEM ORDER BY ID",
                               none_);
    ASSERT_TRUE(st->returnsRows());
    const auto columns = st->columns();
    ASSERT_EQ(columns.size(), 6u);
    // QTD, a numeric without a scale, declares no kind; it is read as a float.
    const std::vector<FieldKind> kinds = {FieldKind::Integer,  FieldKind::Float, FieldKind::Text,
                                          FieldKind::DateTime, FieldKind::Blob,  FieldKind::Float};
    // Stops before the last column, QTD, whose kind is checked separately as unknown.
    for (size_t i = 0; i + 1 < kinds.size(); ++i) {
        EXPECT_TRUE(columns[i].kindKnown) << i;
        EXPECT_EQ(columns[i].kind, kinds[i]) << i;
    }
    EXPECT_FALSE(columns[5].kindKnown);
    // Column names come back in the server's lower case, not as written in the SELECT.
    EXPECT_EQ(columns[2].name, "nome");

    const std::vector<std::vector<Variant>> expected = {
        {Variant(1), Variant(12.5), Variant("Válvula 'A'"), Variant(criado), Variant(foto), Variant(3)},
        {Variant(2), Variant(), Variant(), Variant(), Variant(), Variant(0.25)},
    };
    for (const auto& want : expected) {
        ASSERT_TRUE(st->step());
        std::string packed;
        // Packs one row of kinds.size() values into packed. finish must run before unpacked
        // decodes the string.
        db::codec::RowWriter row(packed, kinds.size());
        st->readRow(row, kinds, false);
        row.finish();
        EXPECT_EQ(unpacked(packed), want);
    }
    EXPECT_FALSE(st->step());
    EXPECT_FALSE(st->wrote());
}

// QTD declares no kind, so valueKind judges each row's value: 7 reads as Integer, 7.5 as Float.
TEST_F(PostgresDriver, ValueDecidesTheKindOfAnUndeclaredNumber) {
    run(kInsert, {{"ID", 1}, {"QTD", 7}});
    run(kInsert, {{"ID", 2}, {"QTD", 7.5}});
    auto st = driver_->prepare("SELECT QTD FROM DRIVER_TESTE.ITEM ORDER BY ID", none_);
    ASSERT_TRUE(st->step());
    EXPECT_EQ(st->valueKind(0), FieldKind::Integer);
    ASSERT_TRUE(st->step());
    EXPECT_EQ(st->valueKind(0), FieldKind::Float);
}

// After three of 100000 rows, leaving the block must end the result. The DELETE on the same driver
// then runs and counts 99990 rows, ids 11 through 100000.
TEST_F(PostgresDriver, StoppingAListEarlyLeavesTheConnectionUsable) {
    db::postgres::exec(conn(), "INSERT INTO driver_teste.item (id) SELECT generate_series(1, 100000)");
    {
        auto st = driver_->prepare("SELECT ID FROM DRIVER_TESTE.ITEM ORDER BY ID", none_);
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(st->step());
    }
    EXPECT_EQ(run("DELETE FROM DRIVER_TESTE.ITEM WHERE ID > :N", {{"N", 10}}), 99990);
}

// The duplicate key fails inside the transaction, yet rows 1 and 2 both commit. Only the refused
// statement is undone.
TEST_F(PostgresDriver, RefusedStatementInATransactionUndoesOnlyItself) {
    driver_->begin();
    EXPECT_EQ(run(kInsert, {{"ID", 1}}), 1);
    try {
        run(kInsert, {{"ID", 1}});
        ADD_FAILURE() << "no error";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::Database);
    }
    EXPECT_EQ(run(kInsert, {{"ID", 2}}), 1);
    driver_->commit();
    EXPECT_EQ(count(), "2");

    driver_->begin();
    run(kInsert, {{"ID", 3}});
    driver_->rollback();
    EXPECT_EQ(count(), "2");

    // The second insert's duplicate key makes atomically throw. Row 4 is undone with it, and no
    // transaction remains open.
    EXPECT_THROW(driver_->atomically([&] {
        run(kInsert, {{"ID", 4}});
        run(kInsert, {{"ID", 1}});
    }),
                 db::Error);
    EXPECT_EQ(count(), "2");
    EXPECT_FALSE(driver_->inTransaction());
}

TEST_F(PostgresDriver, ApplicationErrorsKeepTheirOracleNumber) {
    try {
        run("BEGIN DRIVER_TESTE.PKG_TESTE.FALHAR(:MSG); END;", {{"MSG", "mensagem"}});
        ADD_FAILURE() << "no error";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::Database);
        EXPECT_EQ(e.nativeCode(), 20001);
        // rfind with position 0 tests for a prefix: the message comes first, then "Statement:" and
        // the statement.
        EXPECT_EQ(std::string(e.what()).rfind("ORA-20001: mensagem\nStatement:\n", 0), 0u) << e.what();
    }
}

// What the server refuses before any trigger could, in the Oracle words the embedded database
// uses; the server's own text stays for support. Other refusals keep the server's words.
TEST_F(PostgresDriver, RefusalsOfTheServerItselfComeInOraclesWords) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, Variant>> params;
        int code;
        const char* text;
    };
    // A native code of 0 with the server's own wording means the refusal has no ORA-numbered form.
    const Case cases[] = {
        {"a text longer than its column",
         {{"ID", 1}, {"NOME", std::string(41, 'x')}},
         12899,
         "ORA-12899: value too large for column (maximum: 40)"},
        {"a text that is no number", {{"ID", 1}, {"QTD", "dez"}}, 1722, "ORA-01722: invalid number"},
        {"a key that is no number", {{"ID", "um"}}, 1722, "ORA-01722: invalid number"},
        {"a text that is no date",
         {{"ID", 1}, {"CRIADO", "ontem"}},
         0,
         "invalid input syntax for type timestamp"},
    };
    for (const Case& c : cases) {
        try {
            run(kInsert, c.params);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.nativeCode(), c.code) << c.what;
            EXPECT_EQ(std::string(e.what()).rfind(c.text, 0), 0u) << c.what << ": " << e.what();
            // Whatever the message says, nativeText keeps the server's own text.
            EXPECT_FALSE(e.nativeText().empty()) << c.what;
        }
    }
    // Every case is refused, so no row is ever stored.
    EXPECT_EQ(count(), "0");
}

TEST_F(PostgresDriver, StatementsAreTracedAndFaultsInjected) {
    std::vector<std::string> traced;
    driver_->trace = [&traced](std::string_view statement) { traced.emplace_back(statement); };
    run(kInsert, {{"ID", 1}});
    // The second insert then throws, yet it is still traced and counted as sent, and no row is
    // stored for it.
    driver_->faults.failStatement(1);
    EXPECT_THROW(run(kInsert, {{"ID", 2}}), db::Error);
    EXPECT_EQ(traced, (std::vector<std::string>{kInsert, kInsert}));
    EXPECT_EQ(driver_->faults.statementsSent(), 2u);
    EXPECT_EQ(count(), "1");

    driver_->begin();
    run(kInsert, {{"ID", 3}});
    driver_->faults.failNextCommit();
    // The injected commit failure leaves the transaction open, so the rollback below discards row
    // 3.
    EXPECT_THROW(driver_->commit(), db::Error);
    // As when the database refuses a commit: the transaction stays open.
    EXPECT_TRUE(driver_->inTransaction());
    driver_->rollback();
    EXPECT_EQ(count(), "1");
}

}  // namespace
