/*
 * Tests queries against a three-row item table. It covers parameters found in the statement text
 * by name regardless of case, fields typed from their columns' declared types, navigation, error
 * reporting and binary values. Statement text is built a line at a time through sql(). Changing it
 * closes the query and reparses the parameters, which keep their values by name. Later cases check
 * that binary columns can be left out of a listing, that an open result keeps the rows it had when
 * opened, and that row memory freed by one query is reused by the next.
 */
#include <gtest/gtest.h>

#include "TestDatabase.h"
#include "platform/db/Error.h"

using testdb::DatabaseTest;

class QueryTest : public DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // The declared types decide field kinds later: NUMBER(10) reads as Integer, NUMBER(15,4)
        // as Float, DATE as DateTime and BLOB as Blob.
        exec(
            "CREATE TABLE NORVA_MAT.ITEM (CODIGO NUMBER(10) PRIMARY KEY, NOME VARCHAR2(60), PRECO NUMBER(15,4), "
            "DATA DATE, FOTO BLOB)");
        // 45292.5 is a day count plus half a day, and it reads back as 12:00 on that day. Row 3
        // leaves price and date null.
        exec(
            "INSERT INTO NORVA_MAT.ITEM VALUES (1, 'Parafuso', 0.5, 45292.5, NULL), (2, 'Porca', 0.25, 45293, NULL),"
            " (3, 'Arruela', NULL, NULL, NULL)");
    }
};

TEST_F(QueryTest, RepeatedParameterSharesOneValueAndNamesIgnoreCase) {
    db::Query q;
    q.sql() << "SELECT CODIGO FROM NORVA_MAT.ITEM"
            << "WHERE CODIGO >= :minimo AND :MINIMO > 0 AND CODIGO <= :Minimo + 1";
    // :minimo, :MINIMO and :Minimo are one parameter, so one value fills all three places. With 2
    // the filter is 2 <= CODIGO <= 3, which gives two rows, the first being 2.
    ASSERT_EQ(q.paramCount(), 1);
    q.paramByName("MiNiMo") = 2;
    q.open();
    EXPECT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.fieldByName("codigo").asInteger(), 2);
}

TEST_F(QueryTest, ParametersKeepTheirValuesByNameAcrossStatementChanges) {
    db::Query q;
    q.sql() << "SELECT NOME FROM NORVA_MAT.ITEM WHERE CODIGO = :A";
    q.paramByName("A") = 1;
    q.open();
    EXPECT_TRUE(q.active());
    // Adding a line closes an open query and reparses. A keeps its value 1, and B is new at
    // position 1.
    q.sql().add("OR CODIGO = :B");  // changing the statement closes the query
    EXPECT_FALSE(q.active());
    ASSERT_EQ(q.paramCount(), 2);
    EXPECT_EQ(q.param(0).value(), db::Variant(1));
    q.param(1) = 3;  // by position
    q.open();
    // CODIGO = 1 OR CODIGO = 3 gives two rows.
    EXPECT_EQ(q.recordCount(), 2);
    // An unknown name throws rather than creating a parameter.
    EXPECT_THROW(q.paramByName("C"), db::Error);
}

TEST_F(QueryTest, AnEmptiedLineKeepsItsParameterValueForWhenItComesBack) {
    db::Query q;
    q.sql() << "SELECT CODIGO FROM NORVA_MAT.ITEM WHERE CODIGO >= :A"
            << "AND CODIGO = :B";
    q.paramByName("A") = 1;
    q.paramByName("B") = 2;
    q.sql().set(1, "");  // the list form: no filter on B
    ASSERT_EQ(q.paramCount(), 1);
    EXPECT_EQ(q.findParam("B"), nullptr);
    q.open();
    // With only CODIGO >= 1 left, all three rows match.
    EXPECT_EQ(q.recordCount(), 3);
    // Still reachable by name while the line is out; what is set then counts when it returns.
    EXPECT_EQ(q.paramByName("b").value(), db::Variant(2));
    q.paramByName("B") = 3;
    q.sql().set(1, "AND CODIGO = :B");
    ASSERT_EQ(q.paramCount(), 2);
    EXPECT_EQ(q.param(1).value(), db::Variant(3));
    q.open();
    // CODIGO >= 1 AND CODIGO = 3 gives the single row 3.
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.field(0).asInteger(), 3);
    // A statement cleared starts over: names of the old one are unknown.
    q.sql().clear();
    q.sql() << "SELECT CODIGO FROM NORVA_MAT.ITEM WHERE CODIGO = :A";
    // After clear, A is a fresh parameter with a null value.
    EXPECT_TRUE(q.paramByName("A").value().isNull());
    EXPECT_THROW(q.paramByName("B"), db::Error);
}

