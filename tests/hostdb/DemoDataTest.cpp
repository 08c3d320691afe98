// The demo database: every situation, every special case the screens need, consistent keys.

#include <gtest/gtest.h>

#include "HostDbTestSupport.h"
#include "hostdb/HostDb.h"
#include "hostdb/build/Builder.h"
#include "hostdb/build/DemoFacts.h"
#include "platform/db/sqlite/Statement.h"

namespace hostdb::test {
namespace {

using namespace facts;

// Checks that the demo database holds what the screens and the corpus test rely on: each approval
// situation, the special materials, stock figures, the detail window's cases, the demo user's
// permissions, consistent foreign keys, and sequences that continue after the data. The database
// is built once for the whole suite in SetUpTestSuite and shared by its tests. count() opens a new
// connection on each call and returns the query's value as an integer. The Builder tests at the
// end use their own folders: they check that the builder refuses or replaces an existing database
// and that it scales generated data to the number of requisitions asked for.
class DemoData : public ::testing::Test {
  protected:
    // Static, so the build runs once per suite; Replace overwrites any database already in the
    // folder.
    static void SetUpTestSuite() {
        folder_ = new TempFolder;
        createDemoDatabase(folder_->path(), Overwrite::Replace);
    }
    static void TearDownTestSuite() { delete folder_; }
    // Returns the query's value as an integer; besides counts, it also reads single codes, such as
    // the demo user's cost object below.
    static long long count(const std::string& sql) {
        auto c = connect(folder_->path(), kDemoUser);
        return value(*c, sql).asInteger();
    }
    static TempFolder* folder_;
};
// Stays null until SetUpTestSuite runs.
TempFolder* DemoData::folder_ = nullptr;

TEST_F(DemoData, HasRequisitionsInEachOfTheSixSituationsWithinTheLast400Days) {
    // Limits the situation checks to requisitions not yet written off; the written-off ones are
    // counted separately at the end.
    const std::string open = " AND DATA_BAIXA IS NULL";
    const std::string from = "SELECT COUNT(*) FROM NORVA_MAT.V_SOLICITACAO_COMPRA_USUARIO WHERE ";
    EXPECT_GT(count(from + "APROVADO = 'P'" + open), 0);
    EXPECT_GT(count(from + "APROVADO = 'S' AND COALESCE(NUMERO_PROCESSO, 0) = 0" + open), 0);
    EXPECT_GT(count(from + "APROVADO = 'S' AND NUMERO_PROCESSO = 0" + open), 0);
    EXPECT_GT(count(from + "APROVADO = 'N'" + open), 0);
    EXPECT_GT(
        count(from + "COALESCE(NUMERO_PROCESSO, 0) <> 0 AND ORDEM_COMPRA = 0 AND APROVADO <> 'N'" + open), 0);
    EXPECT_GT(count(from + "ORDEM_COMPRA > 0" + open), 0);
    EXPECT_GT(count(from + "DATA_BAIXA IS NOT NULL"), 0);
    // The expression puts the current moment on the day scale that DATA is compared on. Zero rows
    // outside the range means every requisition is dated between 401 days ago and tomorrow.
    EXPECT_EQ(
        count(from + "DATA < julianday('now', 'localtime') - 2415018.5 - 401 OR DATA > julianday('now', "
                     "'localtime') - 2415018.5 + 1"),
        0);
    // Each of the three companies must have requisitions of its own.
    for (int company : {kCompanyHead, kCompanyBranch, kCompanyOther})
        EXPECT_GT(count(from + "CODIGO_EMPRESA = " + std::to_string(company)), 0) << company;
}

TEST_F(DemoData, ViewDerivesNamesOrderAndServiceOrder) {
    const std::string from = "SELECT COUNT(*) FROM NORVA_MAT.V_SOLICITACAO_COMPRA_USUARIO WHERE ";
    // A NULL in any of these derived columns would mean a join found no match; zero rows means
    // every requisition joined fully.
    EXPECT_EQ(
        count(from + "MATERIAL IS NULL OR FAMILIA IS NULL OR GRUPO IS NULL OR UNIDADE_MEDIDA IS NULL "
                     "OR DESCRICAO_ORIGIEM IS NULL OR ORDEM_COMPRA IS NULL OR ID_SOLICITACAO_COMPRA IS NULL"),
        0);
    // At least one requisition has a service order, and every one that does also gets its
    // description.
    EXPECT_GT(count(from + "SEQUENCIAL_ORDEM_SERVICO IS NOT NULL"), 0);
    EXPECT_EQ(count(from + "SEQUENCIAL_ORDEM_SERVICO IS NOT NULL AND DESCRICAO_ORDEM_SERVICO IS NULL"), 0);
    // Equal counts show that the view neither drops nor duplicates requisitions.
    EXPECT_EQ(count("SELECT COUNT(*) FROM NORVA_MAT.V_SOLICITACAO_COMPRA_USUARIO"),
              count("SELECT COUNT(*) FROM NORVA_MAT.SOLICITACAO_COMPRA"));
}

TEST_F(DemoData, KeysAreConsistentAndTheSequencesContinueAfterTheData) {
    auto c = connect(folder_->path(), kDemoUser);
    for (const char* schema : kSchemas) {
        // foreign_key_check returns one row per violation in the named schema, so a first step()
        // that returns false means there are none.
        db::sqlite::RawStatement check(c->raw(), std::string("PRAGMA ") + schema + ".foreign_key_check");
        EXPECT_FALSE(check.step()) << schema;
    }
    long long maxNumber =
        value(*c, "SELECT MAX(NUMERO_SOLICITACAO) FROM NORVA_MAT.SOLICITACAO_COMPRA").asInteger();
    // next() advances the sequence, and its first value must be one past the highest stored
    // number: if the highest were 120, next must give 121, so new requisitions never collide with
    // demo ones.
    EXPECT_EQ(c->context().sequences->next(kSequenceRequisition), maxNumber + 1);
    long long maxAttachment =
        value(*c, "SELECT MAX(ID_SOLICITACAO_COMPRA_ANEXOS) FROM NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS")
            .asInteger();
    // Attachments must exist, so the sequence check below compares against a stored id.
    EXPECT_GT(maxAttachment, 0);
    EXPECT_EQ(c->context().sequences->next(kSequenceAttachment), maxAttachment + 1);
}

TEST_F(DemoData, SpecialMaterialsAreWhatTheirNamesSay) {
    auto c = connect(folder_->path(), kDemoUser);
    // The newest history entry, by highest id, decides the material's block state.
    auto latestBlock = [&](int material) {
        return value(*c, "SELECT TIPO FROM NORVA_MAT.HISTORICO_BLOQUEIO_MATERIAL WHERE CODIGO_MATERIAL = " +
                             std::to_string(material) +
                             " ORDER BY ID_HISTORICO_BLOQUEIO_MATERIAL DESC LIMIT 1")
            .asString();
    };
    // The LEFT JOINs keep the material's row even without an identification or a group, so
    // COALESCE below can turn a missing value into 'vazio'.
    auto column = [&](const std::string& expr, int material) {
        return value(*c, "SELECT " + expr +
                             " FROM NORVA_MAT.MATERIAL M LEFT JOIN NORVA_MAT.IDENTIFICACAO I ON "
                             "I.CODIGO_IDENTIFICACAO = M.CODIGO_IDENTIFICACAO LEFT JOIN NORVA_MAT.GRUPO G "
                             "ON G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO "
                             "WHERE M.CODIGO_MATERIAL = " +
                             std::to_string(material))
            .asString();
    };
    EXPECT_EQ(latestBlock(kMaterialBlockedByHistory), "B");
    EXPECT_EQ(latestBlock(kMaterialReleasedAfterBlock), "D");
    EXPECT_EQ(column("M.SITUACAO", kMaterialBlockedBySituacao), "B");
    // The concatenation checks two columns at once: "1M" needs APLICACAO_DIRETA 1 and
    // TIPO_MATERIAL 'M'.
    EXPECT_EQ(column("M.APLICACAO_DIRETA || M.TIPO_MATERIAL", kMaterialDirectApplication), "1M");
    EXPECT_EQ(column("M.APLICACAO_DIRETA || M.TIPO_MATERIAL", kMaterialService), "1S");
    EXPECT_EQ(column("COALESCE(M.DATA_VISTO, 'vazio')", kMaterialNotReleased), "vazio");
    EXPECT_EQ(column("I.COMPRA", kMaterialPurchaseForbidden), "0");
    EXPECT_EQ(column("I.CONFIRMA", kMaterialNeedsApproval), "1");
    EXPECT_EQ(column("G.ATIVO", kMaterialInactiveGroup), "0");
    EXPECT_EQ(column("COALESCE(M.CODIGO_IDENTIFICACAO, 'vazio')", kMaterialNoIdentification), "vazio");
    // No unit conversion of this material is marked as the default.
    EXPECT_EQ(
        value(
            *c,
            "SELECT COUNT(*) FROM NORVA_MAT.CONVERSAO_UNIDADE WHERE UNIDADE_DEFAULT = 1 AND CODIGO_MATERIAL = " +
                std::to_string(kMaterialNoDefaultUnit))
            .asInteger(),
        0);
    // The demo user's group permission for this material's family and group has SOLICITA_COMPRA
    // set to 0.
    EXPECT_EQ(
        value(*c,
              "SELECT SOLICITA_COMPRA FROM NORVA_MAT.GRUPO_USUARIO U JOIN NORVA_MAT.MATERIAL M ON "
              "M.CODIGO_FAMILIA = U.CODIGO_FAMILIA AND M.CODIGO_GRUPO = U.CODIGO_GRUPO WHERE U.USUARIO = "
              "'NORVA_DEMO' AND M.CODIGO_MATERIAL = " +
                  std::to_string(kMaterialNoPermission))
            .asInteger(),
        0);
}

TEST_F(DemoData, StockPanelOfThePlainMaterialShowsFigures) {
    auto c = connect(folder_->path(), kDemoUser);
    // now is the current moment on the day scale that the functions take as dates.
    const std::string m = std::to_string(kMaterialPlain), now = "julianday('now', 'localtime') - 2415018.5";
    // Every function behind the stock panel must give a positive figure for the plain material, so
    // the panel shows numbers rather than zeros.
    EXPECT_GT(value(*c, "SELECT NORVA_MAT__ESTOQUE_ATUAL_ALMOXARIFADO(" + m + ", 11, " + now + ")").asFloat(),
              0);
    // Outflows over the last 60 days up to now.
    EXPECT_GT(value(*c, "SELECT NORVA_MAT__SAIDAS(" + m + ", " + now + " - 60, " + now + ", 1)").asFloat(),
              0);
    EXPECT_GT(value(*c, "SELECT NORVA_MAT__PKG_SOLICITACAO_COMPRA__CONSUMO_MEDIO_TRIMESTRE(" + m + ", " +
                            now + ", 1)")
                  .asFloat(),
              0);
    EXPECT_GT(value(*c, "SELECT NORVA_MAT__PKG_ORDEM_COMPRA__QUANTIDADE_PENDENTE(" + m + ", 1)").asFloat(),
              0);
    EXPECT_GT(value(*c, "SELECT NORVA_MAT__PKG_SOLICITACAO_COMPRA__QUANTIDADE_SOLICITACAO(" + m + ", 0, 0, " +
                            now + ", NULL, NULL)")
                  .asFloat(),
              0);
    EXPECT_GT(
        value(*c, "SELECT NORVA_MAT__PKG_SOLICITACAO_COMPRA__VALOR_ULTIMA_COMPRA(" + m + ", " + now + ", 0)")
            .asFloat(),
        0);
}

// What the detail window's cases need: a company the demo user may not use, and the three
// newest requisitions of company 1 dated today, awaiting approval (direct application with a
// service order), approved, and awaiting approval in purchase process 5.
TEST_F(DemoData, HasTheDetailWindowsCases) {
    auto demo = connect(folder_->path(), kDemoUser);
    // The permission function must refuse the forbidden company for the demo user.
    EXPECT_EQ(value(*demo, "SELECT NORVA__PERMISSAO_EMPRESA(" + std::to_string(kCompanyForbidden) + ")")
                  .asInteger(),
              0);
    // The company itself exists, so the refusal comes from the permission and not from a missing
    // row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM NORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = " +
                    std::to_string(kCompanyForbidden)),
              1);
    // The digit appended below is subtracted from the highest number: "2 AND ..." selects the
    // third newest, "0" the newest; DATA within the last day keeps them dated today.
    const std::string newest =
        "SELECT COUNT(*) FROM NORVA_MAT.V_SOLICITACAO_COMPRA_USUARIO WHERE CODIGO_EMPRESA = 1 "
        "AND DATA >= julianday('now', 'localtime') - 2415018.5 - 1 AND NUMERO_SOLICITACAO = "
        "(SELECT MAX(NUMERO_SOLICITACAO) FROM NORVA_MAT.SOLICITACAO_COMPRA) - ";
    EXPECT_EQ(count(newest + "2 AND APROVADO = 'P' AND TIPO = 2 AND SEQUENCIAL_ORDEM_SERVICO IS NOT NULL"),
              1);
    EXPECT_EQ(count(newest + "1 AND APROVADO = 'S' AND COALESCE(NUMERO_PROCESSO, 0) = 0"), 1);
    EXPECT_EQ(
        count(newest + "0 AND APROVADO = 'P' AND NUMERO_PROCESSO = " + std::to_string(kProcessOfDetailCase)),
        1);
    // Materials for the type choice: direct application, and direct application but a service.
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM NORVA_MAT.MATERIAL WHERE APLICACAO_DIRETA = 1 AND TIPO_MATERIAL <> 'S' "
              "AND CODIGO_MATERIAL = " +
              std::to_string(kMaterialDirectApplication)),
        1);
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM NORVA_MAT.MATERIAL WHERE APLICACAO_DIRETA = 1 AND TIPO_MATERIAL = 'S' "
              "AND CODIGO_MATERIAL = " +
              std::to_string(kMaterialService)),
        1);
}

