/*
 * Checks the statement corpus that testsupport::readOracleCorpus returns: ids must be unique, each
 * statement must pass translateOracle, and norvasql::splitScript must cut the raw corpus file into
 * the same texts in the same order. CorpusRows then builds small tables across the NORVA schemas
 * and runs named corpus statements with bound parameters. It compares their rows as "|"-joined
 * text with "~" for NULL. corpus() looks each statement up by id, so the tests depend on the
 * file's ids.
 */
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "DialectFixture.h"
#include "platform/db/sqlite/OracleDialect.h"
#include "tests/support/OracleCorpus.h"
#include "tools/shell/ScriptReader.h"

namespace dialect_test {
namespace {

// Reads the corpus anew on each call, and corpus() calls it for every lookup.
std::vector<testsupport::CorpusStatement> loadCorpus() { return testsupport::readOracleCorpus(); }

std::string corpus(const std::string& id) {
    // An id also matches its " (assembled)" variant, and the first match in file order wins.
    for (const auto& [i, text] : loadCorpus())
        if (i == id || i == id + " (assembled)") return text;
    // When an id is missing, the test is marked failed but goes on with an empty text, so the
    // later checks still report.
    ADD_FAILURE() << "no statement " << id;
    return {};
}

TEST_F(DialectFixture, EveryCorpusStatementTranslatesAndThe_ShellReadsTheSameStatements) {
    auto statements = loadCorpus();
    // Requires more than 80 statements, catching a corpus that reads short or empty.
    ASSERT_GT(statements.size(), 80u);
    std::set<std::string> ids;
    for (const auto& [id, text] : statements) {
        EXPECT_TRUE(ids.insert(id).second) << "duplicate id " << id;
        EXPECT_NO_THROW(db::sqlite::translateOracle(text, context())) << id;
    }
    std::ifstream in(testsupport::oracleCorpusPath(), std::ios::binary);
    // Read in binary so line endings reach splitScript unchanged; its pieces are then compared
    // exactly with the reader's texts.
    std::string all((std::istreambuf_iterator<char>(in)), {});
    auto split = norvasql::splitScript(all);
    // ASSERT stops the test before the loop could index past the end of the shorter list.
    ASSERT_EQ(split.size(), statements.size());
    for (size_t i = 0; i < split.size(); ++i) EXPECT_EQ(split[i], statements[i].text) << statements[i].id;
}

class CorpusRows : public DialectFixture {
  protected:
    void SetUp() override {
        DialectFixture::SetUp();
        exec(
            "CREATE TABLE NORVA_FIS.EMPRESA (CODIGO_EMPRESA NUMBER(4), RAZAO_SOCIAL VARCHAR2(60), LOGOTIPO BLOB)");
        exec(
            "INSERT INTO NORVA_FIS.EMPRESA VALUES (1, 'Acme', NULL), (2, 'Beta', NULL), (3, 'Oculta', NULL)");
        exec(
            "CREATE TABLE NORVA_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO NUMBER(6), DESCRICAO VARCHAR2(60), ATIVO NUMBER(1))");
        exec("INSERT INTO NORVA_GER.OBJETO_CUSTO VALUES (10, 'Obra', 1)");
        exec("CREATE TABLE NORVA_GER.EMPENHO (CODIGO_EMPENHO NUMBER(6), DESCRICAO VARCHAR2(60))");
        exec("INSERT INTO NORVA_GER.EMPENHO VALUES (300, 'Material de consumo')");
        exec("CREATE TABLE NORVA_RH.FUNCIONARIO (CODIGO_FUNCIONARIO NUMBER(6), NOME VARCHAR2(60))");
        exec("INSERT INTO NORVA_RH.FUNCIONARIO VALUES (1, 'Ana')");
        exec("CREATE TABLE NORVA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO NUMBER(4), NOME VARCHAR2(60))");
        exec("INSERT INTO NORVA_MAT.ALMOXARIFADO VALUES (5, 'Central')");
        exec(
            "CREATE TABLE NORVA_MAT.V_SOLICITACAO_COMPRA_USUARIO (NUMERO_SOLICITACAO NUMBER(10), CODIGO_EMPRESA NUMBER(4), "
            "CODIGO_OBJETO_CUSTO_ORCAMENTO NUMBER(6), CODIGO_EMPENHO NUMBER(6), CODIGO_FUNCIONARIO NUMBER(6), "
            "CODIGO_ALMOXARIFADO NUMBER(4), APROVADO VARCHAR2(1), NUMERO_PROCESSO NUMBER(10), ORDEM_COMPRA NUMBER(10), "
            "DATA_BAIXA DATE, DATA DATE)");
        // Gives the day count of a moment in January 2024, as text for the INSERT.
        auto day = [](int d, int h, int m, int s) {
            return std::to_string(db::DateTime::fromParts(2024, 1, d, h, m, s).days());
        };
        // 1: end day 23:59:59, all partners; 2: next day at midnight; 3: missing partners, company 2,
        // awaiting approval and in a process; 4: first day at midnight, refused.
        exec(
            "INSERT INTO NORVA_MAT.V_SOLICITACAO_COMPRA_USUARIO VALUES "
            "(1, 1, 10, 300, 1, 5, 'S', NULL, 0, NULL, " +
            day(31, 23, 59, 59) +
            "),"
            "(2, 1, 10, 300, 1, 5, 'S', 0, 0, NULL, " +
            day(1, 0, 0, 0) +
            " + 31),"
            "(3, 2, 99, 999, 7, 8, 'P', 12, 0, NULL, " +
            day(15, 8, 0, 0) +
            "),"
            "(4, 1, NULL, NULL, NULL, NULL, 'N', NULL, 0, NULL, " +
            day(1, 0, 0, 0) + ")");
    }