TEST_F(QueryTest, FieldsHaveTheKindsOfTheirColumnsAndOracleNames) {
    db::Query q;
    // Unquoted names come back in upper case, while the quoted alias keeps its case. fieldByName
    // matches either way, as "Data" for DATA shows.
    q.sql()
        << "select codigo, nome, preco, data, foto, count(*) over () total, 1.5 \"Meio\" from norva_mat.item "
           "order by codigo";
    q.open();
    std::vector<std::pair<std::string, db::FieldKind>> got;
    for (int i = 0; i < q.fieldCount(); ++i) got.emplace_back(q.field(i).name(), q.field(i).kind());
    // count(*) reads as Integer and the literal 1.5 as Float, with no declared type behind either.
    EXPECT_EQ(got, (std::vector<std::pair<std::string, db::FieldKind>>{{"CODIGO", db::FieldKind::Integer},
                                                                       {"NOME", db::FieldKind::Text},
                                                                       {"PRECO", db::FieldKind::Float},
                                                                       {"DATA", db::FieldKind::DateTime},
                                                                       {"FOTO", db::FieldKind::Blob},
                                                                       {"TOTAL", db::FieldKind::Integer},
                                                                       {"Meio", db::FieldKind::Float}}));
    EXPECT_EQ(q.fieldByName("DATA").asDateTime().toString(), "01/01/2024 12:00:00");
    EXPECT_EQ(q.fieldByName("Data").value().type(), db::VariantType::DateTime);
    EXPECT_EQ(q.field(1).asString(), "Parafuso");
}

TEST_F(QueryTest, NavigatesForwardAndBack) {
    db::Query q;
    q.sql() << "SELECT CODIGO FROM NORVA_MAT.ITEM ORDER BY CODIGO";
    q.open();
    std::vector<long long> seen;
    // The loop ends with eof set while the last row stays current, so prior then goes to row 2.
    for (; !q.eof(); q.next()) seen.push_back(q.field(0).asInteger());
    EXPECT_EQ(seen, (std::vector<long long>{1, 2, 3}));
    q.prior();
    EXPECT_EQ(q.field(0).asInteger(), 2);
    q.first();
    // At the first row bof is set, and prior there stays on row 1.
    EXPECT_TRUE(q.bof());
    q.prior();
    EXPECT_TRUE(q.bof());
    EXPECT_EQ(q.field(0).asInteger(), 1);
    q.last();
    EXPECT_TRUE(q.eof());
    // last sets eof, and recNo counts from 0, so the third row is 2.
    EXPECT_EQ(q.recNo(), 2);

    q.close();
    q.sql().clear();
    q.sql() << "SELECT CODIGO FROM NORVA_MAT.ITEM WHERE 1 = 0";
    q.open();
    // An empty result is at both ends at once, and its fields read as null.
    EXPECT_TRUE(q.eof() && q.bof() && q.isEmpty());
    EXPECT_TRUE(q.field(0).isNull());
}

