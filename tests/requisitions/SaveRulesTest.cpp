// The rules of the requisition list that run when a requisition is started, saved and deleted,
// through the list's commands and the detail window over the demo database.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "hostdb/build/DemoFacts.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "platform/db/sqlite/Connection.h"
#include "platform/forms/HeadlessApplication.h"
#include "platform/forms/UserInput.h"
#include "requisitions/U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "requisitions/U_Solicitacao_Compra_Usuario.h"
#include "session/SessionRoutines.h"
#include "tests/requisitions/ListFixture.h"

namespace facts = hostdb::facts;
using Detail = TF_Detalhe_Solicitacao_Compra_Usuario;
using forms::ModalResult;

namespace {

// The adjacent literals join into one string, which ends in a space; the "confirmation: " prefix
// is the kind of message the fixture records.
constexpr const char* kPendencias =
    "confirmation: Já existem Solicitações de Compra/Ordens de Compra pendentes deste material. Realmente "
    "deseja "
    "continuar? ";

using Values = std::vector<std::pair<const char*, db::Variant>>;

// What a statement of the save is, by a piece of its text; statements of no step are left out.
const std::vector<std::pair<const char*, const char*>>& steps() {
    // Built once on the first call. stepsRun takes the first pair whose piece a statement
    // contains, so the order of the pairs decides which step a statement counts as. The labels "9"
    // and "11" each name two different statements.
    static const std::vector<std::pair<const char*, const char*>> s = {
        {"1 warehouse keeps the material", "SELECT /*PRG# 2076*/ DISTINCT M.codigo_familia"},
        {"2 warehouse of the company", "WHERE A.CODIGO_EMPRESA = :CODIGO_EMPRESA"},
        {"3 blocked", "FROM NORVA_MAT.HISTORICO_BLOQUEIO_MATERIAL H"},
        {"4 allowed to the user", "g.ativo grupo_ativo"},
        {"5 direct application",
         "SELECT /*PRG# 2076*/ codigo_familia, codigo_grupo, codigo_material, aplicacao_direta"},
        {"6 default unit", "unidade_medida_conversao unidade_medida"},
        {"7 released for purchase", "SYSDATE Data_Aprovacao"},
        {"8 active group", "g.nome grupo FROM"},
        {"9 stored approval", "select s.aprovado"},
        {"9 stored purchasing columns", "s.ano_processo, s.numero_processo"},
        {"11 cost centre of the account", "SELECT /*PRG# 2076*/ cc.possui_centro_custo"},
        {"11 requester's cost object", "/*PRG# 2073*/"},
        {"12 cost object of the user", "NORVA_GER.Objeto_Custo_Funcionario"},
        {"14.1 verifica_conta_contabil", "SELECT /*PRG #1598*/ Tmp.*"},
        {"14.2 cost object of the account", "FROM NORVA_GER.OBJETO_CUSTO O WHERE O.ATIVO = 1"},
        {"14.4 financial account", "SELECT /*PRG #2076*/ E.CODIGO_EMPENHO"},
        {"15.1 stock account", "g.conta_contabil codigo_conta_contabil"},
        {"15.2 warehouse cost object", "FROM norva_mat.v_almoxarifado"},
        {"16 account field's check", "SELECT /*PRG #1598*/ Codigo_Empenho, ativo FROM NORVA_GER.Empenho"},
        {"20 stock record", "SELECT 1 FROM NORVA_MAT.ESTOQUE E WHERE"},
        {"insert", "insert into /*PRG# 2076*/ NORVA_MAT.SOLICITACAO_COMPRA("},
        {"update", "update /*PRG# 2076*/ NORVA_MAT.SOLICITACAO_COMPRA"},
        {"row read back", "FROM NORVA_MAT.V_SOLICITACAO_COMPRA_USUARIO S,"},
    };
    // Returns a reference to the static, so it stays valid for the rest of the program.
    return s;
}

}  // namespace

// Builds on reqtest::ListFixture's helpers (openSession, configure, value, field, fill, valid,
// messages, inWindow, list_, app_, session_), so each test drives the list and its detail window
// as a user would.
class SaveRulesTest : public reqtest::ListFixture {
  protected:
    // Each test on a database of its own: saves and deletes change the demo's rows.
    void SetUp() override {
        keepClosingMessages_ = true;  // the cases read what saving asked
        // Made before open logs onto it; TearDown closes the list before releasing it, in the
        // reverse order.
        folder_ = std::make_unique<reqtest::DemoDatabase>(GetParam(), "norva-saverules");
        open(hostdb::kDemoUser);
    }
    void TearDown() override {
        close();
        folder_.reset();
    }

    // The trace hook records statements only while tracing_ is set. The three configuration flags
    // are set before the list is shown. The tests take last_, the highest number, as the newest
    // demo requisition, and they use last_ - 2, last_ - 1 and last_ as the awaiting, approved and
    // in-process ones.
    void open(const std::string& user) {
        openSession(*folder_, user);
        session_->host->trace = [this](std::string_view s) {
            if (tracing_) sent_.emplace_back(s);
        };
        configure("PLANO_CONTAS_UNIFICADO = 0, UTILIZA_BAIXA_SOLICIT_COMPRA = 1, UTILIZA_GRUPO_CONTAS = 0");
        last_ = static_cast<int>(
            value("SELECT MAX(NUMERO_SOLICITACAO) FROM NORVA_MAT.SOLICITACAO_COMPRA").asInteger());
        showList();
    }
    void close() { closeList(); }