    // Wraps list.main_table as a subquery and selects six columns. The company goes in as a
    // decimal, with 0 listing every company in the tests below. The date range runs from 1 January
    // 09:30 to 31 January 12:00.
    std::vector<std::string> list(int empresa, const char* aguardando, const char* aprovada,
                                  const char* naoAprovada, const char* emCompra) {
        std::string sql =
            "SELECT NUMERO_SOLICITACAO, RAZAO_SOCIAL, DESC_OBJETO_CUSTO_ORCAMENTO, DESCRICAO_EMPENHO, "
            "NOME_FUNCIONARIO, NOME_ALMOXARIFADO FROM (" +
            corpus("list.main_table") + ") ORDER BY NUMERO_SOLICITACAO";
        return rows(sql, {{"CODIGO_EMPRESA", db::Variant(static_cast<double>(empresa))},
                          {"AGUARDANDO", aguardando},
                          {"APROVADA", aprovada},
                          {"NAO_APROVADA", naoAprovada},
                          {"EM_COMPRA", emCompra},
                          {"COMPRADA", "N"},
                          {"BAIXADA", "N"},
                          {"UTILIZA_BAIXA", 1},
                          {"DATA_INICIAL", db::DateTime::fromParts(2024, 1, 1, 9, 30, 0)},
                          {"DATA_FINAL", db::DateTime::fromParts(2024, 1, 31, 12, 0, 0)}});
    }
};

TEST_F(CorpusRows, ListStatementCoversTheWholeEndDayAndKeepsRowsWithoutPartners) {
    // Row 1 at 31/01 23:59:59 is listed although the range ends at 12:00, and row 4 at 01/01 00:00
    // although it starts at 09:30, so the range counts whole days. Row 2, written as 1 January
    // plus 31 days, is 1 February and falls outside. Row 3's codes match no partner row, yet it
    // stays with ~ for each description.
    EXPECT_EQ(list(0, "S", "S", "S", "S"),
              (std::vector<std::string>{"1|Acme|Obra|Material de consumo|Ana|Central", "3|Beta|~|~|~|~",
                                        "4|Acme|~|~|~|~"}));
    // Company 1 only (DECODE with a value other than 0); the refused one only when asked for.
    EXPECT_EQ(list(1, "S", "S", "N", "S"),
              (std::vector<std::string>{"1|Acme|Obra|Material de consumo|Ana|Central"}));
    // Awaiting approval and in a process: listed under either situation, once.
    EXPECT_EQ(list(0, "N", "N", "N", "S"), (std::vector<std::string>{"3|Beta|~|~|~|~"}));
    // With every situation flag set to N, no row qualifies.
    EXPECT_EQ(list(0, "N", "N", "N", "N"), std::vector<std::string>{});
}

TEST_F(CorpusRows, CompanyListFormatsCodesAndSortsAllCompaniesLast) {
    EXPECT_EQ(rows(corpus("list.empresas")),
              (std::vector<std::string>{"1|( 01) Acme", "2|( 02) Beta", "0|<Todos>"}));
}

TEST_F(CorpusRows, SessionStatementsAnswerFromTheSession) {
    // The fixture's user name, set in lower case, comes back upper-cased.
    EXPECT_EQ(value(corpus("session.usuario_banco")), "ANA");
    execute(corpus("session.set_empresa"), {{"empresa", db::Variant(2.0)}});
    EXPECT_EQ(value(corpus("session.empresa_atual")), "2");
    EXPECT_EQ(value(corpus("session.nome_empresa"), {{"empresa", db::Variant(2.0)}}), "Beta");
    // The three rights come from the zero stubs, and value joins the single row's fields with "|".
    EXPECT_EQ(value(corpus("entrygrid.direitos")), "0|0|0");
    EXPECT_EQ(value(corpus("error.mensagem"), {{"1", "ORA-00001"}}), "Mensagem: ORA-00001");
    EXPECT_EQ(rows(corpus("entrygrid.criterios")), std::vector<std::string>{});
    context().sequences->create("NORVA_MAT.SQ_SOLICITACAO_COMPRA", 41);
    // Each detail.numero read draws NEXTVAL once, so it gives 41 and then 42.
    EXPECT_EQ(value(corpus("detail.numero")), "41");
    EXPECT_EQ(value(corpus("detail.numero")), "42");
}

TEST_F(CorpusRows, SearchDialogStatementsFindByAccentedAliases) {
    EXPECT_EQ(rows(corpus("search.word_search")), (std::vector<std::string>{"1|Acme"}));
    // Upper raises a to z only: an accented first letter no longer matches.
    exec("UPDATE NORVA_FIS.EMPRESA SET RAZAO_SOCIAL = 'Ácme' WHERE CODIGO_EMPRESA = 1");
    EXPECT_EQ(rows(corpus("search.word_search")), std::vector<std::string>{});
    EXPECT_EQ(rows(corpus("search.identico")), (std::vector<std::string>{"2|Beta"}));
}

TEST_F(CorpusRows, GroupCommitmentCountsItsRowsAndStockPanelCallsTheRoutines) {
    exec(
        "CREATE TABLE NORVA_MAT.GRUPO (CODIGO_FAMILIA NUMBER(4), CODIGO_GRUPO NUMBER(4), CODIGO_EMPENHO NUMBER(6))");
    exec("INSERT INTO NORVA_MAT.GRUPO VALUES (1, 1, 300), (1, 1, 301), (1, 2, NULL)");
    // Commitments 300 and 301 each come with 2, matching the two rows of family 1, group 1; group
    // 2's row with a NULL commitment stays out.
    EXPECT_EQ(rows(corpus("conta.checagem2"), {{"familia", 1}, {"grupo", 1}}),
              (std::vector<std::string>{"300|2", "301|2"}));
    exec(
        "CREATE TABLE NORVA_MAT.ESTOQUE (CODIGO_MATERIAL NUMBER(8), CODIGO_ALMOXARIFADO NUMBER(4), ESTOQUE_MINIMO NUMBER, "
        "ESTOQUE_MAXIMO NUMBER, ATIVO NUMBER(1))");
    exec(
        "CREATE TABLE NORVA_MAT.MATERIAL (CODIGO_MATERIAL NUMBER(8), CODIGO_ALMOXARIFADO NUMBER(4), ESTOQUE_MINIMO NUMBER, "
        "ESTOQUE_MAXIMO NUMBER)");
    // ALMOXARIFADO gains CODIGO_EMPRESA, set to 1 to match the codigo_empresa bound below.
    exec("ALTER TABLE NORVA_MAT.ALMOXARIFADO ADD CODIGO_EMPRESA NUMBER(4)");
    exec("UPDATE NORVA_MAT.ALMOXARIFADO SET CODIGO_EMPRESA = 1");
    exec("INSERT INTO NORVA_MAT.MATERIAL VALUES (77, 5, 1, 9)");
    exec("INSERT INTO NORVA_MAT.ESTOQUE VALUES (77, 5, NULL, 20, 1)");
    // Each 7.5 comes from the seven stub that the fixture binds to the stock routines; 1 and 20
    // come from the MATERIAL and ESTOQUE rows inserted above.
    EXPECT_EQ(
        rows(corpus("material.painel"), {{"codigo_almoxarifado", 0},
                                         {"codigo_material", 77},
                                         {"codigo_empresa", 1},
                                         {"data_solicitacao", db::DateTime::fromParts(2024, 3, 5, 10, 0, 0)},
                                         {"ano_solicitacao", 2024},
                                         {"numero_solicitacao", 1}}),
        (std::vector<std::string>{"7.5|1|20|7.5|7.5|7.5|7.5|7.5|7.5"}));
}

}  // namespace
}  // namespace dialect_test