TEST_F(QueryTest, EmptyTextIsStoredAsNull) {
    db::Query q;
    q.sql() << "INSERT INTO NORVA_MAT.ITEM (CODIGO, NOME) VALUES (:C, :N)";
    q.paramByName("C") = 4;
    // An empty string bound as a parameter is stored as NULL, which the count below confirms.
    q.paramByName("N").setAsString("");
    q.execSQL();
    EXPECT_EQ(q.rowsAffected(), 1);
    db::Query check;
    check.sql() << "SELECT COUNT(*) N FROM NORVA_MAT.ITEM WHERE CODIGO = 4 AND NOME IS NULL";
    check.open();
    EXPECT_EQ(check.field(0).asInteger(), 1);
}

TEST_F(QueryTest, RejectedStatementReportsTheDatabaseTextAndTheStatement) {
    db::Query q;
    q.sql() << "SELECT NADA FROM NORVA_MAT.ITEM";
    try {
        q.open();
        FAIL() << "no error";
    } catch (const db::Error& e) {
        std::string msg = e.what();
        EXPECT_EQ(e.kind(), db::ErrorKind::Database);
        // The message carries both the database's text and the statement, while nativeText holds
        // only the database's own text.
        EXPECT_NE(msg.find("no such column: NADA"), std::string::npos) << msg;
        EXPECT_NE(msg.find("SELECT NADA FROM NORVA_MAT.ITEM"), std::string::npos) << msg;
        EXPECT_NE(e.nativeText().find("no such column"), std::string::npos);
    }
    // A failed open leaves the query closed.
    EXPECT_FALSE(q.active());
    db::Query noRows;
    noRows.sql() << "DELETE FROM NORVA_MAT.ITEM WHERE 1 = 0";
    // open needs a statement that returns rows, so a DELETE must go through execSQL.
    EXPECT_THROW(noRows.open(), db::Error);
}

TEST_F(QueryTest, BlobsRoundTripWhole) {
    exec("CREATE TABLE NORVA_MAT.ARQUIVO (ID NUMBER(10), CONTEUDO BLOB)");
    // The value is 100 MiB plus 7 bytes. Every 4096th byte holds its block number cut to 8 bits
    // and the last byte is 0xAB, so shifted or truncated data shows up in the compare.
    db::Bytes big(100u * 1024 * 1024 + 7);
    for (size_t i = 0; i < big.size(); i += 4096) big[i] = static_cast<uint8_t>(i / 4096);
    big.back() = 0xAB;
    db::Query ins;
    ins.sql() << "INSERT INTO NORVA_MAT.ARQUIVO VALUES (1, :CONTEUDO)";
    ins.paramByName("CONTEUDO") = db::Variant(big);
    ins.execSQL();
    db::Query q;
    q.sql() << "SELECT CONTEUDO FROM NORVA_MAT.ARQUIVO";
    q.open();
    ASSERT_EQ(q.field(0).kind(), db::FieldKind::Blob);
    EXPECT_TRUE(q.field(0).value().bytesRef() == big);
}

// An empty file is an empty binary value, as Oracle's empty BLOB: bound and read back as such,
// never as NULL (only an empty text is NULL).
TEST_F(QueryTest, EmptyBinaryValueIsAValueNotNull) {
    exec("CREATE TABLE NORVA_MAT.ARQUIVO (ID NUMBER(10), CONTEUDO BLOB)");
    db::Query ins;
    ins.sql() << "INSERT INTO NORVA_MAT.ARQUIVO VALUES (:ID, :CONTEUDO)";
    ins.paramByName("ID") = 1;
    // Bytes{} binds an empty value while a default Variant binds NULL. NULO tells the two apart in
    // the table itself.
    ins.paramByName("CONTEUDO") = db::Variant(db::Bytes{});
    ins.execSQL();
    ins.paramByName("ID") = 2;
    ins.paramByName("CONTEUDO") = db::Variant();
    ins.execSQL();
    db::Query q;
    q.sql()
        << "SELECT ID, CONTEUDO, CASE WHEN CONTEUDO IS NULL THEN 1 ELSE 0 END NULO FROM NORVA_MAT.ARQUIVO ORDER BY ID";
    q.open();
    EXPECT_EQ(q.fieldByName("NULO").asInteger(), 0);
    ASSERT_EQ(q.fieldByName("CONTEUDO").value().type(), db::VariantType::Bytes);
    EXPECT_TRUE(q.fieldByName("CONTEUDO").value().bytesRef().empty());
    q.next();
    EXPECT_EQ(q.fieldByName("NULO").asInteger(), 1);
    EXPECT_TRUE(q.fieldByName("CONTEUDO").isNull());
}

