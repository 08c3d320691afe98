#include "DialectFixture.h"
#include "platform/db/Error.h"
#include "platform/db/sqlite/ConnectionContext.h"
#include "tests/support/ParamNames.h"

namespace dialect_test {
namespace {

struct Expr {
    const char* oracle;    // an expression over DUAL
    const char* expected;  // the value as text, "~" for NULL
};

class OracleFunctions : public DialectFixture, public ::testing::WithParamInterface<Expr> {};

TEST_P(OracleFunctions, GiveOraclesResult) {
    EXPECT_EQ(value(std::string("SELECT ") + GetParam().oracle + " X FROM DUAL"), GetParam().expected)
        << GetParam().oracle;
}

#define D(s) "TO_DATE('" s "', 'DD/MM/YYYY HH24:MI:SS')"
#define SHOW(e) "TO_CHAR(" e ", 'DD/MM/YYYY HH24:MI:SS')"

INSTANTIATE_TEST_SUITE_P(
    Table, OracleFunctions,
    ::testing::Values(
        // Empty texts are NULL.
        Expr{"NVL('', 'x')", "x"}, Expr{"NVL(NULL, 0)", "0"}, Expr{"NVL(3, 0)", "3"}, Expr{"LENGTH('')", "~"},
        Expr{"'' || 'a'", "a"}, Expr{"NULL || NULL", "~"}, Expr{"'a' || 1 || 0.5", "a1.5"},
        Expr{"NVL2(NULL, 1, 2)", "2"},
        // DECODE: any arity, NULL matches NULL, 0 is a value like any other.
        Expr{"DECODE(0, 0, 'zero', 'outro')", "zero"}, Expr{"DECODE(5, 0, 'zero', 'outro')", "outro"},
        Expr{"DECODE(NULL, NULL, 'nulo', 'outro')", "nulo"}, Expr{"DECODE(2, 1, 'a', 2, 'b', 3, 'c')", "b"},
        Expr{"DECODE(4, 1, 'a', 2, 'b')", "~"},
        // Numbers.
        Expr{"TRUNC(2.7)", "2"}, Expr{"TRUNC(-2.7)", "-2"}, Expr{"TRUNC(2.567, 2)", "2.56"},
        Expr{"ROUND(2.5)", "3"}, Expr{"ROUND(-2.5)", "-3"}, Expr{"ROUND(2.345, 2)", "2.35"},
        Expr{"MOD(7, 3)", "1"}, Expr{"MOD(7, 0)", "7"}, Expr{"7 / 2", "3.5"}, Expr{"8 / 2", "4"},
        Expr{"TO_NUMBER('12.5')", "12.5"}, Expr{"GREATEST(1, 3, 2)", "3"}, Expr{"LEAST('b', 'a')", "a"},
        Expr{"GREATEST(1, NULL)", "~"},
        // TO_CHAR pictures: Oracle keeps a position for the sign.
        Expr{"TO_CHAR(1, '09')", " 01"}, Expr{"TO_CHAR(12, '09')", " 12"}, Expr{"TO_CHAR(123, '09')", "###"},
        Expr{"TO_CHAR(-5, '09')", "-05"}, Expr{"TO_CHAR(1234.5, '###,##0.00')", "   1,234.50"},
        Expr{"TO_CHAR(0.5, '###,##0.00')", "       0.50"},
        Expr{"TO_CHAR(1234567.891, '999,999,990.00')", "   1,234,567.89"}, Expr{"TO_CHAR(0, '99')", "  0"},
        Expr{"TO_CHAR(-1234.5, 'FM999G990D00')", "-1,234.50"}, Expr{"TO_CHAR(5)", "5"},
        Expr{"TO_CHAR(0.25)", ".25"},
        // Dates: '/' read where the picture has '-', truncation, months.
        Expr{SHOW("TO_DATE('31/01/2024', 'DD-MM-YYYY')"), "31/01/2024 00:00:00"},
        Expr{SHOW("TO_DATE('31-01-2024 23:59:59', 'DD-MM-YYYY HH24:MI:SS')"), "31/01/2024 23:59:59"},
        Expr{SHOW("TRUNC(" D("15/03/2024 14:20:00") ")"), "15/03/2024 00:00:00"},
        Expr{SHOW("TRUNC(" D("15/03/2024 14:20:00") ", 'MONTH')"), "01/03/2024 00:00:00"},
        Expr{SHOW("TRUNC(" D("15/03/2024 14:20:00") ", 'YYYY')"), "01/01/2024 00:00:00"},
        Expr{SHOW("ADD_MONTHS(" D("31/01/2024 10:00:00") ", 1)"), "29/02/2024 10:00:00"},
        Expr{SHOW("ADD_MONTHS(" D("29/02/2024 00:00:00") ", -1)"), "31/01/2024 00:00:00"},
        Expr{SHOW("ADD_MONTHS(TRUNC(" D("15/01/2024 08:00:00") ", 'MONTH'), - 1)"), "01/12/2023 00:00:00"},
        Expr{SHOW("LAST_DAY(" D("10/02/2023 08:30:00") ")"), "28/02/2023 08:30:00"},
        Expr{SHOW("TRUNC(" D("31/01/2024 00:00:00") ") + 0.99999"), "31/01/2024 23:59:59"},
        Expr{"TO_CHAR(" D("05/03/2024 14:07:09") ", 'DD/MM/YY HH:MI PM DY Mon')",
             "05/03/24 02:07 PM TUE Mar"},
        // Texts: characters, not bytes; Oracle's positions; every letter changes case.
        Expr{"RPAD(' ', 2) || '|'", "  |"}, Expr{"RPAD('abc', 2)", "ab"}, Expr{"LPAD('7', 3, '0')", "007"},
        Expr{"RPAD('ção', 5, '.')", "ção.."}, Expr{"SUBSTR('abcdef', 0, 2)", "ab"},
        Expr{"SUBSTR('abcdef', -2)", "ef"}, Expr{"SUBSTR('abc', 5)", "~"},
        Expr{"SUBSTR('São João', 2, 3)", "ão "}, Expr{"INSTR('banana', 'an')", "2"},
        Expr{"INSTR('banana', 'an', 1, 2)", "4"}, Expr{"INSTR('banana', 'an', -1)", "4"},
        Expr{"INSTR('banana', 'x')", "0"}, Expr{"UPPER('Indústria São João')", "INDÚSTRIA SÃO JOÃO"},
        Expr{"LOWER('ÁGUA Clara')", "água clara"}, Expr{"TRIM('  a  ')", "a"}, Expr{"TRIM('   ')", "~"},
        Expr{"LTRIM('xxa', 'x')", "a"}, Expr{"REPLACE('a-b-c', '-')", "abc"}, Expr{"LENGTH('João')", "4"}),
    testsupport::ByText<&Expr::oracle>());

// Portuguese and Spanish words as Oracle's UPPER, LOWER and INITCAP give them.
INSTANTIATE_TEST_SUITE_P(
    AccentedWords, OracleFunctions,
    ::testing::Values(Expr{"UPPER('flexível')", "FLEXÍVEL"}, Expr{"UPPER('ção')", "ÇÃO"},
                      Expr{"UPPER('pão de açúcar')", "PÃO DE AÇÚCAR"},
                      Expr{"UPPER('ônibus à vista')", "ÔNIBUS À VISTA"}, Expr{"UPPER('pingüim')", "PINGÜIM"},
                      Expr{"UPPER('señor niño')", "SEÑOR NIÑO"}, Expr{"LOWER('AÇÃO ÊXITO')", "ação êxito"},
                      Expr{"LOWER('ÁRBOL Ñandú')", "árbol ñandú"},
                      Expr{"INITCAP('joão DA silva')", "João Da Silva"},
                      Expr{"INITCAP('ÁGUA-DE-COCO')", "Água-De-Coco"},
                      Expr{"INITCAP('d''ávila ñandú')", "D'Ávila Ñandú"}, Expr{"INITCAP('')", "~"},
                      Expr{"UPPER(12.5)", "12.5"}, Expr{"LOWER(NULL)", "~"}),
    testsupport::ByText<&Expr::oracle>());

TEST_F(DialectFixture, LikeTellsCapitalsFromSmallLetters) {
    exec("CREATE TABLE NORVA_MAT.M (NOME VARCHAR2(20))");
    exec("INSERT INTO NORVA_MAT.M VALUES ('Parafuso'), ('PARAFUSO'), ('Tubo flexível'), ('TUBO FLEXÍVEL')");
    EXPECT_EQ(rows("SELECT NOME FROM NORVA_MAT.M WHERE NOME LIKE 'Par%'"),
              std::vector<std::string>{"Parafuso"});
    EXPECT_EQ(rows("SELECT NOME FROM NORVA_MAT.M WHERE UPPER(NOME) LIKE '%FUSO' ORDER BY 1").size(), 2u);
    // Accented letters too: LIKE compares them as they are; UPPER raises them.
    EXPECT_EQ(rows("SELECT NOME FROM NORVA_MAT.M WHERE NOME LIKE '%FLEXÍVEL'"),
              std::vector<std::string>{"TUBO FLEXÍVEL"});
    EXPECT_EQ(rows("SELECT NOME FROM NORVA_MAT.M WHERE NOME LIKE '%flexÍvel'").size(), 0u);
    EXPECT_EQ(rows("SELECT NOME FROM NORVA_MAT.M WHERE UPPER(NOME) LIKE UPPER('%flexível') ORDER BY 1"),
              (std::vector<std::string>{"TUBO FLEXÍVEL", "Tubo flexível"}));
    EXPECT_EQ(rows("SELECT NOME FROM NORVA_MAT.M WHERE LOWER(NOME) = 'tubo flexível'").size(), 2u);
}

// Short results are built on the stack and long ones on the heap; both compare whole, and a NUL
// inside a text is kept with the bytes after it.
TEST_F(DialectFixture, CaseChangesKeepEveryByteOfShortLongAndNulHoldingTexts) {
    for (int length : {7, 8, 255, 256, 300}) {
        const std::string small(static_cast<size_t>(length), 'a');
        const std::string capitals(static_cast<size_t>(length), 'A');
        EXPECT_EQ(value("SELECT UPPER(:T) FROM DUAL", {{"T", db::Variant(small)}}), capitals) << length;
        EXPECT_EQ(value("SELECT LENGTH(LOWER(:T)) FROM DUAL", {{"T", db::Variant(capitals)}}),
                  std::to_string(length));
        EXPECT_EQ(value("SELECT COUNT(*) FROM DUAL WHERE UPPER(:T) LIKE :P",
                        {{"T", db::Variant(small + "ção")}, {"P", db::Variant("%A" + std::string("ÇÃO"))}}),
                  "1")
            << length;
    }
    const std::string withNul("a\0b", 3);
    EXPECT_EQ(value("SELECT UPPER(:T) FROM DUAL", {{"T", db::Variant(withNul)}}), std::string("A\0B", 3));
    EXPECT_EQ(value("SELECT LENGTH(INITCAP(:T)) FROM DUAL", {{"T", db::Variant(withNul)}}), "3");
}

TEST_F(DialectFixture, ADoubleQuotedNameThatMatchesNoColumnIsAnError) {
    exec("CREATE TABLE NORVA_MAT.M (NOME VARCHAR2(20))");
    // SQLite would otherwise order by the constant text "Nome Errado" and give no error.
    EXPECT_THROW(rows("SELECT NOME FROM NORVA_MAT.M ORDER BY \"Nome Errado\""), db::Error);
}

TEST_F(DialectFixture, SysdateIsTheServerClockAndOneValuePerStatement) {
    int calls = 0;
    context().serverClock = [&calls] {
        ++calls;
        return db::DateTime::fromParts(2024, 3, 5, 10, 0, calls);
    };
    exec("CREATE TABLE NORVA_MAT.N (I INTEGER)");
    exec("INSERT INTO NORVA_MAT.N VALUES (1), (2), (3)");
    auto r = rows("SELECT TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS') FROM NORVA_MAT.N");
    EXPECT_EQ(r, (std::vector<std::string>(3, "05/03/2024 10:00:01")));
    EXPECT_EQ(value("SELECT TO_CHAR(SYSDATE, 'SS') FROM DUAL"), "02");
    EXPECT_EQ(value("SELECT USER FROM DUAL"), "ANA");
}

TEST_F(DialectFixture, FunctionErrorsCarryOraclesMessage) {
    for (const char* bad :
         {"SELECT 1 / 0 FROM DUAL", "SELECT TO_NUMBER('abc') FROM DUAL",
          "SELECT TO_DATE('31/02/2024', 'DD/MM/YYYY') FROM DUAL", "SELECT TO_CHAR(1, 'XYZ9') FROM DUAL"}) {
        try {
            rows(bad);
            ADD_FAILURE() << bad;
        } catch (const db::Error& e) {
            EXPECT_NE(std::string(e.what()).find("ORA-0"), std::string::npos) << e.what();
        }
    }
}

TEST_F(DialectFixture, SequencesAreCreatedAndAdvancedThroughStatements) {
    execute("CREATE SEQUENCE NORVA_MAT.SQ_T START WITH 5");
    EXPECT_EQ(value("SELECT NORVA_MAT.SQ_T.NEXTVAL N FROM DUAL"), "5");
    EXPECT_EQ(value("select norva_mat.sq_t.nextval from dual"), "6");
    try {
        rows("SELECT NORVA_MAT.SQ_NADA.NEXTVAL FROM DUAL");
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_NE(std::string(e.what()).find("ORA-02289"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace dialect_test