    // A NULL becomes the text "<null>", so an empty column can be compared as a string; the number
    // goes into the SQL as a literal.
    std::string stored(long long numero, const std::string& column) {
        const db::Variant v =
            value("SELECT " + column +
                  " FROM NORVA_MAT.SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = " + std::to_string(numero));
        return v.isNull() ? "<null>" : v.asString();
    }
    long long count(const std::string& sql) { return value(sql).asInteger(); }

    // Sets the fields of the list's record in the order given.
    void set(const Values& values) {
        for (const auto& [name, v] : values) field(name).setValue(v);
    }
    // Clicks "Novo" inside inWindow, which hands the detail window that opens to the action.
    void novo(const std::function<void(Detail&)>& action) {
        inWindow([&] { forms::user::click(list_->B_Novo); }, action);
    }
    // An assertion inside a helper returns only from the helper, so a number that cannot be
    // located skips the window and the test goes on with the failure recorded.
    void altera(long long numero, const std::function<void(Detail&)>& action) {
        ASSERT_TRUE(list_->MainTable.locate("NUMERO_SOLICITACAO", db::Variant(numero))) << numero;
        inWindow([&] { forms::user::click(list_->B_Altera); }, action);
    }
    // Saves with "Grava", saying Yes to the pending-purchases question; true when saved.
    bool grava(Detail& d) {
        forms::user::focus(d.DBMemo1);  // no field check of its own runs first
        app_.answerMessage(ModalResult::Yes);
        forms::user::click(d.B_Grava);
        app_.clearAnswers();
        return !d.visible();
    }
    // The steps of the statements sent while `action` ran, each the first time it ran.
    std::vector<std::string> stepsRun(const std::function<void()>& action) {
        sent_.clear();
        tracing_ = true;
        action();
        tracing_ = false;
        std::vector<std::string> out;
        for (const std::string& s : sent_)
            for (const auto& [step, piece] : steps())
                if (s.find(piece) != std::string::npos) {
                    if (std::find(out.begin(), out.end(), step) == out.end()) out.push_back(step);
                    break;
                }
        return out;
    }

    // Owned through a pointer, so SetUp can make a fresh database for every test and TearDown can
    // release it after the list has closed.
    std::unique_ptr<reqtest::DemoDatabase> folder_;
    std::vector<std::string> sent_;
    bool tracing_ = false;
    int last_ = 0;
};

// Company 0 in the list's combo makes the new requisition take kCompanyHead, and 3 makes it take
// kCompanyOther.
TEST_P(SaveRulesTest, ANewRequisitionTakesItsDefaultsAndTheNextNumber) {
    const long long year = [] {
        int y = 0, m = 0, d = 0;
        db::DateTime::now().decode(y, m, d);
        return static_cast<long long>(y);
    }();
    // Holds the number given in the first round. The second round must get exactly one more,
    // though the first requisition was never saved.
    long long first = 0;
    for (const auto& testCase : {std::pair{0, facts::kCompanyHead}, std::pair{3, facts::kCompanyOther}}) {
        // Named copies: a lambda may not capture a structured binding before clang 16.
        const int company = testCase.first, expected = testCase.second;
        list_->DBComboBoxEmpresa.setKeyValue(db::Variant(company));
        // Taken just before the window opens, as the lower bound for the requisition's date.
        const double before = db::DateTime::now().days();
        novo([&](Detail&) {
            EXPECT_EQ(field("CODIGO_FUNCIONARIO").asInteger(), 1);
            EXPECT_EQ(field("CODIGO_OBJETO_CUSTO_ORCAMENTO").asInteger(), facts::kCostObjectDemoUser);
            EXPECT_EQ(field("PRIORIDADE").asInteger(), 0);
            EXPECT_EQ(field("CODIGO_EMPRESA").asInteger(), expected) << company;
            EXPECT_EQ(field("TIPO").asInteger(), 1);
            EXPECT_EQ(field("FORMA").asInteger(), 1);
            EXPECT_EQ(field("ANO_SOLICITACAO").asInteger(), year);
            const long long numero = field("NUMERO_SOLICITACAO").asInteger();
            EXPECT_GT(numero, last_);
            if (first) {
                EXPECT_EQ(numero, first + 1);  // the cancelled one keeps its number
            }
            first = numero;
            // The workstation's time to the second.
            const double data = field("DATA").asDateTime().days();
            // The date holds whole seconds: in day units, 0.5 is 43200 seconds, and the product
            // must lie within a millisecond of a whole number.
            const double seconds = data * 86400.0;
            EXPECT_NEAR(seconds, std::round(seconds), 1e-3);
            // Because the date is cut to the second, it may lie up to a second below before, so
            // the bound is before floored to the second, less a small margin.
            EXPECT_GE(data, std::floor(before * 86400.0) / 86400.0 - 1e-9);
            EXPECT_TRUE(field("APROVADO").isNull());
        });
    }
}