// A list of files reads every column but the bytes; the statement's shape (aliases, a line
// comment at its end, parameters, order) is kept, and a statement whose names repeat still
// leaves the bytes out.
TEST_F(QueryTest, BlobsOnDemandListsEveryColumnButTheBytes) {
    exec("CREATE TABLE NORVA_MAT.ARQUIVO (ID NUMBER(10), NOME VARCHAR2(60), CONTEUDO BLOB, DATA DATE)");
    // Row 1 holds 300000 zero bytes, row 2 one byte and row 3 NULL, so the listing must skip large
    // and small content alike.
    exec(
        "INSERT INTO NORVA_MAT.ARQUIVO VALUES (1, 'a.pdf', zeroblob(300000), 45000.5), (2, 'b.txt', x'41', NULL), "
        "(3, 'c', NULL, 45001)");
    // The first statement ends in a line comment. The second repeats a.id, ends with a semicolon
    // and orders by position, and both use a named parameter.
    const std::vector<std::string> statements{
        "SELECT a.id, a.nome, a.conteudo, a.data FROM norva_mat.arquivo a WHERE a.id >= :minimo ORDER BY a.id -- fim",
        "SELECT a.id, a.nome, a.conteudo, a.data, a.id FROM norva_mat.arquivo a WHERE a.id >= :minimo ORDER BY 1;",
    };
    for (const std::string& sql : statements) {
        SCOPED_TRACE(sql);
        db::Query q;
        q.sql() << sql;
        q.paramByName("minimo") = 1;
        // Set before open. CONTEUDO keeps its Blob kind, but every row reads it as null.
        q.blobsOnDemand = true;
        q.open();
        ASSERT_EQ(q.fieldByName("CONTEUDO").kind(), db::FieldKind::Blob);
        EXPECT_EQ(q.fieldByName("DATA").kind(), db::FieldKind::DateTime);
        std::vector<std::string> nomes;
        for (; !q.eof(); q.next()) {
            nomes.push_back(q.fieldByName("NOME").asString());
            EXPECT_TRUE(q.fieldByName("CONTEUDO").isNull());
        }
        EXPECT_EQ(nomes, (std::vector<std::string>{"a.pdf", "b.txt", "c"}));
        q.first();
        // DATA still reads with its half-day fraction, so the other columns come back whole.
        EXPECT_EQ(q.fieldByName("DATA").asDateTime().days(), 45000.5);
    }
    db::Query all;
    // A query without blobsOnDemand still reads the bytes.
    all.sql() << "SELECT CONTEUDO FROM NORVA_MAT.ARQUIVO WHERE ID = 2";
    all.open();
    EXPECT_EQ(all.field(0).value().bytesRef(), db::Bytes{0x41});
}

