// Every statement the library sends, run on the demo database with sensible parameters: each
// must run, and each query meant to find rows must find some.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "HostDbTestSupport.h"
#include "hostdb/HostDb.h"
#include "hostdb/build/Builder.h"
#include "hostdb/build/DemoFacts.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Text.h"
#include "platform/db/sqlite/Connection.h"
#include "tests/support/OracleCorpus.h"

namespace hostdb::test {
namespace {

using namespace facts;

// Runs every statement of the library's recorded corpus against a freshly built demo database, and
// collects each statement that throws, or each query that returns nothing unless it is listed as
// allowed to. The fixture builds the database for each test and attaches one connection to a
// Database. parameters() reads live keys from that data and maps each parameter name, in upper
// case, to a value. The test first runs the list's main statement to learn a key the list would
// show, then runs each statement with its own copy of the map, overridden by statement id. A
// statement counts as a query when its trimmed, upper-cased text starts with SELECT or WITH; all
// others go through execSQL.
bool returnsRows(const std::string& text) {
    std::string t = db::upperAscii(db::trimBlanks(text));
    return t.rfind("SELECT", 0) == 0 || t.rfind("WITH", 0) == 0;
}

// Queries that rightly find nothing on the demo data.
const std::set<std::string> kMayBeEmpty = {
    "session.sincroniza.select",          // the host's rows are consumed at attach time
    "error.inconsistencias",              // only filled while an accounting error is shown
    "entrygrid.criterios",                // an empty criteria store by design ("where 1 = 0")
    "entrygrid.title_click (assembled)",  // re-sorts the inconsistencies above
    "filter.test_run (assembled)",        // the filter's test run adds "WHERE 1 = 0"
    "filter.criteria (assembled)",        // sample criteria of January 2024, before the demo's period
    "search.word_search (assembled)",     // sample search word 'ACME', no such company
};

// Statements the library assembles carry sample values; on the demo data they take the demo's.
std::string withDemoValues(std::string text) {
    auto replace = [&](const std::string& from, const std::string& to) {
        // The search resumes past the inserted text, so a replacement that itself contains the
        // pattern is never matched again and the loop ends; an absent pattern leaves the text as
        // it was.
        for (auto pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
            text.replace(pos, from.size(), to);
    };
    replace("UserName = 'NORVA'", std::string("UserName = '") + kDemoUser + "'");  // UsuarioBanco
    // Keeping the closing parenthesis in the pattern changes only that exact comparison: "= 10)"
    // does not match "= 100)".
    replace("co.codigo_conta_contabil = 10)", "co.codigo_conta_contabil = 12)");   // account 3101's id
    return text;
}

// Gives each test a fresh demo database, since the write statements change it. One connection,
// opened for the demo user on the test folder, is attached to a Database named Data_Base.
class Corpus : public ::testing::Test {
  protected:
    void SetUp() override {
        createDemoDatabase(folder_.path(), Overwrite::Replace);
        db::sqlite::ConnectionOptions options;
        options.directory = folder_.path();
        options.user = kDemoUser;
        connection_ = db::Session::defaultSession().openConnection(options);
        database_ = std::make_unique<db::Database>("Data_Base");
        database_->attachHandle(connection_);
    }
    // Releases the Database, which holds the attached handle, before the session closes the
    // connection: the reverse of SetUp.
    void TearDown() override {
        database_.reset();
        db::Session::defaultSession().closeConnection(connection_);
    }

    // Opens a second connection to read keys that exist in the demo data. It returns one value per
    // parameter name in upper case, because the test looks names up after upperAscii. Dates come
    // from now, which keeps the time of day, and from today, which does not; DATA_INICIAL to
    // DATA_FINAL spans the last 365 days.
    std::map<std::string, db::Variant> parameters() {
        auto c = connect(folder_.path(), kDemoUser);
        const double now = db::DateTime::now().days(), today = db::DateTime::today().days();
        // Reads one column from the plain material's requisitions at company 1, store 11, ordered
        // by number descending, so ANO_ and NUMERO_SOLICITACAO name a stored requisition.
        auto key = [&](const char* column) {
            return value(
                *c,
                std::string("SELECT ") + column +
                    " FROM NORVA_MAT.SOLICITACAO_COMPRA WHERE CODIGO_MATERIAL = " +
                    std::to_string(kMaterialPlain) +
                    " AND CODIGO_EMPRESA = 1 AND CODIGO_ALMOXARIFADO = 11 ORDER BY NUMERO_SOLICITACAO DESC");
        };
        // The lowest service order still open; MIN over no rows gives NULL, which then becomes the
        // parameter's value.
        db::Variant openOrder = value(*c,
                                      "SELECT MIN(SEQUENCIAL_ORDEM_SERVICO) FROM NORVA_MAN.ORDEM_SERVICO "
                                      "WHERE DATA_PRE_ENCERRAMENTO IS NULL AND DATA_ENCERRAMENTO IS NULL");
        return {
            {"EMPRESA", 1.0},
            {"CODIGO_EMPRESA", 1},
            {"P_CODIGO_EMPRESA", 0.0},
            {"CODIGO_ALMOXARIFADO", 11},
            {"P_CODIGO_ALMOXARIFADO", 0.0},
            {"CODIGO_MATERIAL", kMaterialPlain},
            {"COD_MATERIAL", double(kMaterialPlain)},
            {"P_CODIGO_MATERIAL", double(kMaterialPlain)},
            {"MATERIAL", kMaterialPlain},
            {"FAMILIA", 8},
            {"GRUPO", 1},
            {"CODIGO_FAMILIA", 8},
            {"CODIGO_GRUPO", 1},
            {"EMPENHO", 3301},
            {"OBJETO", 110},
            {"FUNCIONARIO", 1},
            {"USERNAME", kDemoUser},
            {"USUARIO", kDemoUser},
            {"UTILIZA_BAIXA", 1},
            {"AGUARDANDO", "S"},
            {"APROVADA", "S"},
            {"NAO_APROVADA", "S"},
            {"EM_COMPRA", "S"},
            {"COMPRADA", "S"},
            {"BAIXADA", "S"},
            {"DATA_INICIAL", db::DateTime(today - 365)},
            {"DATA_FINAL", db::DateTime(today)},
            {"P_DATA_BASE", db::DateTime(today)},
            {"DATA_SOLICITACAO", db::DateTime(now)},
            {"ANO_SOLICITACAO", key("ANO_SOLICITACAO")},
            {"NUMERO_SOLICITACAO", key("NUMERO_SOLICITACAO")},
            {"P_ANO_SOLICITACAO", key("ANO_SOLICITACAO")},
            {"P_NUMERO_SOLICITACAO", key("NUMERO_SOLICITACAO")},
            {"CODIGO_EMPENHO", 3101},
            {"CODIGO_OBJETO_CUSTO_ORCAMENTO", kCostObjectDemoUser},
            {"CODIGO_OBJETO_CUSTO", 120},
            {"CODIGO_CONTA_CONTABIL", 12},
            {"SEQUENCIAL_ORDEM_SERVICO", openOrder},
            {"NAME", "*BDE*LANGUAGE"},
            {"1", "1"},
            {"DATA", db::DateTime(now)},
            {"QUANTIDADE", 2.0},
            {"TIPO", 1},
            {"FORMA", 1},
            {"PRIORIDADE", 0},
            {"CODIGO_UNIDADE_MEDIDA", "RESMA"},
            {"APROVADO", "P"},
            {"CODIGO_FUNCIONARIO", 1},
            {"PREVISAO_ENTREGA", db::DateTime(today + 10)},
            {"OBSERVACAO", "Teste do corpus"},
            {"USO_INTERNO", ""},
            {"MARCA", "CHAMEX"},
            {"AUTORIZANTE", ""},
            {"CODIGO_USUARIO", kDemoUser},
            {"ANO_PROCESSO", db::Variant()},
            {"NUMERO_PROCESSO", db::Variant()},
            {"DATA_APROVACAO", db::Variant()},
            {"ENVIAR_FORNECEDOR", 1},
            {"NOME_ARQUIVO", "Orçamento final.pdf"},
            {"ANEXO", db::Bytes{'%', 'P', 'D', 'F'}},
        };
    }

    TempFolder folder_;
    // Opened and closed through the default session, in SetUp and TearDown.
    db::sqlite::Connection* connection_ = nullptr;
    std::unique_ptr<db::Database> database_;
};

TEST_F(Corpus, EveryStatementRunsAndQueriesFindRows) {
    auto corpus = testsupport::readOracleCorpus();
    // Guards against an empty or truncated corpus, which would let the loop below pass with
    // nothing checked.
    ASSERT_GT(corpus.size(), 50u);
    auto params = parameters();
    // The write statements work on a requisition of their own; the attachment on a new id.
    const long long newNumber = connection_->context().sequences->next(kSequenceRequisition);
    // Only the year is used: write statements file their requisition under the current year.
    int year = 0, month = 0, dayOfMonth = 0;
    db::DateTime::today().decode(year, month, dayOfMonth);
    // For these assembled lookups, positional parameter 1 carries the key being looked up instead
    // of the map's default "1".
    const std::map<std::string, std::string> keyForBuscaValor = {
        {"session.busca_valor.descricao.objeto_custo (assembled)", "110"},
        {"session.busca_valor.descricao.empenho (assembled)", "3201"},
        {"detail.busca_valor.descricao.objeto_custo (assembled)", "110"},
        {"detail.busca_valor.descricao.empenho (assembled)", "3201"}};

    auto c = connect(folder_.path(), kDemoUser);
    // Key of an attachment already stored, for the statements that read one back; each of these
    // three runs its own query over the attachment table.
    const db::Variant attachedYear =
        value(*c, "SELECT ANO_SOLICITACAO FROM NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS");
    const db::Variant attachedNumber =
        value(*c, "SELECT NUMERO_SOLICITACAO FROM NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS");
    const db::Variant attachedId =
        value(*c, "SELECT ID_SOLICITACAO_COMPRA_ANEXOS FROM NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS");

    // The open list reads one of its own rows again by key: the first the list's statement gives.
    db::Variant listedKey;
    for (const auto& s : corpus) {
        if (s.id != "list.main_table") continue;
        db::Query q;
        q.sql().setText(s.text);
        // Parameters missing from the map stay unset here, unlike in the main loop, which fails on
        // them; if the list finds nothing, listedKey stays a null Variant.
        for (int i = 0; i < q.paramCount(); ++i)
            if (auto it = params.find(db::upperAscii(q.param(i).name())); it != params.end())
                q.param(i).setValue(it->second);
        q.open();
        if (!q.eof()) listedKey = q.fieldByName("ID_SOLICITACAO_COMPRA").value();
    }
    params["ID_SOLICITACAO_ALTERADA"] = listedKey;

    std::vector<std::string> failures;
    for (const auto& s : corpus) {
        // A copy for each statement, so one statement's overrides never reach the next.
        std::map<std::string, db::Variant> p = params;
        // A write.* statement gets the current year and newNumber as both its new and its OLD_
        // key, so it addresses the requisition with that key.
        if (s.id.rfind("write.", 0) == 0) {
            p["ANO_SOLICITACAO"] = p["OLD_ANO_SOLICITACAO"] = year;
            p["NUMERO_SOLICITACAO"] = p["OLD_NUMERO_SOLICITACAO"] = newNumber;
        }
        if (auto it = keyForBuscaValor.find(s.id); it != keyForBuscaValor.end()) p["1"] = it->second;
        // Every statement gets the new attachment id 900000; the lines below then replace it for
        // the two that read the stored attachment, so this line has to come first.
        p["ID_SOLICITACAO_COMPRA_ANEXOS"] = p["OLD_ID_SOLICITACAO_COMPRA_ANEXOS"] = 900000;
        // The default P_CODIGO_EMPRESA is 0; this statement gets company 1.
        if (s.id == "detail.empresa_permitida") p["P_CODIGO_EMPRESA"] = 1;
        if (s.id == "anexos.conteudo" || s.id == "conflito.anexo_gravado")
            p["ID_SOLICITACAO_COMPRA_ANEXOS"] = attachedId;
        if (s.id == "anexos.lista") {
            p["ANO_SOLICITACAO"] = attachedYear;
            p["NUMERO_SOLICITACAO"] = attachedNumber;
        }
        try {
            db::Query q;
            // Sample values are swapped for demo ones before the parameters are parsed, so the
            // parameter list comes from the text that actually runs.
            q.sql().setText(withDemoValues(s.text));
            for (int i = 0; i < q.paramCount(); ++i) {
                const std::string name = db::upperAscii(q.param(i).name());
                auto it = p.find(name);
                // A value as read is the value the statement writes, unless given.
                if (it == p.end() && name.rfind("OLD_", 0) == 0) it = p.find(name.substr(4));
                // Thrown inside the try, so a missing value is reported as this statement's
                // failure rather than ending the test.
                if (it == p.end()) throw std::runtime_error("no test value for :" + q.param(i).name());
                q.param(i).setValue(it->second);
            }
            // Decided on the corpus text; withDemoValues changes only values inside it, not the
            // opening keyword.
            if (returnsRows(s.text)) {
                q.open();
                // An empty result is a failure only for queries not in kMayBeEmpty; write
                // statements are checked only for not throwing.
                if (q.isEmpty() && !kMayBeEmpty.count(s.id)) failures.push_back(s.id + ": no rows");
                q.close();
            } else {
                q.execSQL();
            }
        } catch (const std::exception& e) {
            std::string what = e.what();
            // Keeps only the first line, since error texts may carry the statement after a line
            // break.
            failures.push_back(s.id + ": " + what.substr(0, what.find('\n')));
        }
    }
    std::ostringstream report;
    for (const auto& f : failures) report << "  " << f << "\n";
    // EXPECT rather than ASSERT: every failure is gathered first, then reported in one message
    // together with the count.
    EXPECT_TRUE(failures.empty()) << failures.size() << " of " << corpus.size() << " statements failed:\n"
                                  << report.str();
}

}  // namespace
}  // namespace hostdb::test