TEST_P(SaveRulesTest, ARequesterWithoutEmployeeRowLeavesRequesterAndCostObjectEmpty) {
    // With no employee row whose user name matches, the defaults have no requester to take; the
    // name is put back at the end.
    exec("UPDATE NORVA_RH.FUNCIONARIO SET USERNAME = 'OUTRO' WHERE CODIGO_FUNCIONARIO = 1");
    novo([&](Detail&) {
        EXPECT_TRUE(field("CODIGO_FUNCIONARIO").isNull());
        EXPECT_TRUE(field("CODIGO_OBJETO_CUSTO_ORCAMENTO").isNull());
    });
    exec("UPDATE NORVA_RH.FUNCIONARIO SET USERNAME = 'NORVA_DEMO' WHERE CODIGO_FUNCIONARIO = 1");
}

// The two runs between them pass every step: a new stock requisition on the account of the
// group, and a change of a direct-application one with the unified chart of accounts.
TEST_P(SaveRulesTest, ASaveThatPassesRunsTheStepsInTheirOrder) {
    std::vector<std::string> run;
    novo([&](Detail& d) {
        set(valid());
        d.AtualizaPainelMaterial(facts::kMaterialPlain);  // as leaving the material field does
        // Tracing wraps only the save, so statements run while the window opened and was filled
        // are not counted.
        run = stepsRun([&] { EXPECT_TRUE(grava(d)); });
    });
    // A new stock requisition on the group's account runs none of steps 9, 11, 14 and 16, and it
    // ends with an insert and the row read back.
    EXPECT_EQ(
        run, (std::vector<std::string>{
                 "1 warehouse keeps the material", "2 warehouse of the company", "3 blocked",
                 "4 allowed to the user", "5 direct application", "6 default unit", "7 released for purchase",
                 "8 active group", "12 cost object of the user", "15.1 stock account",
                 "15.2 warehouse cost object", "20 stock record", "insert", "row read back"}));
    // The new save asked the pending-purchases question exactly once.
    EXPECT_EQ(messages(), std::vector<std::string>{kPendencias});

    configure("PLANO_CONTAS_UNIFICADO = 1");
    const long long awaiting = last_ - 2;
    // Changes the stored row directly, so the change through the list runs with a
    // direct-application material, an account with two cost objects and cost object 120.
    exec("UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET CODIGO_MATERIAL = " +
         std::to_string(facts::kMaterialGroupWithoutAccounts) +
         ", CODIGO_EMPENHO = " + std::to_string(facts::kAccountTwoCostObjects) +
         ", CODIGO_OBJETO_CUSTO_ORCAMENTO = 120 WHERE NUMERO_SOLICITACAO = " + std::to_string(awaiting));
    // Reloads the list so it holds the row as changed before altera locates it.
    list_->B_Localiza.click();
    altera(awaiting, [&](Detail& d) { run = stepsRun([&] { EXPECT_TRUE(grava(d)); }); });
    EXPECT_EQ(
        run, (std::vector<std::string>{
                 "1 warehouse keeps the material", "2 warehouse of the company", "3 blocked",
                 "4 allowed to the user", "5 direct application", "6 default unit", "7 released for purchase",
                 "8 active group", "9 stored approval", "9 stored purchasing columns",
                 "11 cost centre of the account", "12 cost object of the user",
                 "14.1 verifica_conta_contabil", "14.2 cost object of the account", "14.4 financial account",
                 "16 account field's check", "20 stock record", "update", "row read back"}));
    EXPECT_TRUE(messages().empty());  // a change asks nothing about pending purchases
    // Cost object 120, written directly, is kept by the change.
    EXPECT_EQ(stored(awaiting, "CODIGO_OBJETO_CUSTO_ORCAMENTO"), "120");
}

// One refused save. setup goes to configure when it is not empty, and values are filled over
// valid(). message is the one message expected, and focus is compared with the active control's
// name.
struct Refusal {
    const char* name;
    std::string setup;  // configuration, or a statement run first
    Values values;      // over the valid requisition
    std::string message;
    const char* focus;  // the field that takes the focus; null: it stays
};

