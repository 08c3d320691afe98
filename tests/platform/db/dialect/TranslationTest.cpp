#include <gtest/gtest.h>

#include "platform/db/Error.h"
#include "platform/db/sqlite/ConnectionContext.h"
#include "platform/db/sqlite/OracleDialect.h"
#include "tests/support/ParamNames.h"

namespace {

using db::sqlite::translateOracle;

db::sqlite::ConnectionContext makeContext() {
    db::sqlite::ConnectionContext c;
    c.user = "NORVA";
    for (const char* r : {"NORVA.PKG_NORVA.GET_EMPRESA", "NORVA.PKG_NORVA.SET_EMPRESA",
                          "NORVA.SET_NLS_PARAMETERS", "NORVA_MAT.SAIDAS", "NORVA.PERMISSAO_EMPRESA"})
        c.routines.insert(r);
    return c;
}

std::string translated(const std::string& oracle) {
    auto t = translateOracle(oracle, makeContext());
    std::string out;
    for (const auto& s : t.statements) out += (out.empty() ? "" : " ; ") + s;
    return out;
}

struct Case {
    const char* oracle;
    const char* sqlite;
};

class TranslatesTo : public ::testing::TestWithParam<Case> {};

TEST_P(TranslatesTo, TheSqliteText) { EXPECT_EQ(translated(GetParam().oracle), GetParam().sqlite); }

INSTANTIATE_TEST_SUITE_P(
    Constructs, TranslatesTo,
    ::testing::Values(
        Case{"SELECT NORVA_MAT.SQ_SOLICITACAO_COMPRA.NEXTVAL \"NUMERO\" FROM DUAL",
             "SELECT ORA_NEXTVAL('NORVA_MAT.SQ_SOLICITACAO_COMPRA') \"NUMERO\" FROM DUAL"},
        Case{"select norva_mat.sq_x.nextval from dual", "select ORA_NEXTVAL('NORVA_MAT.SQ_X') from dual"},
        Case{"SELECT SYSDATE \"Data\" FROM DUAL", "SELECT ORA_SYSDATE(0) \"Data\" FROM DUAL"},
        Case{"select user \"USER\" from dual", "select ORA_USER() \"USER\" from dual"},
        Case{"SELECT 1 FROM T U WHERE U.USUARIO = TRIM(USER)",
             "SELECT 1 FROM T U WHERE U.USUARIO = ORA_TRIM(ORA_USER())"},
        // Routines: any case, with or without parentheses, or resolved in the user's schema.
        Case{"select NORVA.PKG_NORVA.Get_Empresa EMPRESA from dual",
             "select NORVA__PKG_NORVA__GET_EMPRESA() EMPRESA from dual"},
        Case{"select norva.pkg_norva.get_empresa() from dual",
             "select NORVA__PKG_NORVA__GET_EMPRESA() from dual"},
        Case{"select pkg_norva.get_empresa from dual", "select NORVA__PKG_NORVA__GET_EMPRESA() from dual"},
        Case{"select norva_mat.saidas(m.codigo, 1, 2, 3) x from m",
             "select NORVA_MAT__SAIDAS(m.codigo, 1, 2, 3) x from m"},
        // Program tags and other comments never reach SQLite; parameters keep their form.
        Case{"SELECT /*PRG# 2076*/ A -- fim\nFROM T WHERE B = :1 AND C = :Nome",
             "SELECT A FROM T WHERE B = :1 AND C = :Nome"},
        Case{"delete norva.norva_session where name like '*BDE*%'",
             "delete FROM norva.norva_session where name like '*BDE*%'"},
        Case{"DELETE FROM NORVA_MAT.X A WHERE A.Y = 1", "DELETE FROM NORVA_MAT.X AS A WHERE A.Y = 1"},
        Case{"UPDATE NORVA_MAT.X A SET A.Y = 1", "UPDATE NORVA_MAT.X AS A SET A.Y = 1"},
        Case{"SELECT '' X FROM DUAL WHERE A = ''", "SELECT NULL X FROM DUAL WHERE A = NULL"},
        Case{"SELECT DECODE(:C,0,S.C,:C) FROM S",
             "SELECT (CASE WHEN (:C) IS (0) THEN (S.C) ELSE (:C) END) FROM S"},
        Case{"SELECT DECODE(A,1,'x',2,'y') FROM S",
             "SELECT (CASE WHEN (A) IS (1) THEN ('x') WHEN (A) IS (2) THEN ('y') END) FROM S"},
        Case{"SELECT NVL(A,0)A FROM S", "SELECT COALESCE(NULLIF((A), ''), 0) A FROM S"},
        Case{"SELECT '('||to_char(c,'09')||') '||r r FROM e",
             "SELECT ORA_CONCAT('(', ORA_TO_CHAR(c, '09'), ') ', r) r FROM e"},
        Case{"SELECT a * b || c, x / y / 2 FROM t",
             "SELECT ORA_CONCAT(ORA_ARITH(a, '*', b), c), ORA_ARITH(x, '/', y, '/', 2) FROM t"},
        Case{"SELECT -a / b FROM t", "SELECT ORA_ARITH(- a, '/', b) FROM t"},
        // Arithmetic keeps Oracle's precedence: products are computed before the sum.
        Case{"SELECT a + b * c - d x FROM t WHERE e > - f",
             "SELECT ORA_ARITH(a, '+', ORA_ARITH(b, '*', c), '-', d) x FROM t WHERE e > - f"},
        Case{"SELECT (a - 1) * 2 FROM t", "SELECT ORA_ARITH((ORA_ARITH(a, '-', 1)), '*', 2) FROM t"},
        Case{"CREATE TABLE NORVA_MAT.T (A NUMBER(4) DEFAULT -1)",
             "CREATE TABLE NORVA_MAT.T(A NUMBER(4) DEFAULT - 1)"},
        Case{"SELECT COUNT(1) OVER() CONTADOR FROM G", "SELECT COUNT(1) OVER () CONTADOR FROM G"},
        Case{"SELECT A FROM T MINUS SELECT A FROM U", "SELECT A FROM T EXCEPT SELECT A FROM U"},
        // Unquoted names with accents are upper-cased as Oracle does and then quoted.
        Case{"SELECT * FROM (SELECT 1 \"CÓDIGO\" FROM DUAL) WHERE CÓDIGO = 1 OR código = 1",
             "SELECT * FROM (SELECT 1 \"CÓDIGO\" FROM DUAL) WHERE \"CÓDIGO\" = 1 OR \"CÓDIGO\" = 1"},
        Case{"BEGIN NORVA.SET_NLS_PARAMETERS; END;", "SELECT NORVA__SET_NLS_PARAMETERS()"},
        Case{"BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:empresa); DELETE X.Y; NULL; END;",
             "SELECT NORVA__PKG_NORVA__SET_EMPRESA(:empresa) ; DELETE FROM X.Y"},
        Case{"SELECT A FROM T;", "SELECT A FROM T"},
        Case{"CREATE SEQUENCE NORVA_MAT.SQ_A START WITH 10 INCREMENT BY 2 NOCACHE",
             "SELECT ORA_CREATE_SEQUENCE('NORVA_MAT.SQ_A', 10, 2)"},
        Case{
            "CREATE OR REPLACE VIEW NORVA_MAT.V AS SELECT NVL(A,0) A FROM T",
            "DROP VIEW IF EXISTS NORVA_MAT.V ; CREATE VIEW NORVA_MAT.V AS SELECT COALESCE(NULLIF((A), ''), 0) A FROM T"}),
    testsupport::ByText<&Case::oracle>());

class Refuses : public ::testing::TestWithParam<Case> {};

// Constructs outside the dialect raise an error naming them instead of running with another meaning.
TEST_P(Refuses, NamingTheConstruct) {
    try {
        translated(GetParam().oracle);
        FAIL() << "translated: " << GetParam().oracle;
    } catch (const db::Error& e) {
        EXPECT_EQ(e.kind(), db::ErrorKind::Unsupported);
        EXPECT_NE(std::string(e.what()).find(GetParam().sqlite), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Statement:"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Constructs, Refuses,
    ::testing::Values(
        Case{"SELECT A FROM T START WITH A = 1 CONNECT BY PRIOR A = B", "START WITH"},
        Case{"SELECT A FROM T WHERE ROWNUM = 1", "ROWNUM"},
        Case{"SELECT A FROM T, U WHERE T.A = U.A(+) OR T.B = 1", "ORA-01719"},
        Case{"SELECT A FROM T, U WHERE U.A(+) IN (1, 2) AND T.A = U.A(+)", "IN"},
        Case{"SELECT A FROM T, U, V WHERE T.A = U.A(+) + V.A(+)", "ORA-01468"},
        Case{"SELECT A FROM T, U WHERE T.A(+) = U.A AND U.B(+) = T.B", "ORA-01416"},
        Case{"SELECT A FROM T, U WHERE T.A = B(+)", "not qualified"},
        Case{"DELETE FROM T WHERE T.A = U.A(+)", "(+)"},
        Case{"SELECT NORVA.PKG_X.NADA(1) FROM DUAL", "routine NORVA.PKG_X.NADA"},
        Case{"BEGIN NORVA.PKG_X.NADA; END;", "procedure NORVA.PKG_X.NADA"},
        Case{"BEGIN X := 1; END;", "PL/SQL statement"}, Case{"DECLARE X NUMBER; BEGIN NULL; END;", "DECLARE"},
        Case{"SELECT NORVA_MAT.SQ_A.CURRVAL FROM DUAL", "CURRVAL"}, Case{"SELECT (A FROM T", "unbalanced"},
        Case{"SELECT DATE '2024-01-01' FROM DUAL", "DATE literal"}, Case{"SELECT a - b || c FROM t", "||"},
        Case{"SELECT TRIM(LEADING 'x' FROM a) FROM t", "TRIM ... FROM"},
        Case{"SELECT A FROM T FOR UPDATE", "FOR UPDATE"},
        Case{"SELECT MAX(A, B) FROM T", "MAX with several arguments"},
        Case{"SELECT A FROM T; SELECT B FROM T", "several statements"}, Case{"COMMIT", "statement COMMIT"},
        Case{"SELECT CURRENT_DATE FROM DUAL", "CURRENT_DATE"}, Case{"SET ROLE NONE", "SET ROLE NONE"}),
    testsupport::ByText<&Case::oracle>());

TEST(RoleTranslation, PasswordTravelsAsAHiddenValueAndIsRedacted) {
    const std::string oracle = "SET ROLE NORVA_USER IDENTIFIED BY 7Q2X9SECRETWORD0000000000000AB";
    auto t = translateOracle(oracle, makeContext());
    ASSERT_EQ(t.statements.size(), 1u);
    EXPECT_EQ(t.statements[0], "SELECT ORA_SET_ROLE('NORVA_USER', :__ROLE_PASSWORD)");
    ASSERT_EQ(t.hiddenParameters.size(), 1u);
    EXPECT_EQ(t.hiddenParameters[0].first, "__ROLE_PASSWORD");
    EXPECT_EQ(t.hiddenParameters[0].second, db::Variant("7Q2X9SECRETWORD0000000000000AB"));
    EXPECT_EQ(db::sqlite::redactSecrets(oracle), "SET ROLE NORVA_USER IDENTIFIED BY ***");
    EXPECT_EQ(db::sqlite::redactSecrets("set role x Identified\nBy abc"), "set role x Identified\nBy ***");
    EXPECT_EQ(db::sqlite::redactSecrets("SELECT 'IDENTIFIE' FROM DUAL"), "SELECT 'IDENTIFIE' FROM DUAL");
}

TEST(RoleTranslation, ErrorsNeverCarryThePassword) {
    for (const char* oracle :
         {"SET ROLE A IDENTIFIED BY SEGREDO1, B", "SET ROLE A IDENTIFIED BY SEGREDO1 EXTRA",
          "set role a identified by /*x*/ SEGREDO1 ;, b"}) {
        try {
            translateOracle(oracle, makeContext());
            ADD_FAILURE() << oracle;
        } catch (const db::Error& e) {
            EXPECT_EQ(std::string(e.what()).find("SEGREDO1"), std::string::npos) << e.what();
        }
    }
}

TEST(RoleTranslation, RedactionCoversEveryPasswordAndLeavesTextsAlone) {
    EXPECT_EQ(db::sqlite::redactSecrets("alter user x identified by \"Ab c\" ; set role r identified by 9z"),
              "alter user x identified by *** ; set role r identified by ***");
    EXPECT_EQ(db::sqlite::redactSecrets("select 'IDENTIFIED BY x' from dual"),
              "select 'IDENTIFIED BY x' from dual");
}

}  // namespace
