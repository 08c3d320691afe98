#include "DialectFixture.h"

namespace dialect_test {
namespace {

// Requisitions with and without partners: company 9, cost object 99 and employee 3 do not exist.
class OuterJoinTest : public DialectFixture {
  protected:
    void SetUp() override {
        DialectFixture::SetUp();
        exec("CREATE TABLE NORVA_MAT.S (ID INTEGER, EMPRESA INTEGER, OBJETO INTEGER, FUNC INTEGER)");
        exec("CREATE TABLE NORVA_FIS.EMPRESA (CODIGO_EMPRESA INTEGER, RAZAO_SOCIAL VARCHAR2(40))");
        exec("CREATE TABLE NORVA_GER.OBJETO_CUSTO (CODIGO INTEGER, DESCRICAO VARCHAR2(40), ATIVO INTEGER)");
        exec("CREATE TABLE NORVA_RH.FUNCIONARIO (CODIGO INTEGER, NOME VARCHAR2(40), EMPRESA INTEGER)");
        exec("INSERT INTO NORVA_MAT.S VALUES (1, 1, 10, 1), (2, 9, 99, 3), (3, 2, NULL, 2)");
        exec("INSERT INTO NORVA_FIS.EMPRESA VALUES (1, 'Acme'), (2, 'Beta')");
        exec("INSERT INTO NORVA_GER.OBJETO_CUSTO VALUES (10, 'Obra', 1), (11, 'Parado', 0)");
        exec("INSERT INTO NORVA_RH.FUNCIONARIO VALUES (1, 'Ana', 1), (2, 'Rui', 1)");
    }
};

TEST_F(OuterJoinTest, SeveralOuterTablesKeepRowsWithMissingPartners) {
    EXPECT_EQ(
        rows("SELECT S.ID, EMP.RAZAO_SOCIAL, OC.DESCRICAO, F.NOME "
             "FROM NORVA_MAT.S S, NORVA_FIS.EMPRESA EMP, NORVA_GER.OBJETO_CUSTO OC, NORVA_RH.FUNCIONARIO F "
             "WHERE S.EMPRESA = EMP.CODIGO_EMPRESA (+) AND S.OBJETO = OC.codigo(+) AND S.FUNC = F.CODIGO(+) "
             "ORDER BY S.ID"),
        (std::vector<std::string>{"1|Acme|Obra|Ana", "2|~|~|~", "3|Beta|~|Rui"}));
}

TEST_F(OuterJoinTest, ConditionsOnTheOuterTableWithMarkFilterThePartnerOnly) {
    // OC.ATIVO(+) = 1 belongs to the join: row 1 keeps its requisition with no description.
    exec("UPDATE NORVA_GER.OBJETO_CUSTO SET ATIVO = 0 WHERE CODIGO = 10");
    EXPECT_EQ(rows("SELECT S.ID, OC.DESCRICAO FROM NORVA_MAT.S S, NORVA_GER.OBJETO_CUSTO OC "
                   "WHERE S.OBJETO = OC.CODIGO(+) AND OC.ATIVO(+) = 1 ORDER BY S.ID"),
              (std::vector<std::string>{"1|~", "2|~", "3|~"}));
}

TEST_F(OuterJoinTest, TheOuterTableUsedElsewhereWithoutMarkFiltersAsInOracle) {
    // F is outer-joined to S, and F.EMPRESA = EMP.CODIGO_EMPRESA (no mark) stays in WHERE,
    // so requisitions without an employee drop out, as Oracle gives them.
    EXPECT_EQ(rows("SELECT S.ID, F.NOME FROM NORVA_MAT.S S, NORVA_RH.FUNCIONARIO F, NORVA_FIS.EMPRESA EMP "
                   "WHERE S.FUNC = F.CODIGO(+) AND F.EMPRESA = EMP.CODIGO_EMPRESA ORDER BY S.ID"),
              (std::vector<std::string>{"1|Ana", "3|Rui"}));
}

TEST_F(OuterJoinTest, ChainsAndMarksWrittenBeforeTheirPartnerAreLaidOutInOrder) {
    // EMP is outer to F, which is outer to S; the FROM lists EMP first.
    EXPECT_EQ(rows("SELECT * FROM NORVA_FIS.EMPRESA EMP, NORVA_MAT.S S, NORVA_RH.FUNCIONARIO F "
                   "WHERE F.EMPRESA = EMP.CODIGO_EMPRESA(+) AND S.FUNC = F.CODIGO(+) ORDER BY S.ID"),
              (std::vector<std::string>{"1|Acme|1|1|10|1|1|Ana|1", "~|~|2|9|99|3|~|~|~",
                                        "1|Acme|3|2|~|2|2|Rui|1"}));
}

TEST_F(OuterJoinTest, MarksInsideParenthesesAndSubqueriesAndUnionBranches) {
    EXPECT_EQ(rows("SELECT X.ID, X.NOME FROM (SELECT S.ID, F.NOME FROM NORVA_MAT.S S, NORVA_RH.FUNCIONARIO F "
                   "WHERE (S.FUNC = F.CODIGO(+) AND S.ID > 1)) X "
                   "UNION ALL SELECT S.ID, EMP.RAZAO_SOCIAL FROM NORVA_MAT.S S, NORVA_FIS.EMPRESA EMP "
                   "WHERE EMP.CODIGO_EMPRESA(+) = S.EMPRESA AND S.ID = 2 ORDER BY 1, 2"),
              (std::vector<std::string>{"2|~", "2|~", "3|Rui"}));
}

}  // namespace
}  // namespace dialect_test