TEST_P(SaveRulesTest, EachRefusalShowsItsMessageMovesTheFocusAndWritesNothing) {
    // The \r marks separate the lines of the message as it is shown.
    const std::string direta =
        "Material imcompatível com o tipo de solicitação\rPara o tipo de soliticação:\r1) ESTOQUE: somente "
        "serão "
        "aceitos materiais de estoque\r2) APLICAÇÃO DIRETA: Aceita materiais de estoque e materiais de "
        "aplicação "
        "direta";
    const std::vector<Refusal> cases = {
        {"direct application, stock type",
         "UTILIZA_BAIXA_SOLICIT_COMPRA = 0",
         {{"CODIGO_MATERIAL", facts::kMaterialDirectApplication}},
         "error: " + direta,
         "DBEdit2"},
        {"direct application with write-offs",
         "",
         {{"CODIGO_MATERIAL", facts::kMaterialDirectApplication}},
         "information: Material não pertence ao almoxarifado informado, verifique!",
         "DBEdit2"},
        {"warehouse of another company",
         "",
         {{"CODIGO_ALMOXARIFADO", facts::kWarehouseBranch}},
         "error: O Almoxarifado deve pertencer a Empresa selecionada !",
         nullptr},
        {"blocked",
         "",
         {{"CODIGO_MATERIAL", facts::kMaterialBlockedByHistory}},
         "error: Não é possível realizar esta operação com um material bloqueado !",
         "DBEdit2"},
        {"not allowed",
         "UTILIZA_BAIXA_SOLICIT_COMPRA = 0",
         {{"CODIGO_MATERIAL", facts::kMaterialNoPermission}},
         "error: Material inexistente ou não permitido!",
         "DBEdit2"},
        {"inactive group",
         "UTILIZA_BAIXA_SOLICIT_COMPRA = 0",
         {{"CODIGO_MATERIAL", facts::kMaterialInactiveGroup}},
         "error: Não será possível comprar este material, pois o grupo do mesmo está desativado! \r(FAMILIA "
         "= 9 - "
         "LUBRIFICANTES E QUÍMICOS; GRUPO = 3 - PRODUTOS DESCONTINUADOS)",
         "DBEdit2"},
        {"no default unit",
         "",
         {{"CODIGO_MATERIAL", facts::kMaterialNoDefaultUnit}},
         "error: ATENÇÃO: Este material não possui uma unidade conversão default !",
         "DBEdit2"},
        {"not released",
         "",
         {{"CODIGO_MATERIAL", facts::kMaterialNotReleased}},
         "error: ATENÇÃO: Este material não está liberado para compra.\rPor favor entre em contato com o "
         "Departamento de Compras.",
         "DBEdit2"},
        {"purchase forbidden",
         "",
         {{"CODIGO_MATERIAL", facts::kMaterialPurchaseForbidden}},
         "error: ATENÇÃO: De acordo com a identificação deste material, ele não está liberado para compra ! ",
         "DBEdit2"},
        {"requester without cost object",
         "PLANO_CONTAS_UNIFICADO = 1",
         {{"TIPO", 2},
          {"CODIGO_EMPENHO", facts::kAccountTwoCostObjects},
          {"CODIGO_OBJETO_CUSTO_ORCAMENTO", db::Variant()}},
         "error: ATENÇÃO: Objeto de custo não informado para o usuário corrente. Verifique!",
         "DBEdit12"},
        {"cost object of another user",
         "",
         {{"CODIGO_OBJETO_CUSTO_ORCAMENTO", 140}},
         "error: ATENÇÃO: O usuário corrente não tem permissão para utilizar o objeto custo informado !",
         "DBEdit12"},
        {"quantity 0", "", {{"QUANTIDADE", 0.0}}, "error: A quantidade deve ser maior ZERO !", "DBEdit3"},
        {"negative quantity",
         "",
         {{"QUANTIDADE", -1.0}},
         "error: A quantidade deve ser maior ZERO !",
         "DBEdit3"},
        {"empty quantity",
         "",
         {{"QUANTIDADE", db::Variant()}},
         "error: A quantidade deve ser maior ZERO !",
         "DBEdit3"},
        {"cost object outside the account",
         "PLANO_CONTAS_UNIFICADO = 1",
         {{"TIPO", 2}, {"CODIGO_EMPENHO", facts::kAccountSeveralCostObjects}},
         "error: Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! ",
         "DBEdit12"},
        {"account outside finance",
         "PLANO_CONTAS_UNIFICADO = 1",
         {{"TIPO", 2}, {"CODIGO_EMPENHO", 3900}},
         "error: Conta Contábil inválida ou não visível no Módulo Financeiro! É necessário configurá-la no "
         "cadastro "
         "de Plano de Contas! ",
         "DBEdit14"},
        {"no commitment",
         "",
         {{"TIPO", 2}, {"CODIGO_EMPENHO", db::Variant()}},
         "error: É necessário informar o Empenho !",
         "DBEdit14"},
        {"no account",
         "PLANO_CONTAS_UNIFICADO = 1",
         {{"TIPO", 2}, {"CODIGO_EMPENHO", db::Variant()}},
         "error: É necessário informar a Conta contábil!",
         "DBEdit14"},
        {"stock group without commitment",
         "",
         {{"CODIGO_MATERIAL", facts::kMaterialWithoutCommitment}},
         "error: É necessário informar o Empenho !",
         "DBEdit14"},
        {"no requester",
         "",
         {{"CODIGO_FUNCIONARIO", db::Variant()}},
         "error: Precisa digitar Solicitante !",
         "DBEdit11"},
        {"kept in no warehouse",
         "UTILIZA_BAIXA_SOLICIT_COMPRA = 0",
         {{"CODIGO_MATERIAL", facts::kMaterialWithoutStock}},
         "error: ATENÇÃO: Almoxarifado não Cadastrado para este Material, Verifique o cadastro de Materiais!",
         "DBEdit13"},
    };
    // Every case starts from the same two flags; the case's own setup is then applied over them.
    for (const Refusal& c : cases) {
        configure("PLANO_CONTAS_UNIFICADO = 0, UTILIZA_BAIXA_SOLICIT_COMPRA = 1");
        // The only case that needs employee 1 without a cost object; the update after each case
        // sets it back to 110.
        if (c.name == std::string("requester without cost object"))
            exec("UPDATE NORVA_RH.FUNCIONARIO SET CODIGO_OBJETO_CUSTO = NULL WHERE CODIGO_FUNCIONARIO = 1");
        if (!c.setup.empty()) configure(c.setup);
        // Counted before the window opens, to show afterwards that the refusal wrote no row.
        const long long rows = count("SELECT COUNT(*) FROM NORVA_MAT.SOLICITACAO_COMPRA");
        novo([&](Detail& d) {
            fill(d, c.values);
            // Focus is put on the memo before the click, and no answer is queued, so any question
            // would go unanswered.
            forms::user::focus(d.DBMemo1);
            forms::user::click(d.B_Grava);
            EXPECT_EQ(messages(), std::vector<std::string>{c.message}) << c.name;
            EXPECT_TRUE(d.visible()) << c.name;
            EXPECT_EQ(list_->MainTable.state(), db::DatasetState::Insert) << c.name;
            const forms::Control* focused = d.activeControl();
            // A null focus in a case means the focus stays on DBMemo1, where it was put before the
            // click.
            EXPECT_EQ(focused ? focused->name() : "", c.focus ? c.focus : "DBMemo1") << c.name;
            // A refused save must leave no transaction open on the session's database.
            EXPECT_FALSE(session_->database->inTransaction()) << c.name;
        });
        EXPECT_EQ(count("SELECT COUNT(*) FROM NORVA_MAT.SOLICITACAO_COMPRA"), rows) << c.name;
        exec("UPDATE NORVA_RH.FUNCIONARIO SET CODIGO_OBJETO_CUSTO = 110 WHERE CODIGO_FUNCIONARIO = 1");
    }
}

