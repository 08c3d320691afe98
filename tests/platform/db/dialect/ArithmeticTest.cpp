// Arithmetic as Oracle computes it, and one NEXTVAL per row.
#include "DialectFixture.h"
#include "platform/db/Error.h"
#include "tests/support/ParamNames.h"

namespace dialect_test {
namespace {

// One row of a parameter table; ByText names each generated test after its oracle text.
struct Expr {
    const char* oracle;    // an expression over DUAL
    const char* expected;  // the value as text ("~" for NULL), or for an error a part of its message
};

// Builds the TO_DATE call by pasting literals, so s must be a string literal: D("31/01/2024
// 10:00:00") " + 1" becomes TO_DATE('31/01/2024 10:00:00', 'DD/MM/YYYY HH24:MI:SS') + 1.
#define D(s) "TO_DATE('" s "', 'DD/MM/YYYY HH24:MI:SS')"

class OracleArithmetic : public DialectFixture, public ::testing::WithParamInterface<Expr> {};

TEST_P(OracleArithmetic, GivesOraclesValue) {
    // value returns "<n rows>" unless exactly one row comes back, so a wrong row count also fails
    // the comparison.
    EXPECT_EQ(value(std::string("SELECT ") + GetParam().oracle + " X FROM DUAL"), GetParam().expected)
        << GetParam().oracle;
}

// Worked values: 2024 is a leap year, so 1 March minus 1.5 days is 29 February less half a day,
// giving 28/02 at 12:00. 0.99999 of a day is 86399.136 seconds, shown as 23:59:59, and 1 March
// minus 1 February is 29 days. Midnight results print without a time. 7 / 2 gives 3.5 rather than
// whole division, and the largest 64-bit integer plus 1 leaves the integer range and comes back as
// a decimal.
INSTANTIATE_TEST_SUITE_P(
    Table, OracleArithmetic,
    ::testing::Values(
        // A date plus or minus days is a date, read back as one; two dates subtract to days.
        Expr{D("31/01/2024 10:00:00") " + 1", "01/02/2024 10:00:00"},
        Expr{"1 + " D("31/01/2024 00:00:00"), "01/02/2024"},
        Expr{D("01/03/2024 00:00:00") " - 1.5", "28/02/2024 12:00:00"},
        Expr{"TRUNC(" D("31/01/2024 00:00:00") ") + 0.99999", "31/01/2024 23:59:59"},
        Expr{D("01/03/2024 00:00:00") " - " D("01/02/2024 00:00:00"), "29"},
        // Precedence, whole numbers, texts read as numbers, NULL.
        Expr{"1 + 2 * 3 - 4 / 2", "5"}, Expr{"(1 + 2) * 3", "9"}, Expr{"7 / 2", "3.5"},
        Expr{"2 - 3 - 4", "-5"}, Expr{"'5' + 1", "6"}, Expr{"NULL + 1", "~"}, Expr{"'' * 2", "~"},
        Expr{"- 2 * - 3", "6"}, Expr{"9223372036854775807 + 1", "9.22337203685478e+18"}),
    testsupport::ByText<&Expr::oracle>());

class OracleArithmeticError : public DialectFixture, public ::testing::WithParamInterface<Expr> {};

// The expression must throw db::Error; expected holds a piece of its message, not the whole text.
TEST_P(OracleArithmeticError, RaisesOraclesError) {
    try {
        value(std::string("SELECT ") + GetParam().oracle + " X FROM DUAL");
        FAIL() << GetParam().oracle;
    } catch (const db::Error& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().expected), std::string::npos) << e.what();
    }
}

// Covers decimal overflow upward and downward, division by zero, a date stepping past either end
// of the years 0001 to 9999, adding two dates, multiplying a date, and a text that is not a
// number.
INSTANTIATE_TEST_SUITE_P(Table, OracleArithmeticError,
                         ::testing::Values(Expr{"1e308 * 10", "ORA-01426: numeric overflow"},
                                           Expr{"1e100 * 1e100", "ORA-01426: numeric overflow"},
                                           Expr{"-1e308 - 1e308", "ORA-01426: numeric overflow"},
                                           Expr{"1 / 0", "ORA-01476"},
                                           Expr{"TO_DATE('31/12/9999', 'DD/MM/YYYY') + 1", "ORA-01841"},
                                           Expr{"TO_DATE('01/01/0001', 'DD/MM/YYYY') - 1", "ORA-01841"},
                                           Expr{"SYSDATE + SYSDATE", "ORA-00975"},
                                           Expr{"SYSDATE * 2", "ORA-00932"}, Expr{"'abc' + 1", "ORA-01722"}),
                         testsupport::ByText<&Expr::oracle>());