TEST_F(DemoData, DemoUserHasCostObjectsCompaniesAndAccountsWithBranchScope) {
    // Here count() reads the employee's cost object code, which must equal kCostObjectDemoUser.
    EXPECT_EQ(count("SELECT CODIGO_OBJETO_CUSTO FROM NORVA_RH.FUNCIONARIO WHERE USERNAME = 'NORVA_DEMO'"),
              kCostObjectDemoUser);
    // Employee 1 has exactly four cost objects.
    EXPECT_EQ(count("SELECT COUNT(*) FROM NORVA_GER.OBJETO_CUSTO_FUNCIONARIO WHERE CODIGO_FUNCIONARIO = 1"),
              4);
    auto demo = connect(folder_->path(), kDemoUser);
    // Summing the three permission calls checks companies 1, 2 and 3 in one query.
    EXPECT_EQ(value(*demo,
                    "SELECT NORVA__PERMISSAO_EMPRESA(1) + NORVA__PERMISSAO_EMPRESA(2) + "
                    "NORVA__PERMISSAO_EMPRESA(3)")
                  .asInteger(),
              3);
    // Account 3301 is the head company's; the branch reaches it through NORVA_FIS.FILIAL.
    EXPECT_EQ(
        count(
            "SELECT COUNT(*) FROM NORVA_FIS.CONTA_CONTABIL CC WHERE CC.CONTA = 3301 AND (CC.CODIGO_EMPRESA = 2 "
            "OR CC.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM NORVA_FIS.FILIAL WHERE CODIGO_EMPRESA_FILIAL = 2))"),
        1);
    // Company 3 has neither its own account 3301 nor a FILIAL link to a company that has one.
    EXPECT_EQ(
        count(
            "SELECT COUNT(*) FROM NORVA_FIS.CONTA_CONTABIL CC WHERE CC.CONTA = 3301 AND (CC.CODIGO_EMPRESA = 3 "
            "OR CC.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM NORVA_FIS.FILIAL WHERE CODIGO_EMPRESA_FILIAL = 3))"),
        0);
}