// Type 2 with account 3301 and cost object 120 accepts the material that the stock type refuses in
// the case "direct application, stock type".
TEST_P(SaveRulesTest, ADirectApplicationMaterialIsAcceptedWithTheDirectType) {
    novo([&](Detail& d) {
        fill(d, {{"TIPO", 2},
                 {"CODIGO_MATERIAL", facts::kMaterialDirectApplication},
                 {"CODIGO_EMPENHO", 3301},
                 {"CODIGO_OBJETO_CUSTO_ORCAMENTO", 120}});
        EXPECT_TRUE(grava(d)) << ::testing::PrintToString(messages());
    });
    // Read from the list's record, which the save leaves on the new requisition.
    EXPECT_EQ(field("TIPO").asInteger(), 2);
    EXPECT_EQ(stored(field("NUMERO_SOLICITACAO").asInteger(), "CODIGO_MATERIAL"),
              std::to_string(facts::kMaterialDirectApplication));
}

// The save is refused by the quantity of 0 only after earlier steps ran. Step 6 has already
// replaced the typed unit "XX", and step 10 has set the approval, and both stay in the record.
// After the quantity becomes 4, the same record saves.
TEST_P(SaveRulesTest, ARefusedSaveKeepsWhatWasTypedAndWhatEarlierStepsSet) {
    novo([&](Detail& d) {
        set(valid());
        set({{"QUANTIDADE", 0.0}, {"CODIGO_UNIDADE_MEDIDA", "XX"}, {"MARCA", "ACME"}});
        forms::user::click(d.B_Grava);
        EXPECT_EQ(messages(), std::vector<std::string>{"error: A quantidade deve ser maior ZERO !"});
        EXPECT_EQ(field("CODIGO_UNIDADE_MEDIDA").asString(), "RESMA");  // step 6
        EXPECT_EQ(field("APROVADO").asString(), "S");                   // step 10
        EXPECT_EQ(field("MARCA").asString(), "ACME");
        EXPECT_EQ(field("CODIGO_MATERIAL").asInteger(), facts::kMaterialPlain);
        // Put right, the same record is saved.
        field("QUANTIDADE").setValue(4.0);
        EXPECT_TRUE(grava(d));
    });
    EXPECT_EQ(stored(field("NUMERO_SOLICITACAO").asInteger(), "QUANTIDADE"), "4");
}