// Rows are packed as they are read, each in room sized from the rows before it: values of every
// kind and of sizes around each limit of the packing come back exactly, whatever came before.
TEST_F(QueryTest, EveryValueReadsBackExactlyWhateverTheRowsAroundIt) {
    exec(
        "CREATE TABLE NORVA_MAT.MISTO (N NUMBER(10), T VARCHAR2(4000), I NUMBER(19), F NUMBER(30,10), D DATE, "
        "B BLOB, U VARCHAR2(10))");
    // Together with the integers at both 32-bit bounds, 0 and the 64-bit maximum, these lengths
    // give each column sizes on both sides of common limits.
    const std::string t255(255, 'a'), t256(256, 'b'), t5000(5000, 'c');
    struct Row {
        std::string t;
        long long i;
        std::string f, d, b;  // SQL literals
        std::string u;
    };
    // Sizes rise and fall from row to row, and row 4 is null in every column but N and I.
    const std::vector<Row> rows{
        {"x", 2147483647LL, "1.5", "45000.25", "x'00'", "abc"},
        {t255, 2147483648LL, "-0.125", "45000", "zeroblob(300)", "d"},
        {t256, -2147483649LL, "1e300", "NULL", "NULL", "ghi"},
        {t5000, -2147483648LL, "NULL", "1", "zeroblob(70000)", "j"},
        {"", 0, "NULL", "NULL", "NULL", ""},
        {"y", 9223372036854775807LL, "3.25", "45292.5", "x'ABCD'", "klmnopqrst"},
    };
    for (size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        // An empty t or u becomes NULL in the SQL, matching how empty text reads back as null.
        exec("INSERT INTO NORVA_MAT.MISTO VALUES (" + std::to_string(r) + ", " +
             (row.t.empty() ? "NULL" : "'" + row.t + "'") + ", " + std::to_string(row.i) + ", " + row.f +
             ", " + row.d + ", " + row.b + ", " + (row.u.empty() ? "NULL" : "'" + row.u + "'") + ")");
    }
    db::Query q;
    q.sql() << "SELECT * FROM NORVA_MAT.MISTO ORDER BY N";
    q.open();
    ASSERT_EQ(q.recordCount(), static_cast<int>(rows.size()));
    q.first();
    for (const Row& row : rows) {
        SCOPED_TRACE(q.field(0).asInteger());
        EXPECT_EQ(q.fieldByName("T").value(), row.t.empty() ? db::Variant() : db::Variant(row.t));
        EXPECT_EQ(q.fieldByName("I").value(), db::Variant(row.i));
        if (row.f == "NULL")
            EXPECT_TRUE(q.fieldByName("F").isNull());
        else
            EXPECT_EQ(q.fieldByName("F").asFloat(), std::stod(row.f));
        if (row.d == "NULL") {
            EXPECT_TRUE(q.fieldByName("D").isNull());
        } else {
            EXPECT_EQ(q.fieldByName("D").value().type(), db::VariantType::DateTime);
            EXPECT_EQ(q.fieldByName("D").asDateTime().days(), std::stod(row.d));
        }
        const db::Variant& b = q.fieldByName("B").value();
        // For zeroblob the length comes from the literal: "zeroblob(300)".substr(9) is "300)", and
        // stoul stops at ")" to give 300.
        if (row.b == "NULL")
            EXPECT_TRUE(b.isNull());
        else if (row.b.rfind("zeroblob", 0) == 0)
            EXPECT_EQ(b.bytesRef(), (db::Bytes(std::stoul(row.b.substr(9)), 0)));
        else
            EXPECT_EQ(b.bytesRef(), (row.b == "x'00'" ? db::Bytes{0} : db::Bytes{0xAB, 0xCD}));
        EXPECT_EQ(q.fieldByName("U").value(), row.u.empty() ? db::Variant() : db::Variant(row.u));
        q.next();
    }
    EXPECT_TRUE(q.eof());
}

TEST_F(QueryTest, OpenResultKeepsItsRowsWhenTheConnectionWrites) {
    // Adds codes 4 to 300, for 300 rows in all.
    for (int i = 4; i <= 300; ++i)
        exec("INSERT INTO NORVA_MAT.ITEM (CODIGO) VALUES (" + std::to_string(i) + ")");
    db::Query list;
    list.sql() << "SELECT CODIGO FROM NORVA_MAT.ITEM ORDER BY CODIGO";
    list.open();  // only the first row is read so far
    db::Query del;
    del.sql() << "DELETE FROM NORVA_MAT.ITEM WHERE CODIGO > 100";
    // Removes codes 101 to 300, 200 rows, while list is still open.
    del.execSQL();
    EXPECT_EQ(del.rowsAffected(), 200);
    EXPECT_EQ(list.recordCount(), 300);  // as of the moment it was opened
}

