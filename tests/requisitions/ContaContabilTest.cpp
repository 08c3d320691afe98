/*
 * Tests, run once per backend, the account rules of the purchase requisition detail window: the
 * statement PreparaVerificaContaContabil builds in its check and list forms, the cost-centre facts
 * query, and the field handlers, searches and permissions behind them. ContaFixture opens a
 * session on a demo database shared by the suite, records every statement the host sends, resets
 * the configuration and shows the list. Each test then creates or changes a requisition and drives
 * the detail window by typing, clicking and pressing keys. A search is modal, so its answer is
 * registered before the click or key that opens it. configure must run before create, because
 * PLANO_CONTAS_UNIFICADO (1 or 0) decides whether the account is checked as a unified-chart
 * account or as a commitment, as the differing messages show.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "hostdb/HostDb.h"
#include "hostdb/build/DemoFacts.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "platform/forms/HeadlessApplication.h"
#include "platform/forms/UserInput.h"
#include "requisitions/U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "requisitions/U_Solicitacao_Compra_Usuario.h"
#include "requisitions/VerificaContaContabil.h"
#include "tests/requisitions/ListFixture.h"

namespace facts = hostdb::facts;
using Detail = TF_Detalhe_Solicitacao_Compra_Usuario;
using Forma = FormaVerificaConta;
using forms::ModalResult;

namespace {

// Form name of the search window: answerModal is keyed on it, and transcript lines are compared
// with "modal " followed by it to prove the search never opened.
constexpr const char* kSearch = "F_PesquisaGlobal5";
// A fragment of the commitment lookup; sentWith counts traced statements containing it, to tell
// whether the account check reached the database.
constexpr const char* kConsultaEmpenho = "Codigo_Empenho, ativo FROM NORVA_GER.Empenho";
// The direct-application material's description as the demo stores it, used both in the case
// defaults and inside the composed refusal message.
constexpr const char* kMotor = "MOTOR ELÉTRICO TRIFÁSICO 5 CV 4 POLOS";

// Messages are compared in the form "warning: text" or "error: text"; these two build that form so
// the cases can state only the text.
std::string warning(const std::string& text) { return "warning: " + text; }
std::string error(const std::string& text) { return "error: " + text; }

}  // namespace

// The list screen over the demo database, as `user`; the detail window is opened on a new
// requisition with the defaults a case gives, or on one of the demo's requisitions of today.
class ContaFixture : public reqtest::ListFixture {
  protected:
    // demos_ is static and shared by every test of the suite, so it is released once, after the
    // last test, and not per test.
    static void TearDownTestSuite() { demos_.reset(); }

    // Every test starts as the demo user; a test that needs another user calls connect again
    // itself.
    void SetUp() override { connect(hostdb::kDemoUser); }
    void TearDown() override { disconnect(); }

    // Order matters: the trace is hooked before configure, so the configuration UPDATE and
    // everything after it lands in sent_, and the list is shown only once the configuration is in
    // place.
    void connect(const std::string& user) {
        openSession(demo(), user);
        // sent_ is never cleared, so sentWith is used by comparing counts taken before and after
        // an action, not as an absolute number.
        session_->host->trace = [this](std::string_view s) { sent_.emplace_back(s); };
        // The database is shared by the whole suite and a test may leave the flag at 1; every
        // connect puts it back to 0.
        configure(0);
        showList();
    }
    void disconnect() { closeList(); }

    // Besides the chart flag, this keeps the requisition date setting on and data replication off
    // for every test.
    void configure(int unificado) {
        exec(
            "UPDATE NORVA.CONFIG_NORVA SET DATA_SOLICITACAO_COMPRA = 1, UTILIZA_REPLICACAO_DADOS = 0, "
            "PLANO_CONTAS_UNIFICADO = " +
            std::to_string(unificado));
    }
    // A material of the group that names no account.
    static int materialWithoutAccounts() { return facts::kMaterialGroupWithoutAccounts; }
    // Counts traced statements whose text contains `part` anywhere; a statement sent twice counts
    // twice.
    int sentWith(const std::string& part) const {
        return static_cast<int>(std::count_if(sent_.begin(), sent_.end(),
                                              [&](const std::string& s) { return s.find(part) != s.npos; }));
    }
    // A new direct-application requisition of company 1 unless the defaults say otherwise.
    void create(const Defaults& defaults, const std::function<void(Detail&)>& action) {
        // A case's own TIPO or CODIGO_EMPRESA is appended after these base pairs, so it comes
        // later in the list than the default it overrides.
        Defaults all = {{"CODIGO_EMPRESA", facts::kCompanyHead}, {"TIPO", 2}};
        all.insert(all.end(), defaults.begin(), defaults.end());
        ListScreen::create(all, action);
    }
    // Types into the account field and leaves it.
    void typeAccount(Detail& d, const std::string& code) {
        // ASSERT_TRUE in a void helper returns from the helper only: the Tab is then not pressed,
        // but the calling lambda goes on running.
        ASSERT_TRUE(forms::user::type(d.DBEdit14, code));
        // Tab moves the focus out of the account field, which fires its exit handler, the one that
        // checks the account.
        forms::user::press(d, {forms::vk::Tab});
    }
    // Opens the search of `button` and returns the codes it offers, cancelling it.
    std::set<long long> offered(forms::Control& button) {
        // Collects field 0 of every row the search holds when it opens; the set drops duplicates
        // and orders the codes.
        std::set<long long> codes;
        bool opened = false;
        // Registered before the click because the search runs modally inside it; the answer
        // cancels, so no choice is written back into the requisition.
        app_.answerModal(kSearch, [&](forms::Form& f) {
            opened = true;
            auto& s = static_cast<TF_PesquisaGlobal5&>(f);
            for (s.Query.first(); !s.Query.eof(); s.Query.next()) codes.insert(s.Query.field(0).asInteger());
            s.setModalResult(ModalResult::Cancel);
        });
        forms::user::click(button);
        // opened stays false when the button shows a message instead of the search, for example
        // with no material chosen.
        EXPECT_TRUE(opened) << button.name();
        return codes;
    }
    // Reads the expected codes straight from the database by the "Data_Base" name, independent of
    // the window under test.
    std::set<long long> codes(const std::string& sql) {
        std::set<long long> out;
        db::Query q("Data_Base");
        q.sql().add(sql);
        for (q.open(); !q.eof(); q.next()) out.insert(q.field(0).asInteger());
        return out;
    }

    // One demo database per backend parameter, kept for the whole suite; GetParam picks the one of
    // the running backend.
    static inline reqtest::SharedDemos demos_{"norva-conta"};
    reqtest::DemoDatabase& demo() { return demos_.of(GetParam()); }
    std::vector<std::string> sent_;
};

// ---- the statement ----

using VerificaContaTest = ContaFixture;

// Exercises the statement directly on the detail window's query, without typing, for every
// combination of company, group and account below.
TEST_P(VerificaContaTest, CheckAndListFormsOverHeadBranchAndUnrelatedCompany) {
    Detail& d = list_->Detalhe();
    db::Query& q = d.Q_Verifica_conta_contabil;
    PreparaVerificaContaContabil(q, Forma::Checagem);
    // The check form is exactly 92 lines, and its last line restricts the outer select to the one
    // code being checked.
    ASSERT_EQ(q.sql().count(), 92);
    EXPECT_EQ(q.sql()[91], "WHERE CÓDIGO = :CODIGO_EMPENHO");
    EXPECT_EQ(q.sql()[0], "SELECT * FROM (");
    // The company number is written into the statement text itself, not passed as a parameter.
    EXPECT_NE(q.sql().find("AND  ((CC.CODIGO_EMPRESA = 1) OR"), -1);

    // Active financial leaf accounts of the head company; the branch sees these plus its own, the
    // unrelated company only four of them.
    const std::set<long long> leavesOfHead = {300,  1141, 1142, 3101, 3102, 3103,
                                              3201, 3202, 3203, 3301, 3302, 3303};
    std::set<long long> leavesOfBranch = leavesOfHead;
    leavesOfBranch.insert(facts::kAccountBranchOnly);
    const std::set<long long> leavesOfOther = {1141, 3101, 3201, 3202};
    // Family and group whose group names no account, so the whole leaf list of the company
    // applies.
    const struct { int family, group; } none{facts::kFamilyWithoutAccounts, facts::kGroupWithoutAccounts};
    struct Case {
        int company, family, group;
        long long code;
        bool valid;                  // the check form finds the code
        std::set<long long> listed;  // the list form
        const char* mensagem;        // of the listed rows
    };
    const Case cases[] = {
        // A group that names no account: every active financial leaf account of the company.
        {facts::kCompanyHead, none.family, none.group, 3201, true, leavesOfHead, "0"},
        {facts::kCompanyHead, none.family, none.group, facts::kAccountBranchOnly, false, leavesOfHead, "0"},
        {facts::kCompanyHead, none.family, none.group, facts::kAccountParent, false, leavesOfHead, "0"},
        {facts::kCompanyHead, none.family, none.group, facts::kAccountInactive, false, leavesOfHead, "0"},
        {facts::kCompanyHead, none.family, none.group, 3900, false, leavesOfHead, "0"},  // not financial
        {facts::kCompanyBranch, none.family, none.group, facts::kAccountBranchOnly, true, leavesOfBranch,
         "0"},
        {facts::kCompanyBranch, none.family, none.group, 3301, true, leavesOfBranch, "0"},
        {facts::kCompanyOther, none.family, none.group, 3301, false, leavesOfOther, "0"},
        {facts::kCompanyOther, none.family, none.group, 3202, true, leavesOfOther, "0"},
        // Group 4/3 names 3301, an account of the head company that its branch shares.
        {facts::kCompanyHead, 4, 3, 3301, true, {3301}, "1"},
        {facts::kCompanyHead, 4, 3, 3101, false, {3301}, "1"},
        {facts::kCompanyBranch, 4, 3, 3301, true, {3301}, "1"},
        {facts::kCompanyBranch, 4, 3, facts::kAccountBranchOnly, false, {3301}, "1"},
        {facts::kCompanyOther, 4, 3, 3201, false, {}, ""},
        // Group 8/1 names 3301 and 3101; the unrelated company has only 3101.
        {facts::kCompanyHead, 8, 1, 3101, true, {3101, 3301}, "1"},
        {facts::kCompanyHead, 8, 1, 3102, false, {3101, 3301}, "1"},
        {facts::kCompanyOther, 8, 1, 3101, true, {3101}, "1"},
        {facts::kCompanyOther, 8, 1, 3301, false, {3101}, "1"},
    };
    // The label joins company, family/group and code, for example "1 4/3 3301", so a failing case
    // can be told apart.
    for (const Case& c : cases) {
        const std::string label = std::to_string(c.company) + " " + std::to_string(c.family) + "/" +
                                  std::to_string(c.group) + " " + std::to_string(c.code);
        // Prepared again each round so the check form is restored after the previous round
        // switched to the list form.
        PreparaVerificaContaContabil(q, Forma::Checagem);
        q.paramByName("CODIGO_EMPRESA") = c.company;
        q.paramByName("CODIGO_FAMILIA") = c.family;
        q.paramByName("CODIGO_GRUPO") = c.group;
        q.paramByName("CODIGO_EMPENHO") = c.code;
        q.open();
        // A valid code yields exactly one row and an invalid one none; the list form is not
        // consulted for this.
        EXPECT_EQ(q.recordCount(), c.valid ? 1 : 0) << label;
        if (c.valid) {
            EXPECT_EQ(q.fieldByName("CÓDIGO").asInteger(), c.code) << label;
        }

        PreparaVerificaContaContabil(q, Forma::Lista);
        EXPECT_EQ(q.sql()[91], "") << label;
        // The code's parameter is set aside with its value, not lost.
        EXPECT_EQ(q.paramByName("CODIGO_EMPENHO").value(), db::Variant(c.code)) << label;
        q.open();
        std::set<long long> listed;
        for (; !q.eof(); q.next()) {
            listed.insert(q.fieldByName("CÓDIGO").asInteger());
            // MENSAGEM is "0" on rows coming from a group that names no account and "1" on rows
            // from a group's own accounts; the case with no rows never compares it.
            EXPECT_EQ(q.fieldByName("MENSAGEM").asString(), c.mensagem) << label;
            EXPECT_FALSE(q.fieldByName("DESCRIÇÃO").asString().empty()) << label;
        }
        EXPECT_EQ(listed, c.listed) << label;
        // Closed so the next round can prepare the statement again on a closed query.
        q.close();
    }
    // Back to the check form: the last code is still bound.
    PreparaVerificaContaContabil(q, Forma::Checagem);
    // 3301 is the code of the last case, company Other with group 8/1, which shows the switch to
    // the check form rebinds nothing.
    EXPECT_EQ(q.paramByName("CODIGO_EMPENHO").value(), db::Variant(3301));
    q.open();
    EXPECT_EQ(q.recordCount(), 0);  // 3301 is not the unrelated company's
}

// One row per account within the company's scope: whether it has a cost centre, how many cost
// objects are linked, and the single object when there is exactly one.
TEST_P(VerificaContaTest, CostCentreFactsOfAnAccountInItsCompanyScope) {
    Detail& d = list_->Detalhe();
    db::Query& q = d.Q_ContaContabil;
    struct Case {
        int company;
        int account;
        int centre, objects;
        db::Variant object;
        const char* description;
    };
    const Case cases[] = {
        {facts::kCompanyHead, facts::kAccountOneCostObject, 1, 1, 120, "PRODUÇÃO - USINAGEM"},
        {facts::kCompanyBranch, facts::kAccountOneCostObject, 1, 1, 120, "PRODUÇÃO - USINAGEM"},
        {facts::kCompanyHead, facts::kAccountTwoCostObjects, 1, 2, db::Variant(), nullptr},
        {facts::kCompanyHead, facts::kAccountSeveralCostObjects, 1, 3, db::Variant(), nullptr},
        {facts::kCompanyHead, facts::kAccountCostCentreOpen, 1, 0, db::Variant(), nullptr},
        {facts::kCompanyHead, facts::kAccountLeafNoCostCentre, 0, 0, db::Variant(), nullptr},
        {facts::kCompanyOther, facts::kAccountSeveralCostObjects, 1, 1, 310, "LOJA - VENDAS"},
    };
    for (const Case& c : cases) {
        // Closed before rebinding, so each case reopens with its own parameters.
        q.close();
        q.paramByName("codigo_empenho") = c.account;
        q.paramByName("codigo_empresa") = c.company;
        q.open();
        ASSERT_EQ(q.recordCount(), 1) << c.account;
        EXPECT_EQ(q.fieldByName("possui_centro_custo").asInteger(), c.centre) << c.account;
        EXPECT_EQ(q.fieldByName("possui_objeto_custo").asInteger(), c.objects) << c.account;
        // For example, the several-objects account in the unrelated company has one linked object,
        // 310, because only that one belongs to that company.
        EXPECT_EQ(q.fieldByName("codigo_objeto_custo").value().isNull(), c.object.isNull()) << c.account;
        if (!c.object.isNull()) {
            EXPECT_EQ(q.fieldByName("codigo_objeto_custo").asInteger(), c.object.asInteger());
            EXPECT_EQ(q.fieldByName("descricao").asString(), c.description);
        }
    }
    // No row for an account that is not the company's.
    q.close();
    // The head-only account looked up for the unrelated company must yield no row at all, not a
    // row of zeros.
    q.paramByName("codigo_empenho") = facts::kAccountHeadOnly;
    q.paramByName("codigo_empresa") = facts::kCompanyOther;
    q.open();
    EXPECT_TRUE(q.eof());
}

// ---- the handlers ----

using AccountFieldTest = ContaFixture;

// Runs in both configurations, because the check must be skipped for a stock requisition whichever
// the chart setting is.
TEST_P(AccountFieldTest, AStockRequisitionNeverRunsTheAccountCheck) {
    for (int unificado : {0, 1}) {
        configure(unificado);
        create({{"TIPO", 1}, {"CODIGO_MATERIAL", facts::kMaterialPlain}, {"CODIGO_EMPENHO", 987654}},
               [&](Detail& d) {
                   // The account 987654 does not exist, so any check that ran would both send the
                   // commitment lookup and show a message.
                   const int before = sentWith(kConsultaEmpenho);
                   // The exit handler is called directly, not by typing, so the account field
                   // itself does not need to be reachable.
                   d.DBEdit14Exit(d.DBEdit14);
                   EXPECT_EQ(sentWith(kConsultaEmpenho), before) << unificado;
                   EXPECT_TRUE(messages().empty()) << unificado;
               });
    }
}

// Each case gives the configuration, the requisition defaults, what is typed into the account
// field, the one message expected and where the focus must land.
TEST_P(AccountFieldTest, EveryRefusalOfTheAccountInBothConfigurations) {
    const int semContas = materialWithoutAccounts();
    struct Case {
        int unificado;
        Defaults defaults;
        std::string typed;
        std::string message;
        const char* focus;  // the control that has the focus afterwards
    };
    // The message joins its two sentences with a carriage return and names the material and its
    // group, taken from the motor defaults.
    const std::string composed =
        std::string("Conta contábil inválida para o material informado (Material: ") + kMotor +
        ").\rSó serão permitidas o uso das contas contábeis configuradas na aba \"Consumo\" do cadastro do "
        "grupo "
        "deste material(Grupo: COMPONENTES DE COMANDO).";
    const Defaults motor = {{"CODIGO_MATERIAL", facts::kMaterialDirectApplication},
                            {"MATERIAL", kMotor},
                            {"GRUPO", "COMPONENTES DE COMANDO"}};
    const Case cases[] = {
        {1,
         {},
         "3301",
         warning("Material deve ser informado antes de selecionar  a Conta contábil !"),
         "DBEdit2"},
        {0, {}, "3301", warning("Material deve ser informado antes de selecionar o empenho !"), "DBEdit2"},
        {1, motor, "987654", error("Conta contábil inexistente !"), "DBEdit14"},
        {0, motor, "987654", error("Empenho Inexistente !"), "DBEdit14"},
        {1, motor, "3299", warning("Empenho Desativado!!"), "DBEdit14"},
        {0, motor, "3299", warning("Empenho Desativado!!"), "DBEdit14"},
        {1, motor, "3101", warning(composed), "DBEdit14"},
        {1,
         {{"CODIGO_MATERIAL", semContas}},
         std::to_string(facts::kAccountBranchOnly),
         warning("Conta contábil inválida para esta empresa"),
         "DBEdit14"},
        {1,
         {{"CODIGO_MATERIAL", facts::kMaterialDirectApplication}, {"CODIGO_EMPRESA", facts::kCompanyOther}},
         "3201",
         warning("Código conta contábil informado não existe"),
         "DBEdit14"},
        {1, {{"CODIGO_MATERIAL", 99999999}}, "3301", error("Material não Existente !"), "DBEdit2"},
    };
    for (const Case& c : cases) {
        // Set per case because consecutive cases alternate between the two configurations.
        configure(c.unificado);
        create(c.defaults, [&](Detail& d) {
            // Discards whatever the window showed on opening, so only the message caused by the
            // typed account is compared.
            messages();
            // A marker value: refusals that must clear the description leave it null, proving the
            // handler emptied it.
            field("DESCRICAO_EMPENHO").setValue(std::string("ANTERIOR"));
            typeAccount(d, c.typed);
            EXPECT_EQ(messages(), std::vector<std::string>{c.message}) << c.typed;
            ASSERT_NE(d.activeControl(), nullptr);
            EXPECT_EQ(d.activeControl()->name(), c.focus) << c.message;
            // A nonexistent material also sends the focus to the material field, but only the
            // "Material deve" refusals are expected to clear the account.
            if (std::string(c.focus) == "DBEdit2") {
                // Without a material the account is emptied too.
                if (c.message.find("Material deve") != std::string::npos) {
                    EXPECT_TRUE(field("CODIGO_EMPENHO").isNull());
                    EXPECT_EQ(d.DBEdit14.text(), "");
                }
            } else if (c.message.rfind("warning: Empenho Desativado", 0) != 0) {
                EXPECT_TRUE(field("DESCRICAO_EMPENHO").isNull()) << c.message;
            }
        });
    }
}

TEST_P(AccountFieldTest, AValidAccountIsDescribedAndItsCostObjectRulesApplied) {
    // Unified chart, so the material's group decides the valid accounts and the account's
    // cost-centre facts decide the cost-object field.
    configure(1);
    const int semContas = materialWithoutAccounts();
    create({{"CODIGO_MATERIAL", facts::kMaterialDirectApplication}}, [&](Detail& d) {
        typeAccount(d, "3301");
        EXPECT_TRUE(messages().empty());
        EXPECT_EQ(field("DESCRICAO_EMPENHO").asString(), "PEÇAS E MATERIAIS DE MANUTENÇÃO");
        EXPECT_EQ(d.DBText1.caption(), "PEÇAS E MATERIAIS DE MANUTENÇÃO");
        // 3301 has a cost centre and two cost objects: typed by the user.
        EXPECT_TRUE(d.SpeedButton4.enabled());
        EXPECT_FALSE(d.DBEdit12.readOnly());
    });
    // Starts with cost object 110, so the overwrite to the account's single linked object, 120, is
    // visible.
    create({{"CODIGO_MATERIAL", semContas}, {"CODIGO_OBJETO_CUSTO_ORCAMENTO", 110}}, [&](Detail& d) {
        // One linked cost object fills and locks the field.
        typeAccount(d, std::to_string(facts::kAccountOneCostObject));
        EXPECT_TRUE(messages().empty());
        EXPECT_EQ(field("CODIGO_OBJETO_CUSTO_ORCAMENTO").asInteger(), 120);
        EXPECT_EQ(field("DESC_OBJETO_CUSTO_ORCAMENTO").asString(), "PRODUÇÃO - USINAGEM");
        EXPECT_FALSE(d.SpeedButton4.enabled());
        EXPECT_TRUE(d.DBEdit12.readOnly());
        // No cost centre: emptied and locked.
        typeAccount(d, std::to_string(facts::kAccountLeafNoCostCentre));
        EXPECT_TRUE(messages().empty());
        EXPECT_TRUE(field("CODIGO_OBJETO_CUSTO_ORCAMENTO").isNull());
        EXPECT_TRUE(field("DESC_OBJETO_CUSTO_ORCAMENTO").isNull());
        EXPECT_FALSE(d.SpeedButton4.enabled());
        EXPECT_TRUE(d.DBEdit12.readOnly());
        // Cost centre without linked ones: open again.
        typeAccount(d, std::to_string(facts::kAccountCostCentreOpen));
        EXPECT_TRUE(d.SpeedButton4.enabled());
        EXPECT_FALSE(d.DBEdit12.readOnly());
    });
}

TEST_P(AccountFieldTest, WithCommitmentsTheGroupsPairedCostObjectIsFilledAndChecked) {
    // Commitment configuration: the account is checked as a commitment and the group may pair it
    // with a cost object.
    configure(0);
    create({{"CODIGO_MATERIAL", facts::kMaterialDirectApplication}}, [&](Detail& d) {
        typeAccount(d, std::to_string(facts::kAccountHeadOnly));  // group 4/3 pairs it with 131
        EXPECT_TRUE(messages().empty());
        EXPECT_EQ(field("CODIGO_OBJETO_CUSTO_ORCAMENTO").asInteger(), 131);
        EXPECT_EQ(field("DESC_OBJETO_CUSTO_ORCAMENTO").asString(), "MANUTENÇÃO ELÉTRICA");
        EXPECT_EQ(field("DESCRICAO_EMPENHO").asString(), "PEÇAS E MATERIAIS DE MANUTENÇÃO");
        // A commitment the group does not pair leaves the cost object alone; any company's
        // commitment is accepted.
        typeAccount(d, std::to_string(facts::kAccountBranchOnly));
        EXPECT_TRUE(messages().empty());
        EXPECT_EQ(field("CODIGO_OBJETO_CUSTO_ORCAMENTO").asInteger(), 131);
        EXPECT_EQ(field("DESCRICAO_EMPENHO").asString(), "DESPESAS GERAIS DA FILIAL");
    });
}

TEST_P(AccountFieldTest, TheCostObjectMustExistAndBeActive) {
    configure(0);
    create({{"CODIGO_MATERIAL", facts::kMaterialPlain}}, [&](Detail& d) {
        struct Case {
            std::string typed, message, description;
        };
        const Case cases[] = {
            {"987654", error("Objeto de Custo Inexistente !"), ""},
            {std::to_string(facts::kCostObjectInactive), warning("Objeto de Custo não esta Ativo!!"), "KEPT"},
            {"121", "", "PRODUÇÃO - SOLDAGEM"}};
        for (const Case& c : cases) {
            // Reset each round: an error leaves the description empty, a warning leaves the
            // marker, and a valid object replaces it.
            field("DESC_OBJETO_CUSTO_ORCAMENTO").setValue(std::string("KEPT"));
            ASSERT_TRUE(forms::user::type(d.DBEdit12, c.typed));
            forms::user::press(d, {forms::vk::Tab});
            const auto shown = messages();
            if (c.message.empty()) {
                EXPECT_TRUE(shown.empty());
                // Focus leaves the field only on success; on a refusal it is kept on the
                // cost-object field.
                EXPECT_NE(d.activeControl(), &d.DBEdit12);
            } else {
                EXPECT_EQ(shown, std::vector<std::string>{c.message});
                EXPECT_EQ(d.activeControl(), &d.DBEdit12);
            }
            EXPECT_EQ(field("DESC_OBJETO_CUSTO_ORCAMENTO").asString(), c.description) << c.typed;
        }
    });
}

TEST_P(AccountFieldTest, TheAccountSearchOffersCommitmentsOrTheGroupsValidAccounts) {
    // Expected list under commitments: every active commitment with TIPO_EMPENHO_FINANCEIRO = 1,
    // whatever the material.
    const std::set<long long> commitments =
        codes("SELECT CODIGO_EMPENHO FROM NORVA_GER.EMPENHO WHERE ATIVO = 1 AND TIPO_EMPENHO_FINANCEIRO = 1");
    configure(0);
    create({{"CODIGO_MATERIAL", facts::kMaterialDirectApplication}},
           [&](Detail& d) { EXPECT_EQ(offered(d.SpeedButton5), commitments); });
    configure(1);
    create({{"CODIGO_MATERIAL", facts::kMaterialDirectApplication}}, [&](Detail& d) {
        // Under the unified chart, group 4/3 of the material names only 3301.
        EXPECT_EQ(offered(d.SpeedButton5), (std::set<long long>{3301}));
        // Company, family and group are numbers written into the statement.
        const std::string sql = F_PesquisaGlobal5->Query.sql().text();
        EXPECT_NE(sql.find("AND  ((CC.CODIGO_EMPRESA = 1) OR"), std::string::npos);
        EXPECT_NE(sql.find("GOE.CODIGO_FAMILIA = 4 AND GOE.CODIGO_GRUPO = 3"), std::string::npos);
        // A choice is stored and checked as if typed; F3 reaches the same search.
        app_.answerModal(kSearch, [&](forms::Form& f) {
            auto& s = static_cast<TF_PesquisaGlobal5&>(f);
            s.Query.first();
            forms::user::click(s.B_OK);
        });
        forms::user::focus(d.DBEdit14);
        forms::user::press(d, {forms::vk::F3});
        EXPECT_EQ(field("CODIGO_EMPENHO").asInteger(), 3301);
        EXPECT_EQ(field("DESCRICAO_EMPENHO").asString(), "PEÇAS E MATERIAIS DE MANUTENÇÃO");
        EXPECT_TRUE(messages().empty());
    });
    // The branch's requisition of a group that names no account: its company's leaf accounts
    // and the head company's.
    create({{"CODIGO_MATERIAL", materialWithoutAccounts()}, {"CODIGO_EMPRESA", facts::kCompanyBranch}},
           [&](Detail& d) {
               const std::set<long long> got = offered(d.SpeedButton5);
               EXPECT_EQ(got.count(facts::kAccountBranchOnly), 1u);
               EXPECT_EQ(got.count(3301), 1u);
               EXPECT_EQ(got.count(facts::kAccountParent), 0u);
               EXPECT_EQ(got.count(facts::kAccountInactive), 0u);
           });
    // Without a material there is nothing to search.
    create({}, [&](Detail& d) {
        // Registered in case the search opens anyway; cleared afterwards so it cannot answer a
        // later modal.
        app_.answerModal(kSearch, ModalResult::Cancel);
        forms::user::click(d.SpeedButton5);
        EXPECT_EQ(messages(), std::vector<std::string>{
                                  warning("Material deve ser informado antes de selecionar o empenho!")});
        EXPECT_EQ(d.activeControl(), &d.DBEdit2);
        app_.clearAnswers();
    });
}

TEST_P(AccountFieldTest, TheCostObjectSearchOffersTheUsersOwnAndTheAccountsLinkedOnes) {
    configure(1);
    // The demo user's own active cost objects; the account-linked lists below are intersected with
    // these.
    const std::set<long long> own = {facts::kCostObjectDemoUser, 120, 121, 160};  // 199 is inactive
    const int semContas = materialWithoutAccounts();
    struct Case {
        int account;
        std::set<long long> offered;
    };
    // The head-only account's linked objects are not the user's, so the list comes out empty.
    const Case cases[] = {{facts::kAccountCostCentreOpen, own},
                          {facts::kAccountTwoCostObjects, {120, 121}},
                          {facts::kAccountSeveralCostObjects, {120, 121}},  // 122 is not the user's
                          {facts::kAccountHeadOnly, {}}};                   // 130 and 131 are not
    for (const Case& c : cases) {
        create({{"CODIGO_MATERIAL", semContas}, {"CODIGO_EMPENHO", c.account}},
               [&](Detail& d) { EXPECT_EQ(offered(d.SpeedButton4), c.offered) << c.account; });
    }
    // With commitments the account does not restrict the list; a choice is stored and checked.
    configure(0);
    create({{"CODIGO_MATERIAL", semContas}, {"CODIGO_EMPENHO", facts::kAccountTwoCostObjects}},
           [&](Detail& d) {
               EXPECT_EQ(offered(d.SpeedButton4), own);
               app_.answerModal(kSearch, [&](forms::Form& f) {
                   auto& s = static_cast<TF_PesquisaGlobal5&>(f);
                   // An ASSERT inside the lambda returns from the lambda only, leaving the search
                   // unanswered.
                   ASSERT_TRUE(s.Query.locate("Código", 121));
                   forms::user::click(s.B_OK);
               });
               forms::user::focus(d.DBEdit12);
               forms::user::press(d, {forms::vk::F3});
               EXPECT_EQ(field("CODIGO_OBJETO_CUSTO_ORCAMENTO").asInteger(), 121);
               EXPECT_EQ(field("DESC_OBJETO_CUSTO_ORCAMENTO").asString(), "PRODUÇÃO - SOLDAGEM");
           });
}

TEST_P(AccountFieldTest, AnApprovedRequisitionKeepsTheCostObjectLocked) {
    configure(1);
    // The two requisitions before the last are taken as awaiting and approved in the demo; the
    // approved one is confirmed by APROVADO below.
    const int last = static_cast<int>(
        value("SELECT MAX(NUMERO_SOLICITACAO) FROM NORVA_MAT.SOLICITACAO_COMPRA").asInteger());
    const int awaiting = last - 2, approved = last - 1;
    // Both are made direct-application with an account whose cost centre has no linked object, so
    // only the approval decides the lock.
    for (int numero : {awaiting, approved})
        exec("UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET TIPO = 2, CODIGO_EMPENHO = " +
             std::to_string(facts::kAccountCostCentreOpen) +
             " WHERE NUMERO_SOLICITACAO = " + std::to_string(numero));
    change(awaiting, [&](Detail& d) {
        EXPECT_TRUE(d.SpeedButton4.enabled());
        EXPECT_FALSE(d.DBEdit12.readOnly());
    });
    change(approved, [&](Detail& d) {
        EXPECT_EQ(field("APROVADO").asString(), "S");
        EXPECT_FALSE(d.SpeedButton4.enabled());
        EXPECT_TRUE(d.DBEdit12.readOnly());
        // Empties the transcript, then calls the key handler directly, past the read-only field,
        // and checks no search was opened.
        app_.takeTranscript();
        forms::KeyStroke f3{forms::vk::F3};
        d.DBEdit12KeyDown(d.DBEdit12, f3);
        for (const auto& line : app_.takeTranscript()) EXPECT_NE(line, std::string("modal ") + kSearch);
    });
}

// ---- who may type the account ----

TEST_P(AccountFieldTest, OnlyAnEmployeeWithTheRightTypesOrSearchesTheAccount) {
    // The demo user's employee row allows editing the account, so field, button and label start
    // enabled.
    configure(0);
    create({{"CODIGO_MATERIAL", facts::kMaterialPlain}}, [&](Detail& d) {
        EXPECT_TRUE(d.DBEdit14.enabled());
        EXPECT_TRUE(d.SpeedButton5.enabled());
        EXPECT_TRUE(d.Label15.enabled());
    });
    struct Case {
        const char* user;
        bool labelEnabled;
    };
    // The clerk JOAO.LIMA's employee row does not allow it; the visitor has no employee row.
    for (const Case c : {Case{"JOAO.LIMA", false}, Case{"NORVA_VISITANTE", true}}) {
        // Reconnects as another user inside the test; TearDown closes whichever session is open
        // last.
        connect(c.user);
        create({{"CODIGO_MATERIAL", facts::kMaterialPlain}}, [&](Detail& d) {
            EXPECT_FALSE(d.DBEdit14.enabled()) << c.user;
            EXPECT_FALSE(d.SpeedButton5.enabled()) << c.user;
            // The label is disabled only for the clerk whose employee row forbids it; the visitor,
            // with no employee row, keeps it enabled.
            EXPECT_EQ(d.Label15.enabled(), c.labelEnabled) << c.user;
            // Typing into the disabled field fails, and the F3 handler called directly must not
            // store an account either.
            EXPECT_FALSE(forms::user::type(d.DBEdit14, "3301"));
            forms::KeyStroke f3{forms::vk::F3};
            d.DBEdit14KeyDown(d.DBEdit14, f3);
            EXPECT_TRUE(field("CODIGO_EMPENHO").isNull());
        });
        // The transcript covers the whole create, so no search window may have opened at any
        // point.
        for (const auto& line : app_.takeTranscript())
            EXPECT_NE(line, std::string("modal ") + kSearch) << c.user;
    }
}

TEST_P(AccountFieldTest, AUserNameWithAQuoteReachesTheCostObjectSearchAsText) {
    // Leftovers from an earlier run are deleted first, since the database is shared by the suite
    // and kept between tests.
    exec("DELETE FROM NORVA_RH.FUNCIONARIO WHERE CODIGO_FUNCIONARIO = 990");
    exec("DELETE FROM NORVA_GER.OBJETO_CUSTO_FUNCIONARIO WHERE CODIGO_FUNCIONARIO = 990");
    exec("DELETE FROM NORVA.USUARIO_EMPRESA WHERE USUARIO = 'D''AVILA'");
    exec("DELETE FROM NORVA.USUARIO WHERE USUARIO = 'D''AVILA'");
    // Employee 990 has a user name with an apostrophe, the right to change the account, and own
    // cost object 112; 113 is linked to her separately.
    exec(
        "INSERT INTO NORVA_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, CODIGO_EMPRESA, "
        "CODIGO_OBJETO_CUSTO, ALTERAR_EMPENHO_SOLICIT_COMPRA) VALUES (990, 'JOANA D''AVILA', 'D''AVILA', 1, "
        "112, 1)");
    exec(
        "INSERT INTO NORVA_GER.OBJETO_CUSTO_FUNCIONARIO (CODIGO_OBJETO_CUSTO, CODIGO_FUNCIONARIO) VALUES "
        "(113, 990)");
    exec(
        "INSERT INTO NORVA.USUARIO (USUARIO, NOME, CODIGO_EMPRESA_PADRAO, NO_INSERT, NO_UPDATE, NO_DELETE) "
        "VALUES ('D''AVILA', 'JOANA D''AVILA', 1, 0, 0, 0)");
    exec("INSERT INTO NORVA.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('D''AVILA', 1)");
    connect("D'AVILA");
    // connect has already set 0; repeated here so the commitment configuration is explicit for
    // this case.
    configure(0);
    create({{"CODIGO_MATERIAL", facts::kMaterialPlain}}, [&](Detail& d) {
        EXPECT_TRUE(d.DBEdit14.enabled());  // her employee row allows it
        // 112 comes from her employee row and 113 from the link table, so both ways reach the
        // list.
        EXPECT_EQ(offered(d.SpeedButton4), (std::set<long long>{112, 113}));
        // The user name reaches the statement as an SQL string with the quote doubled, not cutting
        // the text short.
        EXPECT_NE(F_PesquisaGlobal5->Query.sql().text().find("F.UserName = 'D''AVILA'"), std::string::npos);
        EXPECT_EQ(messages(), std::vector<std::string>{});
    });
    // Reconnects as the demo user before cleaning up, so the rows are not deleted from under her
    // open session.
    disconnect();
    connect(hostdb::kDemoUser);
    exec("DELETE FROM NORVA_GER.OBJETO_CUSTO_FUNCIONARIO WHERE CODIGO_FUNCIONARIO = 990");
    exec("DELETE FROM NORVA_RH.FUNCIONARIO WHERE CODIGO_FUNCIONARIO = 990");
    exec("DELETE FROM NORVA.USUARIO_EMPRESA WHERE USUARIO = 'D''AVILA'");
    exec("DELETE FROM NORVA.USUARIO WHERE USUARIO = 'D''AVILA'");
}

// Each suite runs once per backend; the test name carries the backend, so failures show which
// database failed.
INSTANTIATE_TEST_SUITE_P(Backends, VerificaContaTest, reqtest::bothBackends(), reqtest::backendTestName);
INSTANTIATE_TEST_SUITE_P(Backends, AccountFieldTest, reqtest::bothBackends(), reqtest::backendTestName);