TEST_P(SaveRulesTest, TheIdentificationDecidesTheApprovalCodeOfANewRequisition) {
    // The server's current date, cut to the day, since the approval date is stored without a time.
    const double today = std::floor(DataHoraServidor().days());
    struct Case {
        int material;
        const char* aprovado;
        bool dated;
    };
    // CONFIRMA 0, 1; identification 5 has CONFIRMA 2: no code at all.
    for (const Case& c :
         {Case{facts::kMaterialPlain, "S", true}, Case{facts::kMaterialNeedsApproval, "P", false}}) {
        novo([&](Detail& d) {
            set(valid());
            set({{"CODIGO_MATERIAL", c.material}});
            EXPECT_TRUE(grava(d)) << c.material;
        });
        const long long numero = field("NUMERO_SOLICITACAO").asInteger();
        EXPECT_EQ(stored(numero, "APROVADO"), c.aprovado);
        if (c.dated) {
            // Compares the raw day number, so the stored approval date must equal today with no
            // time part.
            EXPECT_EQ(
                value("SELECT DATA_APROVACAO FROM NORVA_MAT.SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = " +
                      std::to_string(numero))
                    .asFloat(),
                today);
        } else {
            EXPECT_EQ(stored(numero, "DATA_APROVACAO"), "<null>");
        }
    }
    // Identification 5 leaves the new requisition with no approval code; the material is set back
    // to identification 1 afterwards.
    exec("UPDATE NORVA_MAT.MATERIAL SET CODIGO_IDENTIFICACAO = 5 WHERE CODIGO_MATERIAL = " +
         std::to_string(facts::kMaterialPlain));
    novo([&](Detail& d) {
        set(valid());
        EXPECT_TRUE(grava(d));
    });
    EXPECT_EQ(stored(field("NUMERO_SOLICITACAO").asInteger(), "APROVADO"), "<null>");
    exec("UPDATE NORVA_MAT.MATERIAL SET CODIGO_IDENTIFICACAO = 1 WHERE CODIGO_MATERIAL = " +
         std::to_string(facts::kMaterialPlain));
}

// What the approver and purchasing store after the list was loaded survives a change saved
// from the list; the list then shows the row as stored, on the same row.
TEST_P(SaveRulesTest, AChangeKeepsWhatApproverAndPurchasingStoredMeanwhile) {
    // The awaiting requisition, given cost object 120 so that the change can save under this user.
    const long long awaiting = last_ - 2;
    exec(
        "UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET CODIGO_OBJETO_CUSTO_ORCAMENTO = 120 WHERE "
        "NUMERO_SOLICITACAO = " +
        std::to_string(awaiting));
    list_->B_Localiza.click();
    ASSERT_TRUE(list_->MainTable.locate("NUMERO_SOLICITACAO", db::Variant(awaiting)));
    EXPECT_EQ(field("APROVADO").asString(), "P");
    // The position is remembered to show that the list stays on the same row after saving.
    const int row = list_->MainTable.recNo();
    {
        // The approver and purchasing, on a connection of their own.
        reqtest::DemoSession other(*folder_, "CARLOS.SOUZA", reqtest::DemoSession::Attach::None);
        // The second session writes while the list still holds the old values, and its scope ends
        // before the change is saved.
        other.exec(
            "UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET APROVADO = 'N', AUTORIZANTE = 'CARLOS.SOUZA', "
            "ANO_PROCESSO = "
            "2025, NUMERO_PROCESSO = 77, CODIGO_USUARIO = 'COMPRAS' WHERE NUMERO_SOLICITACAO = " +
            std::to_string(awaiting));
    }
    // Only the brand is changed; every other column must come out as the other session stored it.
    altera(awaiting, [&](Detail& d) {
        field("MARCA").setValue(std::string("SIEMENS"));
        EXPECT_TRUE(grava(d)) << ::testing::PrintToString(messages());
    });
    for (auto [column, expected] :
         std::vector<std::pair<std::string, std::string>>{{"APROVADO", "N"},
                                                          {"AUTORIZANTE", "CARLOS.SOUZA"},
                                                          {"ANO_PROCESSO", "2025"},
                                                          {"NUMERO_PROCESSO", "77"},
                                                          {"CODIGO_USUARIO", "COMPRAS"},
                                                          {"MARCA", "SIEMENS"}}) {
        EXPECT_EQ(stored(awaiting, column), expected) << column;
        EXPECT_EQ(field(column.c_str()).asString(), expected) << column;  // the list shows it too
    }
    EXPECT_EQ(list_->MainTable.recNo(), row);
    EXPECT_EQ(field("NUMERO_SOLICITACAO").asInteger(), awaiting);
    // Nothing remains cached after the save.
    EXPECT_FALSE(list_->MainTable.updatesPending());
}

TEST_P(SaveRulesTest, TheListShowsANewRequisitionAsStoredAndStaysOnIt) {
    novo([&](Detail& d) {
        set(valid());
        EXPECT_TRUE(grava(d));
    });
    // After the save the list is browsing, with nothing pending, and the columns that only the
    // view gives have been read back.
    EXPECT_EQ(list_->MainTable.state(), db::DatasetState::Browse);
    EXPECT_FALSE(list_->MainTable.updatesPending());
    const long long numero = field("NUMERO_SOLICITACAO").asInteger();
    EXPECT_GT(numero, last_);
    // Columns only the view and the joins give.
    EXPECT_EQ(field("MATERIAL").asString(), "PAPEL SULFITE A4 75G - CAIXA COM 10 RESMAS");
    EXPECT_EQ(field("UNIDADE_MEDIDA").asString(), "RESMA");
    EXPECT_EQ(field("ORDEM_COMPRA").asInteger(), 0);
    EXPECT_FALSE(field("ID_SOLICITACAO_COMPRA").isNull());
    EXPECT_EQ(field("NOME_ALMOXARIFADO").asString(), "ALMOXARIFADO CENTRAL");
    EXPECT_EQ(field("APROVADO").asString(), "S");
    // The warehouse's cost object, not the user's, ends up on the saved stock requisition.
    EXPECT_EQ(field("CODIGO_OBJETO_CUSTO_ORCAMENTO").asInteger(), 160);  // the warehouse's
    EXPECT_EQ(field("DESC_OBJETO_CUSTO_ORCAMENTO").asString(), "ALMOXARIFADO");
}

