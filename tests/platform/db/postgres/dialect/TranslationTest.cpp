/*
 * Checks translateOracle as a pure text transformation, with no server. Each case pairs an
 * Oracle-dialect statement with the exact server text expected, and the statements of one
 * translation are joined by " ; ". A small fixed catalogue lists the routines that calls may name.
 * Calls outside it, and constructs without a translation, must be refused with an error naming
 * them. The role cases check that a password leaves both the statement text and the error
 * messages, travelling only as a hidden parameter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/Error.h"
#include "platform/db/postgres/OracleDialect.h"

namespace {

using db::postgres::ServerCatalogue;
using db::postgres::translateOracle;

const ServerCatalogue& catalogue() {
    // Four routine names; a call to any other package routine is refused as unknown, as the
    // Unsupported cases show.
    static const ServerCatalogue c{{"NORVA.PKG_NORVA.GET_EMPRESA", "NORVA.PKG_NORVA.SET_EMPRESA",
                                    "NORVA.SET_NLS_PARAMETERS", "NORVA.PERMISSAO_EMPRESA"}};
    return c;
}

std::string joined(const db::Translation& t) {
    std::string out;
    // " ; " goes only between statements: a single statement comes back unchanged, and [a, b]
    // becomes "a ; b".
    for (const auto& s : t.statements) out += (out.empty() ? "" : " ; ") + s;
    return out;
}

struct Case {
    const char* what;
    const char* oracle;
    const char* postgres;
};

class Translates : public testing::TestWithParam<Case> {};

TEST_P(Translates, AsThePostgresText) {
    // Compares the joined translation with the expected text exactly, spacing included.
    EXPECT_EQ(joined(translateOracle(GetParam().oracle, catalogue())), GetParam().postgres);
}

// DECODE compares with IS NOT DISTINCT FROM, so NULL matches NULL. A catalogue call without
// parentheses gains them, with PACKAGE.ROUTINE joined by a double underscore. A (+) join becomes
// LEFT JOIN with its condition moved to ON, and other comma-joined tables then become CROSS JOIN.
// A || chain becomes NULLIF(concat(...), ''), so a NULL side is skipped and an empty result
// becomes NULL.
const Case kCases[] = {
    {"outer join", "SELECT A.X, B.Y FROM T A, U B WHERE A.ID = B.ID (+) AND A.K = 1",
     "SELECT A.X, B.Y FROM T A LEFT JOIN U B ON A.ID = B.ID WHERE A.K = 1"},
    {"decode", "SELECT DECODE(A, 1, 'um', 2, 'dois', 'outro') FROM T",
     "SELECT (CASE WHEN (A) IS NOT DISTINCT FROM (1) THEN ('um') WHEN (A) IS NOT DISTINCT FROM (2) THEN "
     "('dois') ELSE ('outro') END) FROM T"},
    {"decode with the default", "SELECT DECODE(:P, 0, X, :P) FROM T",
     "SELECT (CASE WHEN (:P) IS NOT DISTINCT FROM (0) THEN (X) ELSE (:P) END) FROM T"},
    {"decode without default", "SELECT DECODE(A, 'S', 1) FROM T",
     "SELECT (CASE WHEN (A) IS NOT DISTINCT FROM ('S') THEN (1) END) FROM T"},
    {"nvl", "SELECT NVL(A.QTD, 0) QTD FROM T A", "SELECT COALESCE(A.QTD, 0) QTD FROM T A"},
    {"nvl2", "SELECT NVL2(A, 'S', 'N') FROM T",
     "SELECT (CASE WHEN (A) IS NOT NULL THEN ('S') ELSE ('N') END) FROM T"},
    {"sysdate and dual", "SELECT SYSDATE \"Data\" FROM DUAL",
     "SELECT norva.ora_sysdate() \"Data\" FROM public.dual"},
    {"user", "select user \"USER\" from dual", "select upper(session_user) \"user\" from public.dual"},
    {"nextval", "SELECT NORVA_MAT.SQ_SOLICITACAO_COMPRA.NEXTVAL \"NUMERO\" FROM DUAL",
     "SELECT nextval('norva_mat.sq_solicitacao_compra') \"numero\" FROM public.dual"},
    {"currval", "SELECT NORVA_MAT.SQ_X.CURRVAL FROM DUAL",
     "SELECT currval('norva_mat.sq_x') FROM public.dual"},
    {"package function without parentheses",
     "SELECT LOGOTIPO FROM NORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = NORVA.PKG_NORVA.GET_EMPRESA",
     "SELECT LOGOTIPO FROM NORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = norva.pkg_norva__get_empresa()"},
    {"function with arguments",
     "select 1 from norva_fis.empresa e where norva.permissao_empresa(e.codigo_empresa) = 1",
     "select 1 from norva_fis.empresa e where norva.permissao_empresa(e.codigo_empresa) = 1"},
    {"block of one call without parentheses", "BEGIN NORVA.SET_NLS_PARAMETERS; END;",
     "SELECT norva.set_nls_parameters()"},
    {"block of a call and a delete",
     "BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:empresa); DELETE NORVA.T WHERE A = 1; END;",
     "SELECT norva.pkg_norva__set_empresa(:empresa) ; DELETE FROM NORVA.T WHERE A = 1"},
    {"delete without from", "delete norva.norva_session where name like '*BDE*%'",
     "delete FROM norva.norva_session where name like '*BDE*%'"},
    {"to_char with a picture", "select to_char(codigo_empresa,'09') from t",
     "select norva.ora_to_char(codigo_empresa, '09') from t"},
    {"to_date", "SELECT 1 FROM T WHERE D BETWEEN TO_DATE('01/01/2024', 'DD-MM-YYYY') AND SYSDATE",
     "SELECT 1 FROM T WHERE D BETWEEN norva.ora_to_date('01/01/2024', 'DD-MM-YYYY') AND norva.ora_sysdate()"},
    {"trunc of a date plus days", "SELECT 1 FROM T WHERE D BETWEEN trunc(:A) AND trunc(:B) + 0.99999",
     "SELECT 1 FROM T WHERE D BETWEEN norva.ora_trunc(:A) AND norva.ora_trunc(:B) + 0.99999"},
    {"date minus date", "SELECT SYSDATE - D FROM T", "SELECT norva.ora_minus(norva.ora_sysdate(), D) FROM T"},
    {"date minus date then days", "SELECT SYSDATE - D - 1 FROM T",
     "SELECT norva.ora_minus(norva.ora_sysdate(), D) - 1 FROM T"},
    {"date minus a product stays as written", "SELECT SYSDATE - D * 2 FROM T",
     "SELECT norva.ora_sysdate() - D * 2 FROM T"},
    {"count over", "SELECT CODIGO_EMPENHO, COUNT(1) OVER() CONTADOR FROM NORVA_MAT.GRUPO",
     "SELECT CODIGO_EMPENHO, COUNT(1) OVER () CONTADOR FROM NORVA_MAT.GRUPO"},
    {"accented aliases stay quoted", "SELECT X.\"DESCRIÇÃO\", codigo \"Código\" FROM T X",
     "SELECT X.\"DESCRIÇÃO\", codigo \"Código\" FROM T X"},
    {"unquoted accented name as Oracle upper-cases it", "SELECT descrição FROM T",
     "SELECT \"DESCRIÇÃO\" FROM T"},
    {"quoted upper-case name finds the lower-case column", "SELECT * FROM T ORDER BY \"DESCRICAO\"",
     "SELECT * FROM T ORDER BY \"descricao\""},
    {"empty text is NULL", "UPDATE T SET A = '' WHERE B = 1", "UPDATE T SET A = NULL WHERE B = 1"},
    {"concatenation keeps the other side of a NULL", "SELECT A || ' - ' || B FROM T",
     "SELECT NULLIF(concat(A, ' - ', B), '') FROM T"},
    {"concatenation of a product", "SELECT A * 2 || B FROM T", "SELECT NULLIF(concat(A * 2, B), '') FROM T"},
    {"subquery in FROM gets an alias", "SELECT * FROM (SELECT A FROM T) WHERE A = 1",
     "SELECT * FROM (SELECT A FROM T) ora_from_1 WHERE A = 1"},
    {"commas next to an outer join become cross joins",
     "SELECT 1 FROM T A, U B, V C WHERE A.ID = C.ID (+) AND B.K = A.K",
     "SELECT 1 FROM T A CROSS JOIN U B LEFT JOIN V C ON A.ID = C.ID WHERE B.K = A.K"},
    {"minus", "SELECT A FROM T MINUS SELECT A FROM U", "SELECT A FROM T EXCEPT SELECT A FROM U"},
};

// Names come from the case description with non-alphanumeric characters replaced by '_'.
INSTANTIATE_TEST_SUITE_P(OracleConstructs, Translates, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(SetRole, PasswordTravelsAsAHiddenParameterOnly) {
    // The quoted password is moved out of the statement into hiddenParameters and bound as
    // :__ROLE_PASSWORD, so the statement text never holds it.
    auto t = translateOracle("SET ROLE NORVA_USER IDENTIFIED BY \"s3cr3t!\"", catalogue());
    ASSERT_EQ(t.statements.size(), 1u);
    EXPECT_EQ(t.statements[0], "SELECT norva.ora_set_role('NORVA_USER', :__ROLE_PASSWORD)");
    ASSERT_EQ(t.hiddenParameters.size(), 1u);
    EXPECT_EQ(t.hiddenParameters[0].first, "__ROLE_PASSWORD");
    EXPECT_EQ(t.hiddenParameters[0].second.asString(), "s3cr3t!");
}

TEST(SchemaDdl, TypesConstraintsIndexesViewsAndSequences) {
    // Unqualified table names take the schema of the statement's own object (FAMILIA, ALMOXARIFADO
    // and GRUPO get NORVA_MAT), and an index name loses its schema. An INTEGER primary key becomes
    // an identity bigint, DATE becomes timestamp(0) and INTEGER becomes numeric(38). NOCACHE is
    // dropped and NOCYCLE becomes NO CYCLE.
    const Case cases[] = {
        {"table",
         "CREATE TABLE NORVA_MAT.GRUPO (\n CODIGO NUMBER(4) NOT NULL, NOME VARCHAR2(60), D DATE, "
         "Q NUMBER DEFAULT 0, A BLOB, T CLOB, I INTEGER,\n CONSTRAINT PK_GRUPO PRIMARY KEY (CODIGO),\n"
         " CONSTRAINT FK_G FOREIGN KEY (CODIGO) REFERENCES FAMILIA (CODIGO),\n"
         " CONSTRAINT CK_G CHECK (NOME IN ('A', 'B')))",
         "CREATE TABLE NORVA_MAT.GRUPO(CODIGO numeric(4) NOT NULL, NOME varchar(60), D timestamp(0), Q numeric "
         "DEFAULT 0, A bytea, T text, I numeric(38), CONSTRAINT PK_GRUPO PRIMARY KEY(CODIGO), CONSTRAINT FK_G "
         "FOREIGN KEY(CODIGO) REFERENCES NORVA_MAT.FAMILIA(CODIGO), CONSTRAINT CK_G CHECK(NOME IN ('A', 'B')))"},
        {"row id", "CREATE TABLE NORVA_MAT.ANEXO (ID INTEGER PRIMARY KEY, NOME VARCHAR2(60))",
         "CREATE TABLE NORVA_MAT.ANEXO(ID bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, NOME varchar(60))"},
        {"index", "CREATE INDEX NORVA_MAT.IX_G ON GRUPO (CODIGO, NOME)",
         "CREATE INDEX IX_G ON NORVA_MAT.GRUPO(CODIGO, NOME)"},
        {"unique index", "CREATE UNIQUE INDEX NORVA_MAT.UX_G ON NORVA_MAT.GRUPO (NOME)",
         "CREATE UNIQUE INDEX UX_G ON NORVA_MAT.GRUPO(NOME)"},
        {"view", "CREATE VIEW NORVA_MAT.V_A AS SELECT A.X FROM ALMOXARIFADO A, NORVA.T B WHERE A.ATIVO = 1",
         "CREATE VIEW NORVA_MAT.V_A AS SELECT A.X FROM NORVA_MAT.ALMOXARIFADO A, NORVA.T B WHERE A.ATIVO = 1"},
        {"sequence", "CREATE SEQUENCE NORVA_MAT.SQ_X START WITH 10 INCREMENT BY 1 NOCACHE NOCYCLE",
         "CREATE SEQUENCE NORVA_MAT.SQ_X START WITH 10 INCREMENT BY 1 NO CYCLE"},
    };
    // A mismatch reports the case description.
    for (const Case& c : cases)
        EXPECT_EQ(joined(translateOracle(c.oracle, catalogue())), c.postgres) << c.what;
}

TEST(Unsupported, ConstructsAreRefusedByName) {
    // Each refused statement is paired with text its message must contain; ALTER is refused as a
    // statement kind, and an unknown package routine by its name.
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT * FROM T WHERE ROWNUM < 2", "ROWNUM"},
        {"SELECT A FROM T CONNECT BY PRIOR A = B", "CONNECT"},
        {"SELECT NORVA.PKG_X.NAO_EXISTE(1) FROM DUAL", "routine NORVA.PKG_X.NAO_EXISTE"},
        {"BEGIN NORVA.PKG_X.NAO_EXISTE; END;", "procedure NORVA.PKG_X.NAO_EXISTE"},
        {"BEGIN IF 1 = 1 THEN NULL; END IF; END;", "PL/SQL IF"},
        {"SELECT A || B + 1 FROM T", "|| next to + or -"},
        {"SELECT A FROM T, U WHERE T.A = U.A (+) OR T.B = 1", "(+) in an operand of OR"},
        {"SELECT DECODE(A) FROM T", "DECODE with fewer than three arguments"},
        {"CREATE TRIGGER NORVA.TR AFTER INSERT ON T BEGIN NULL; END;", "CREATE TRIGGER"},
        {"CREATE TABLE NORVA.T (A XMLTYPE)", "column type XMLTYPE"},
        {"SET ROLE NORVA_USER IDENTIFIED BY abc, OTHER", "more than one role"},
        {"ALTER TABLE T ADD X NUMBER", "statement ALTER"},
    };
    for (const auto& [oracle, named] : cases) {
        try {
            translateOracle(oracle, catalogue());
            ADD_FAILURE() << "translated: " << oracle;
        } catch (const db::Error& e) {
            // Refusals must be Unsupported errors, not connection or server errors.
            EXPECT_EQ(e.kind(), db::ErrorKind::Unsupported) << oracle;
            EXPECT_NE(std::string(e.what()).find(named), std::string::npos) << e.what();
        }
    }
}

TEST(Unsupported, MessageNeverShowsTheRolePassword) {
    try {
        // The trailing WITH x makes the statement unsupported, and the message must mask the
        // password with *** rather than quote it.
        translateOracle("SET ROLE NORVA_USER IDENTIFIED BY hunter2 WITH x", catalogue());
        ADD_FAILURE() << "translated";
    } catch (const db::Error& e) {
        EXPECT_EQ(std::string(e.what()).find("hunter2"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("***"), std::string::npos) << e.what();
    }
}

}  // namespace