TEST_F(QueryTest, UnknownAliasIsAClearError) {
    // No database is registered under this alias, so open fails with an error that names it.
    db::Query q("Outra_Base");
    q.sql() << "SELECT 1 FROM DUAL";
    try {
        q.open();
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_NE(std::string(e.what()).find("Outra_Base"), std::string::npos);
    }
    db::Query lower("data_base");  // aliases ignore case
    lower.sql() << "SELECT DUMMY FROM DUAL";
    lower.open();
    EXPECT_EQ(lower.field(0).asString(), "X");
}

TEST_F(QueryTest, DateFunctionsGiveDateTimeFields) {
    db::Query q;
    q.sql() << "SELECT SYSDATE \"Data\", TRUNC(SYSDATE) HOJE, TO_DATE('31/12/2024', 'DD/MM/YYYY') D, "
               "ADD_MONTHS(TO_DATE('31/01/2024', 'DD/MM/YYYY'), 1) M, 1.5 NUMERO FROM DUAL";
    q.open();
    for (const char* name : {"Data", "HOJE", "D", "M"})
        EXPECT_EQ(q.fieldByName(name).kind(), db::FieldKind::DateTime) << name;
    // ADD_MONTHS from 31 January gives the last day of a leap February. A value without a time
    // reads as text without a time part.
    EXPECT_EQ(q.fieldByName("M").asString(), "29/02/2024");
    EXPECT_EQ(q.fieldByName("NUMERO").kind(), db::FieldKind::Float);
}

// A query created anew for every search writes its rows into the memory the last one freed, and
// what it reads there is its own rows, never the old ones.
TEST_F(QueryTest, ANewQueryReusesTheRowMemoryOfAClosedOneWithItsOwnRows) {
    exec("CREATE TABLE NORVA_MAT.MUITOS (N NUMBER(10), TEXTO VARCHAR2(200))");
    // Fills 20000 rows, each text being its number zero-padded to 150 characters, so every text
    // parses back to N.
    exec(
        "WITH RECURSIVE C(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM C WHERE N < 20000) "
        "INSERT INTO NORVA_MAT.MUITOS SELECT N, printf('%0150d', N) FROM C");
    const db::RowBlockPool& pool = *host_->rowBlocks();
    // Each call creates and destroys its own Query, so its row memory is back in the pool when the
    // next call starts.
    auto readAll = [](const std::string& where) {
        db::Query q;
        q.sql() << "SELECT N, TEXTO FROM NORVA_MAT.MUITOS" << where;
        q.open();
        long long sum = 0;
        int rows = 0;
        for (; !q.eof(); q.next(), ++rows) {
            sum += q.field(0).asInteger();
            EXPECT_EQ(std::stoll(q.field(1).asString()), q.field(0).asInteger());
        }
        return std::pair{rows, sum};
    };
    // Nothing is kept before any query has run.
    EXPECT_EQ(pool.keptBytes(), 0u);
    EXPECT_EQ(readAll(""), (std::pair{20000, 20000LL * 20001 / 2}));
    const size_t kept = pool.keptBytes();
    EXPECT_GT(kept, 3u * 1024 * 1024);  // 20,000 rows of 150 characters came back to the pool
    // The ten rows 19991 to 20000 sum to 10 × 19991 + (0 + … + 9) = 199955. Reading them takes
    // memory from the pool rather than growing what is kept.
    EXPECT_EQ(readAll("WHERE N > 19990"), (std::pair{10, 19991LL * 10 + 45}));
    EXPECT_LT(pool.keptBytes(), kept + 1);
    // The even numbers 2 to 20000 sum to 2 × (1 + … + 10000). Afterwards the pool holds at most
    // kRetained bytes.
    EXPECT_EQ(readAll("WHERE MOD(N, 2) = 0"), (std::pair{10000, 2LL * 10000 * 10001 / 2}));
    EXPECT_LE(pool.keptBytes(), db::RowBlockPool::kRetained);
}