TEST_P(SaveRulesTest, DeliveryDatesAreComparedByCalendarDay) {
    const db::DateTime day = db::DateTime::fromDate(2026, 3, 10);
    struct Case {
        db::Variant previsao;
        bool saved;
        std::string shown;  // the second date of the message
    };
    // The requisition is dated at 0.99 of the day. A delivery on the previous day is refused and
    // shown as 09/03/2026. A delivery at 0.01 of the same day, earlier in the day, is saved. An
    // empty delivery date is refused with an empty date in the message.
    const std::vector<Case> cases = {
        {db::DateTime(day.days() - 1), false, "09/03/2026"},
        {db::DateTime(day.days() + 0.01), true, ""},  // earlier in the day than the requisition
        {db::Variant(), false, ""},
    };
    for (const Case& c : cases) {
        novo([&](Detail& d) {
            set(valid());
            set({{"DATA", db::DateTime(day.days() + 0.99)}, {"PREVISAO_ENTREGA", c.previsao}});
            if (c.saved) {
                EXPECT_TRUE(grava(d));
                return;
            }
            // Clicked without a queued answer; the warning moves the focus to the delivery date
            // and keeps the window open.
            forms::user::click(d.B_Grava);
            EXPECT_EQ(messages(),
                      std::vector<std::string>{"warning: A data de solicitação (10/03/2026)\rnão pode ser "
                                               "maior do que a\rdata prevista para entrega (" +
                                               c.shown + ")."});
            EXPECT_EQ(d.activeControl(), &d.DBDateEditPrevisao);
            EXPECT_TRUE(d.visible());
        });
    }
}

TEST_P(SaveRulesTest, TheMaterialWithoutLeadTimeIsExpectedTheDayItIsAskedFor) {
    novo([&](Detail& d) {
        set(valid());
        // With the delivery date cleared, typing the material and then leaving its field fills the
        // date from the material's lead time, here on the requisition's own day.
        field("PREVISAO_ENTREGA").clear();
        forms::user::type(d.DBEdit2, std::to_string(facts::kMaterialWithoutLeadTime));
        forms::user::focus(d.DBEdit3);
        EXPECT_EQ(std::floor(field("PREVISAO_ENTREGA").asDateTime().days()),
                  std::floor(field("DATA").asDateTime().days()));
        EXPECT_TRUE(grava(d)) << ::testing::PrintToString(messages());
    });
}

TEST_P(SaveRulesTest, PendingPurchasesAreAskedAboutOnlyForANewRequisition) {
    // No abandons the save silently.
    novo([&](Detail& d) {
        set(valid());
        // Fills the material panel so the pending count is not zero and the question is asked.
        d.AtualizaPainelMaterial(facts::kMaterialPlain);
        ASSERT_NE(d.stSolicitacoesPendentes.caption(), "0.00");
        forms::user::focus(d.DBMemo1);
        app_.answerMessage(ModalResult::No);
        forms::user::click(d.B_Grava);
        EXPECT_EQ(messages(), std::vector<std::string>{kPendencias});
        EXPECT_TRUE(d.visible());
        EXPECT_EQ(list_->MainTable.state(), db::DatasetState::Insert);
        // The refused save left the warehouse's cost object in the record, which the user may
        // not use: the user's own goes back in.
        EXPECT_EQ(field("CODIGO_OBJETO_CUSTO_ORCAMENTO").asInteger(), 160);
        field("CODIGO_OBJETO_CUSTO_ORCAMENTO").setValue(facts::kCostObjectDemoUser);
        // Figures never filled are not zero either.
        d.stSolicitacoesPendentes.setCaption("");
        // An empty caption and "0.00" still count as pending, so the question comes again; "0,00"
        // with "0.00" counts as none.
        d.stOrdensPendentes.setCaption("0.00");
        EXPECT_TRUE(grava(d));
        EXPECT_EQ(messages(), std::vector<std::string>{kPendencias});
    });
    novo([&](Detail& d) {
        set(valid());
        field("CODIGO_MATERIAL").setValue(facts::kMaterialNeedsApproval);  // awaiting approval: changeable
        d.stSolicitacoesPendentes.setCaption("0,00");
        d.stOrdensPendentes.setCaption("0.00");
        EXPECT_TRUE(grava(d));
        EXPECT_TRUE(messages().empty());
    });
    const long long numero = field("NUMERO_SOLICITACAO").asInteger();
    altera(numero, [&](Detail& d) {
        field("CODIGO_OBJETO_CUSTO_ORCAMENTO").setValue(facts::kCostObjectDemoUser);
        // A change asks nothing, even with a pending figure of 12,00 shown.
        d.stSolicitacoesPendentes.setCaption("12,00");
        EXPECT_TRUE(grava(d));
        EXPECT_TRUE(messages().empty());
    });
}