TEST_F(DialectFixture, AComputedDateColumnReadsAsADate) {
    // day gives a date's day count as text; exec stores it raw, so the table holds a number while
    // the dialect must still treat D as a date.
    auto day = [](int y, int m, int d) { return std::to_string(db::DateTime::fromDate(y, m, d).days()); };
    exec("CREATE TABLE NORVA_MAT.P (D DATE, N NUMBER(4))");
    exec("INSERT INTO NORVA_MAT.P VALUES (" + day(2024, 2, 28) + ", 2)");
    db::Query q("Data_Base");
    q.sql().add(
        "SELECT TRUNC(SYSDATE) + 1 AMANHA, TO_DATE('28/02/2024', 'DD/MM/YYYY') + 1 SEGUINTE, P.D + 1 D1,");
    q.sql().add(
        "       D - N D2, N + 1 N1, P.D - TO_DATE('01/02/2024', 'DD/MM/YYYY') DIAS FROM NORVA_MAT.P P");
    q.open();
    // The first four columns, built from TRUNC(SYSDATE), a TO_DATE literal, P.D and D minus a
    // number, all read as dates, while N + 1 does not.
    for (int i : {0, 1, 2, 3}) EXPECT_EQ(q.field(i).kind(), db::FieldKind::DateTime) << q.field(i).name();
    EXPECT_NE(q.field(4).kind(), db::FieldKind::DateTime);
    // Worked values: 28/02/2024 plus 1 is 29/02 in the leap year, minus 2 is 26/02, and 28/02 less
    // 01/02 is 27 days.
    EXPECT_EQ(text(q.field(2).value()), "29/02/2024");
    EXPECT_EQ(text(q.field(3).value()), "26/02/2024");
    EXPECT_EQ(text(q.field(4).value()), "3");
    EXPECT_EQ(text(q.field(5).value()), "27");
    q.close();
    // Inside a call the column is found through the FROM clause around it; an UPDATE's through its target.
    EXPECT_EQ(value("SELECT TO_CHAR(NVL(X.D + 1, SYSDATE) - 1, 'DD/MM/YYYY') FROM NORVA_MAT.P X"),
              "28/02/2024");
    // 28/02 plus 2 days reads back as 01/03/2024, so the UPDATE's D + 2 is computed as date
    // arithmetic.
    execute("UPDATE NORVA_MAT.P SET D = D + 2");
    EXPECT_EQ(value("SELECT TO_CHAR(D, 'DD/MM/YYYY') FROM NORVA_MAT.P"), "01/03/2024");
    // The raw day count of 31/12/9999, so adding one to a stored column must fail just as the
    // literal case in the error table does.
    exec("UPDATE NORVA_MAT.P SET D = " + day(9999, 12, 31));
    try {
        value("SELECT D + 1 FROM NORVA_MAT.P");
        ADD_FAILURE() << "no error";
    } catch (const db::Error& e) {
        EXPECT_NE(std::string(e.what()).find("ORA-01841"), std::string::npos) << e.what();
    }
}

TEST_F(DialectFixture, NextvalReadTwiceInOneRowGivesThatRowOneValue) {
    // Within one row every NEXTVAL gives the same number; each new row, including each row an
    // INSERT adds, draws the next one.
    execute("CREATE SEQUENCE NORVA_MAT.SQ_R START WITH 10");
    EXPECT_EQ(rows("SELECT NORVA_MAT.SQ_R.NEXTVAL A, NORVA_MAT.SQ_R.NEXTVAL + 0 B FROM DUAL"),
              std::vector<std::string>{"10|10"});
    exec("CREATE TABLE NORVA_MAT.N3 (I INTEGER)");
    exec("INSERT INTO NORVA_MAT.N3 VALUES (1), (2), (3)");
    EXPECT_EQ(rows("SELECT NORVA_MAT.SQ_R.NEXTVAL, NORVA_MAT.SQ_R.NEXTVAL FROM NORVA_MAT.N3"),
              (std::vector<std::string>{"11|11", "12|12", "13|13"}));
    exec("CREATE TABLE NORVA_MAT.PAR (A INTEGER, B INTEGER)");
    execute("INSERT INTO NORVA_MAT.PAR (A, B) VALUES (NORVA_MAT.SQ_R.NEXTVAL, NORVA_MAT.SQ_R.NEXTVAL)");
    execute("INSERT INTO NORVA_MAT.PAR (A, B) VALUES (NORVA_MAT.SQ_R.NEXTVAL, NORVA_MAT.SQ_R.NEXTVAL)");
    EXPECT_EQ(rows("SELECT A, B FROM NORVA_MAT.PAR ORDER BY A"),
              (std::vector<std::string>{"14|14", "15|15"}));
    // Another statement reading it once goes on from there.
    EXPECT_EQ(value("SELECT NORVA_MAT.SQ_R.NEXTVAL FROM DUAL"), "16");
}

}  // namespace
}  // namespace dialect_test