TEST(Builder, RefusesAnExistingDatabaseUnlessToldToReplaceIt) {
    TempFolder folder;
    createEmptyDatabase(folder.path());
    // A second create on the same folder must throw rather than overwrite.
    EXPECT_THROW(createEmptyDatabase(folder.path()), std::runtime_error);
    auto c = connect(folder.path(), kDemoUser);
    // A row added here shows whether Replace really starts over.
    exec(*c, "INSERT INTO NORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (9, 'X')");
    // Closes the connection before the database is replaced.
    c.reset();
    createEmptyDatabase(folder.path(), Overwrite::Replace);
    auto again = connect(folder.path(), kDemoUser);
    // The replaced database is empty again, apart from its single configuration row.
    EXPECT_EQ(value(*again, "SELECT COUNT(*) FROM NORVA_FIS.EMPRESA").asInteger(), 0);
    EXPECT_EQ(value(*again, "SELECT COUNT(*) FROM NORVA.CONFIG_NORVA").asInteger(), 1);
}

TEST(Builder, GeneratesProportionalData) {
    TempFolder folder;
    // Asks for 3000 requisitions with Replace; the result reports how many were made and the bytes
    // written.
    auto result = generateDatabase(folder.path(), 3000, Overwrite::Replace, 7);
    EXPECT_EQ(result.requisitions, 3000);
    EXPECT_GT(result.bytes, 0u);
    auto c = connect(folder.path(), kDemoUser);
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM NORVA_MAT.SOLICITACAO_COMPRA").asInteger(), 3000);
    // Materials are generated alongside requisitions: at least 300 for 3000.
    EXPECT_GE(value(*c, "SELECT COUNT(*) FROM NORVA_MAT.MATERIAL").asInteger(), 300);
}

}  // namespace
}  // namespace hostdb::test