TEST_P(SaveRulesTest, DeletingRemovesTheAttachmentsInTheSameTransactionWhateverTheSituation) {
    // Two attachments per requisition, with ids 990000 + 2n + i; for number 5 that gives 990010
    // and 990011. Both are copied from the requisition row, so no attachment is added if the row
    // is not there.
    auto attach = [&](long long numero) {
        for (int i = 0; i < 2; ++i)
            exec(
                "INSERT INTO NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS (ID_SOLICITACAO_COMPRA_ANEXOS, "
                "ANO_SOLICITACAO, "
                "NUMERO_SOLICITACAO, NOME_ARQUIVO, ENVIAR_FORNECEDOR) SELECT " +
                std::to_string(990000 + numero * 2 + i) +
                ", ANO_SOLICITACAO, NUMERO_SOLICITACAO, 'a.pdf', 0 FROM NORVA_MAT.SOLICITACAO_COMPRA WHERE "
                "NUMERO_SOLICITACAO = " +
                std::to_string(numero));
    };
    auto attachments = [&](long long numero) {
        return count("SELECT COUNT(*) FROM NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS WHERE NUMERO_SOLICITACAO = " +
                     std::to_string(numero));
    };
    // Queues Yes for the delete confirmation before the click and clears it afterwards.
    auto remove = [&](long long numero) {
        EXPECT_TRUE(list_->MainTable.locate("NUMERO_SOLICITACAO", db::Variant(numero))) << numero;
        app_.answerMessage(ModalResult::Yes);
        forms::user::click(list_->B_Exclui);
        app_.clearAnswers();
    };
    const long long awaiting = last_ - 2, approved = last_ - 1, inProcess = last_;
    for (long long n : {awaiting, approved, inProcess}) attach(n);

    // A failing delete of the requisition brings its attachments back.
    session_->failOn("TESTE_RECUSA_EXCLUSAO", "DELETE", "SOLICITACAO_COMPRA", "exclusão recusada");
    list_->B_Localiza.click();
    remove(awaiting);
    EXPECT_EQ(attachments(awaiting), 2);
    EXPECT_EQ(stored(awaiting, "APROVADO"), "P");
    EXPECT_FALSE(session_->database->inTransaction());
    EXPECT_FALSE(list_->MainTable.updatesPending());
    session_->dropFailure("TESTE_RECUSA_EXCLUSAO");
    // The confirmation comes first, then the error with the statement's text and its \r\n line
    // breaks.
    EXPECT_EQ(messages(),
              (std::vector<std::string>{"confirmation: Deseja excluir registro?",
                                        "error: exclusão recusada\nStatement:\ndelete from /*PRG# 2076*/ "
                                        "NORVA_MAT.SOLICITACAO_COMPRA\r\nwhere\r\n  ANO_SOLICITACAO = "
                                        ":OLD_ANO_SOLICITACAO and\r\n  NUMERO_SOLICITACAO = "
                                        ":OLD_NUMERO_SOLICITACAO\r\n"}));
    // Refused, approved and in a purchase process alike.
    exec("UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET APROVADO = 'N' WHERE NUMERO_SOLICITACAO = " +
         std::to_string(awaiting));

    // The refused requisition must stay reachable by locate after the reload, so the checkbox is
    // set first.
    list_->ckbNaoAprovado.setChecked(true);
    list_->B_Localiza.click();
    // Refused, approved and in-process requisitions alike lose their row, their attachments and
    // their place in the list.
    for (long long n : {awaiting, approved, inProcess}) {
        remove(n);
        EXPECT_EQ(attachments(n), 0) << n;
        EXPECT_EQ(count("SELECT COUNT(*) FROM NORVA_MAT.SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = " +
                        std::to_string(n)),
                  0)
            << n;
        EXPECT_FALSE(list_->MainTable.locate("NUMERO_SOLICITACAO", db::Variant(n))) << n;
    }
}

// The demo's user without the account right and without a cost object of her own: her new
// requisition names her, the account is hers to leave as the group gives it, and with a cost
// centre on the account the save asks for her cost object.
TEST_P(SaveRulesTest, TheDemoUserWithoutCostObjectIsToldSo) {
    // The list is closed and reopened, so the session belongs to the user without a cost object.
    close();
    open(facts::kUserWithoutCostObject);
    configure("PLANO_CONTAS_UNIFICADO = 1");
    novo([&](Detail& d) {
        EXPECT_EQ(field("CODIGO_FUNCIONARIO").asInteger(), facts::kEmployeeWithoutCostObject);
        EXPECT_TRUE(field("CODIGO_OBJETO_CUSTO_ORCAMENTO").isNull());
        // For this user the account field is disabled, so the account stays as the group gives it.
        EXPECT_FALSE(d.DBEdit14.enabled());
        fill(d, {{"TIPO", 2}, {"CODIGO_EMPENHO", facts::kAccountSeveralCostObjects}});
        forms::user::click(d.B_Grava);
        EXPECT_EQ(messages(),
                  std::vector<std::string>{
                      "error: ATENÇÃO: Objeto de custo não informado para o usuário corrente. Verifique!"});
    });
}

// One instance per backend, named by backendTestName.
INSTANTIATE_TEST_SUITE_P(Backends, SaveRulesTest, reqtest::bothBackends(), reqtest::backendTestName);
