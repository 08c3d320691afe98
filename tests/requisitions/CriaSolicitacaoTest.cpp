// The detail window's entry for other callers (a new requisition already filled) and its
// service-order field: the search, the check and the availability by type.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "hostdb/build/DemoFacts.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "platform/db/Error.h"
#include "platform/forms/HeadlessApplication.h"
#include "platform/forms/UserInput.h"
#include "requisitions/U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "requisitions/U_Solicitacao_Compra_Usuario.h"
#include "tests/requisitions/ListFixture.h"

namespace facts = hostdb::facts;
using Detail = TF_Detalhe_Solicitacao_Compra_Usuario;
using forms::ModalResult;

namespace {

constexpr const char* kDetail = "F_Detalhe_Solicitacao_Compra_Usuario";
constexpr const char* kSearch = "F_PesquisaGlobal5";
constexpr const char* kEncerrada = "error: Ordem de Serviço Inexistente ou Encerrada!";
// The search form's statement is checked with find, so the form may add to it, but this text must
// appear as is, down to its double spaces.
constexpr const char* kPesquisaOrdens =
    "Select /*PRG #1597*/os.sequencial_ordem_servico \"Código\", os.data_abertura \"Data Abertura\",  "
    "os.descricao_ordem_servico \"Descrição\" from norva_man.ordem_servico os WHERE os.data_pre_encerramento "
    "IS "
    "NULL AND os.data_encerramento IS NULL order by os.data_abertura desc";
constexpr const char* kOrdemAberta = "PINTURA DO GALPÃO 2 - ÁREA DE MONTAGEM";
constexpr const char* kConta300 = "CONSERVAÇÃO E REPAROS PREDIAIS";
// A number with no row in the demo data, used as a material, a cost object and a service order.
// The tests that use it rely on that row being absent.
constexpr int kUnknown = 987654;

// Decodes today into year, month and day but returns only the year. It fills ANO_SOLICITACAO, so
// the saved requisition carries the current year.
int currentYear() {
    int y = 0, m = 0, d = 0;
    db::DateTime::now().decode(y, m, d);
    return y;
}

}  // namespace

class CriaSolicitacaoTest : public reqtest::ListFixture {
  protected:
    // demos_ is static and shared by every test of the suite, so its databases are dropped only
    // once, after the last test has run.
    static void TearDownTestSuite() { demos_.reset(); }

    void SetUp() override {
        keepOpeningMessages_ = true;  // cria keeps them in opening_
        openSession(demo());
        // Each test starts from these four settings and an open list. Expected values such as the
        // account filled in or the dates asked for assume them.
        configure(
            "PLANO_CONTAS_UNIFICADO = 0, DATA_SOLICITACAO_COMPRA = 1, UTILIZA_BAIXA_SOLICIT_COMPRA = 1, "
            "UTILIZA_LEAD_TIME = 1");
        showList();
    }

    // CriaSolicitacao with the four numbers, `defaults` standing in for (or added to) the list's
    // own new-record defaults; `action` runs while the window is shown, which then closes without
    // saving unless the action closed it.
    void cria(double material, double quantidade, double objeto, double solicitante,
              const std::function<void(Detail&)>& action, const Defaults& defaults = {}) {
        withDefaults(defaults, [&] {
            inWindow(
                [&] {
                    // The new record is inserted in the list's MainTable, which is why the tests
                    // read field() and MainTable.state() rather than anything of the window's own.
                    detail().CriaSolicitacao(list_->MainTable, material, quantidade, objeto, solicitante);
                },
                [&](Detail& d) {
                    // The messages shown while the window opened are taken before the action runs.
                    // messages() is also called on its own elsewhere to clear what is pending, so
                    // the action's later calls see only what its own steps caused.
                    opening_ = messages();
                    action(d);
                });
        });
    }
    // A new direct-application requisition of material 9017 in warehouse 11.
    void direta(const std::function<void(Detail&)>& action) {
        // TIPO is the radio group's index plus one: choosing item 0 gives TIPO 1, as
        // AClosedOrderTyped... shows. So TIPO 2 is item 1, the type whose service-order field and
        // button are enabled.
        cria(facts::kMaterialGroupCommitment, 1, facts::kCostObjectDemoUser, 1, action,
             {{"TIPO", 2},
              {"CODIGO_EMPRESA", facts::kCompanyHead},
              {"CODIGO_ALMOXARIFADO", facts::kWarehouseCentral}});
    }
    void typeOrder(Detail& d, const std::string& code) {
        // An empty code types a backspace, so the field is cleared rather than left as it was. The
        // Tab then leaves the field, which is what runs the check.
        forms::user::type(d.edtOrdemServico, code.empty() ? std::string("\b") : code);
        forms::user::press(d, {forms::vk::Tab});
    }
    // Counts through a query of its own on "Data_Base", with `where` pasted into the SQL as given.
    // For example, "1 = 1" counts every requisition.
    long long rows(const std::string& where) {
        db::Query q("Data_Base");
        q.sql().add("SELECT COUNT(*) N FROM NORVA_MAT.SOLICITACAO_COMPRA WHERE " + where);
        q.open();
        return q.field(0).asInteger();
    }

    static inline reqtest::SharedDemos demos_{"norva-cria"};
    // One demo database per backend parameter, kept for the whole suite. A test that writes must
    // therefore use numbers no other test relies on, such as 970001 below.
    reqtest::DemoDatabase& demo() { return demos_.of(GetParam()); }
    std::vector<std::string> opening_;  // the messages shown while the window opened
};

// The account follows the material's group: the one it pairs with the record's account, else the
// group's own commitment, else none; the given numbers and their names are in the record.
TEST_P(CriaSolicitacaoTest, FillsTheNumbersTheirNamesAndTheGroupsAccount) {
    struct Case {
        const char* name;
        int material;
        std::optional<int> preset;  // an account already in the new record
        // The expected CODIGO_EMPENHO. nullopt means the field is null and the edit shows "".
        std::optional<int> account;
        const char* description;
    };
    // Trace of the 3102 row: group 8/1 pairs only 3101 and 3301, so the preset 3102 is not kept
    // and the group's own 3301 replaces it.
    const Case cases[] = {
        {"group's own commitment", facts::kMaterialGroupCommitment, std::nullopt, facts::kCommitmentOfGroup,
         kConta300},
        {"group without one", facts::kMaterialGroupWithoutAccounts, std::nullopt, std::nullopt, ""},
        {"group without one, a preset account is cleared", facts::kMaterialGroupWithoutAccounts, 3201,
         std::nullopt, ""},
        // Group 8/1 pairs 3101 (and 3301) and has 3301 of its own.
        {"paired with the preset account", facts::kMaterialReleasedAfterBlock, 3101, 3101,
         "MATERIAL DE CONSUMO - PRODUÇÃO"},
        {"preset account not paired: the group's own", facts::kMaterialReleasedAfterBlock, 3102, 3301,
         "PEÇAS E MATERIAIS DE MANUTENÇÃO"},
        {"unknown material", kUnknown, 3201, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<const char*, db::Variant>> defaults;
        // Without a preset, nothing is added and the list's own new-record defaults stand.
        if (c.preset) defaults.push_back({"CODIGO_EMPENHO", *c.preset});
        cria(
            c.material, 2.5, facts::kCostObjectDemoUser, 1,
            [&](Detail& d) {
                EXPECT_EQ(list_->MainTable.state(), db::DatasetState::Insert) << c.name;
                EXPECT_EQ(field("CODIGO_MATERIAL").asInteger(), c.material) << c.name;
                EXPECT_EQ(d.DBEdit2.text(), std::to_string(c.material)) << c.name;
                EXPECT_DOUBLE_EQ(field("QUANTIDADE").asFloat(), 2.5) << c.name;
                EXPECT_EQ(field("CODIGO_OBJETO_CUSTO_ORCAMENTO").asInteger(), facts::kCostObjectDemoUser);
                EXPECT_EQ(field("DESC_OBJETO_CUSTO_ORCAMENTO").asString(), "ADMINISTRAÇÃO GERAL");
                EXPECT_EQ(field("CODIGO_FUNCIONARIO").asInteger(), 1);
                EXPECT_EQ(d.DBTxtSolicitante.caption(), "ANA PAULA FERREIRA");
                if (c.account) {
                    EXPECT_EQ(field("CODIGO_EMPENHO").asInteger(), *c.account) << c.name;
                    EXPECT_EQ(d.DBEdit14.text(), std::to_string(*c.account)) << c.name;
                } else {
                    EXPECT_TRUE(field("CODIGO_EMPENHO").isNull()) << c.name;
                    EXPECT_EQ(d.DBEdit14.text(), "") << c.name;
                }
                EXPECT_EQ(field("DESCRICAO_EMPENHO").asString(), c.description) << c.name;
                EXPECT_EQ(d.DBText1.caption(), c.description) << c.name;
                // The window opens new, with no check run on what was handed over.
                EXPECT_TRUE(d.DBRadioGroupTipo.enabled());
                // On failure, the first opening message is printed with the case name.
                EXPECT_TRUE(opening_.empty()) << c.name << ": " << (opening_.empty() ? "" : opening_[0]);
            },
            defaults);
    }
}

TEST_P(CriaSolicitacaoTest, TheMaterialsNamesAndUnitComeFromTheCatalogue) {
    cria(facts::kMaterialGroupCommitment, 3, facts::kCostObjectDemoUser, 1, [&](Detail& d) {
        EXPECT_EQ(field("MATERIAL").asString(), "TINTA ACRÍLICA BRANCA FOSCA - GALÃO 3,6 L");
        EXPECT_EQ(field("FAMILIA").asString(), "MANUTENÇÃO PREDIAL");
        EXPECT_EQ(field("GRUPO").asString(), "TINTAS E ACABAMENTOS");
        EXPECT_EQ(field("UNIDADE_MEDIDA").asString(), "GALÃO");
        EXPECT_EQ(d.DBTxtMaterial.caption(), "TINTA ACRÍLICA BRANCA FOSCA - GALÃO 3,6 L");
    });
    // For an unknown material the catalogue fields are null, not "". An unknown cost object
    // instead gives an empty name, as the next test expects.
    cria(kUnknown, 3, facts::kCostObjectDemoUser, 1, [&](Detail&) {
        for (const char* name : {"MATERIAL", "FAMILIA", "GRUPO", "UNIDADE_MEDIDA"})
            EXPECT_TRUE(field(name).isNull()) << name;
    });
}

// A cost object without a row leaves its name empty; it is refused only when the user leaves
// the field, or saves with the focus in it, and the record stays as typed.
TEST_P(CriaSolicitacaoTest, AnUnknownCostObjectIsCheckedWhenTheUserLeavesItOrSaves) {
    // Both ways of ending the edit are run against a fresh record: Tab for leaving the field, and
    // the save button with the focus still in it.
    for (bool saving : {false, true}) {
        cria(facts::kMaterialGroupCommitment, 1, kUnknown, 1,
             [&](Detail& d) {
                 EXPECT_TRUE(opening_.empty());
                 EXPECT_EQ(field("DESC_OBJETO_CUSTO_ORCAMENTO").asString(), "");
                 EXPECT_EQ(d.DBText4.caption(), "");
                 forms::user::focus(d.DBEdit12);
                 // Entering the field shows nothing; the check is tied only to leaving it.
                 EXPECT_TRUE(messages().empty());
                 if (saving)
                     forms::user::click(d.B_Grava);
                 else
                     forms::user::press(d, {forms::vk::Tab});
                 EXPECT_EQ(messages(), std::vector<std::string>{"error: Objeto de Custo Inexistente !"});
                 // Focus back in the field, the window still shown and the record still in Insert
                 // together show that neither the Tab nor the save went through.
                 EXPECT_EQ(d.activeControl(), &d.DBEdit12);
                 EXPECT_TRUE(d.visible());
                 EXPECT_EQ(list_->MainTable.state(), db::DatasetState::Insert);
                 EXPECT_EQ(field("CODIGO_OBJETO_CUSTO_ORCAMENTO").asInteger(), kUnknown);
             },
             {{"TIPO", 2}});
    }
}

// Closing without saving gives the new record up, and the next entry starts from its own numbers.
TEST_P(CriaSolicitacaoTest, ClosingWithoutSavingLeavesNothingBehind) {
    const long long before = rows("1 = 1");
    cria(facts::kMaterialGroupCommitment, 4, facts::kCostObjectDemoUser, 1, [](Detail&) {});
    EXPECT_EQ(list_->MainTable.state(), db::DatasetState::Browse);
    EXPECT_EQ(rows("1 = 1"), before);
    // A second entry with other numbers must carry nothing of the first. Cost object 120 and
    // employee 2 each bring their own values.
    cria(facts::kMaterialPlain, 7, 120, 2, [&](Detail&) {
        EXPECT_EQ(field("CODIGO_MATERIAL").asInteger(), facts::kMaterialPlain);
        EXPECT_EQ(field("CODIGO_FUNCIONARIO").asInteger(), 2);
        EXPECT_EQ(field("DESC_OBJETO_CUSTO_ORCAMENTO").asString(), "PRODUÇÃO - USINAGEM");
    });
}

TEST_P(CriaSolicitacaoTest, AUserWhoMayNotInsertIsRefusedBeforeAnythingChanges) {
    // The demo database is shared by the other tests, so the flag is set back to 0 at the end of
    // this test.
    exec("UPDATE NORVA.USUARIO SET NO_INSERT = 1 WHERE USUARIO = '" + std::string(hostdb::kDemoUser) + "'");
    bool shown = false;
    // Only records whether the detail window was shown at all.
    app_.answerModal(kDetail, [&](forms::Form&) { shown = true; });
    try {
        // Called directly rather than through cria, because inWindow expects the window to show
        // and here it must not.
        list_->Detalhe().CriaSolicitacao(list_->MainTable, facts::kMaterialGroupCommitment, 1, 110, 1);
        ADD_FAILURE() << "not refused";
    } catch (const db::Error& e) {
        EXPECT_STREQ(e.what(), "Usuário sem permissão para incluir solicitações.");
    }
    EXPECT_FALSE(shown);
    EXPECT_NE(list_->MainTable.state(), db::DatasetState::Insert);
    app_.clearAnswers();
    exec("UPDATE NORVA.USUARIO SET NO_INSERT = 0 WHERE USUARIO = '" + std::string(hostdb::kDemoUser) + "'");
}

// ---- the service order ----

TEST_P(CriaSolicitacaoTest, TheSearchOffersOpenOrdersNewestFirstStartingOnTheDescription) {
    // The open orders are read from the database independently, so the comparison does not rest on
    // a fixed list.
    std::set<long long> open;
    {
        db::Query q("Data_Base");
        q.sql().add(
            "SELECT SEQUENCIAL_ORDEM_SERVICO FROM NORVA_MAN.ORDEM_SERVICO WHERE DATA_PRE_ENCERRAMENTO IS "
            "NULL "
            "AND DATA_ENCERRAMENTO IS NULL");
        for (q.open(); !q.eof(); q.next()) open.insert(q.field(0).asInteger());
    }
    // ASSERT, because the expectation on offered.front() below means nothing without this order.
    ASSERT_TRUE(open.count(facts::kServiceOrderOpen));
    direta([&](Detail& d) {
        std::vector<long long> offered;
        std::string statement;
        // Reads every row the search offers and keeps its SQL text, then rewinds to the first row.
        // The OK case therefore picks the first, newest row.
        auto look = [&](forms::Form& f) {
            auto& s = static_cast<TF_PesquisaGlobal5&>(f);
            offered.clear();
            for (s.Query.first(); !s.Query.eof(); s.Query.next())
                offered.push_back(s.Query.field(0).asInteger());
            statement = s.Query.sql().text();
            EXPECT_EQ(s.ComboBox1.text(), "Descrição");
            EXPECT_EQ(s.ComboBox2.text(), "Contendo");
            s.Query.first();
        };
        // Cancelled: nothing changes, nothing is checked. F3 opens it as the button does.
        app_.answerModal(kSearch, [&](forms::Form& f) {
            look(f);
            f.close();
        });
        forms::user::focus(d.edtOrdemServico);
        forms::user::press(d, {forms::vk::F3});
        EXPECT_EQ(std::set<long long>(offered.begin(), offered.end()), open);
        // Newest first by data_abertura: among open orders, kServiceOrderOpen must be the latest
        // opened.
        EXPECT_EQ(offered.front(), facts::kServiceOrderOpen);
        EXPECT_NE(statement.find(kPesquisaOrdens), std::string::npos) << statement;
        EXPECT_TRUE(field("SEQUENCIAL_ORDEM_SERVICO").isNull());
        EXPECT_TRUE(messages().empty());

        // The second answer clicks OK with the cursor left on the first row by look, so the record
        // receives kServiceOrderOpen.
        app_.answerModal(kSearch, [&](forms::Form& f) {
            look(f);
            forms::user::click(static_cast<TF_PesquisaGlobal5&>(f).B_OK);
        });
        forms::user::click(d.btnOrdemServico);
        EXPECT_EQ(field("SEQUENCIAL_ORDEM_SERVICO").asInteger(), facts::kServiceOrderOpen);
        EXPECT_EQ(d.txtOrdemServico.caption(), kOrdemAberta);
        EXPECT_TRUE(messages().empty());
    });
}

// A pre-closed, closed or unknown order is reported; the number stays in the record and the user
// stays in the field. An open one is named and let go.
TEST_P(CriaSolicitacaoTest, AnOrderThatIsNotOpenIsReportedAndKept) {
    direta([&](Detail& d) {
        for (int order : {facts::kServiceOrderPreClosed, facts::kServiceOrderClosed, kUnknown}) {
            // An open order is typed first, so that clearing the name caption to "" is visible
            // when the bad number follows.
            typeOrder(d, std::to_string(facts::kServiceOrderOpen));
            ASSERT_EQ(d.txtOrdemServico.caption(), kOrdemAberta);
            typeOrder(d, std::to_string(order));
            EXPECT_EQ(messages(), std::vector<std::string>{kEncerrada}) << order;
            EXPECT_EQ(d.txtOrdemServico.caption(), "") << order;
            // The refusal keeps the typed number in the record; it is not cleared.
            EXPECT_EQ(field("SEQUENCIAL_ORDEM_SERVICO").asInteger(), order);
            EXPECT_EQ(d.activeControl(), &d.edtOrdemServico) << order;
        }
        typeOrder(d, std::to_string(facts::kServiceOrderOpen));
        EXPECT_TRUE(messages().empty());
        EXPECT_EQ(d.txtOrdemServico.caption(), kOrdemAberta);
        // Once an open order is accepted, the focus moves on.
        EXPECT_NE(d.activeControl(), &d.edtOrdemServico);
        // Emptying the field sets the record's order to null with no message.
        typeOrder(d, "");
        EXPECT_EQ(d.txtOrdemServico.caption(), "");
        EXPECT_TRUE(field("SEQUENCIAL_ORDEM_SERVICO").isNull());
        EXPECT_TRUE(messages().empty());
    });
}

// The refusal that keeps the user in the field is no trap: choosing "Estoque", emptying the field
// and closing the window all still work with a closed order typed.
TEST_P(CriaSolicitacaoTest, AClosedOrderTypedLeavesEveryWayOutOpen) {
    const std::string closed = std::to_string(facts::kServiceOrderClosed);
    direta([&](Detail& d) {
        typeOrder(d, closed);
        ASSERT_EQ(d.activeControl(), &d.edtOrdemServico);
        // Drops the message from typing the closed order, so the next check sees only what
        // choosing the type causes.
        messages();
        forms::user::choose(d.DBRadioGroupTipo, 0);
        // Leaving the field for the radio group reports the order once more, but the choice still
        // goes through: index 0, TIPO 1, order cleared and field disabled.
        EXPECT_EQ(messages(), std::vector<std::string>{kEncerrada});
        EXPECT_EQ(d.DBRadioGroupTipo.itemIndex(), 0);
        EXPECT_EQ(field("TIPO").asInteger(), 1);
        EXPECT_TRUE(field("SEQUENCIAL_ORDEM_SERVICO").isNull());
        EXPECT_FALSE(d.edtOrdemServico.enabled());

        // Item 1 enables the field again, so a closed order can be typed a second time.
        forms::user::choose(d.DBRadioGroupTipo, 1);
        typeOrder(d, closed);
        ASSERT_EQ(d.activeControl(), &d.edtOrdemServico);
        messages();
        // Clearing a refused number produces no message and releases the focus.
        typeOrder(d, "");
        EXPECT_TRUE(messages().empty());
        EXPECT_NE(d.activeControl(), &d.edtOrdemServico);
        EXPECT_TRUE(field("SEQUENCIAL_ORDEM_SERVICO").isNull());

        typeOrder(d, closed);
        ASSERT_EQ(d.activeControl(), &d.edtOrdemServico);
        messages();
        // The answer is queued before Escape, because closing an edited record asks a question.
        app_.answerMessage(ModalResult::No);  // "Dados alterados": discard
        forms::user::press(d, {forms::vk::Escape});
        EXPECT_FALSE(d.visible()) << ::testing::PrintToString(messages());
    });
}

// The report does not stop a save: the requisition is written with the number typed.
TEST_P(CriaSolicitacaoTest, SavingWithAPreClosedOrderTypedGoesOn) {
    // Flooring keeps only the day number, so DATA has no time. PREVISAO_ENTREGA is ten days later.
    const double today = std::floor(db::DateTime::now().days());
    const int year = currentYear();
    cria(facts::kMaterialGroupCommitment, 2, facts::kCostObjectDemoUser, 1,
         [&](Detail& d) {
             forms::user::type(d.edtOrdemServico, std::to_string(facts::kServiceOrderPreClosed));
             // The save is clicked straight after typing. The order is reported, yet the window
             // closes, which shows the save went on.
             forms::user::click(d.B_Grava);
             EXPECT_EQ(messages(), std::vector<std::string>{kEncerrada});
             EXPECT_FALSE(d.visible());
         },
         {{"TIPO", 2},
          {"CODIGO_EMPRESA", facts::kCompanyHead},
          {"CODIGO_ALMOXARIFADO", facts::kWarehouseCentral},
          {"ANO_SOLICITACAO", year},
          {"NUMERO_SOLICITACAO", 970001},
          {"DATA", db::DateTime(today)},
          {"PREVISAO_ENTREGA", db::DateTime(today + 10)}});
    // Exactly one row must match all these values. CODIGO_EMPENHO 300 comes from the material's
    // group, since no account is given in the defaults.
    EXPECT_EQ(rows("NUMERO_SOLICITACAO = 970001 AND SEQUENCIAL_ORDEM_SERVICO = " +
                   std::to_string(facts::kServiceOrderPreClosed) +
                   " AND CODIGO_MATERIAL = " + std::to_string(facts::kMaterialGroupCommitment) +
                   " AND CODIGO_EMPENHO = 300 AND QUANTIDADE = 2"),
              1);
}

TEST_P(CriaSolicitacaoTest, SwitchingToStockEmptiesTheOrderAndDisablesTheField) {
    direta([&](Detail& d) {
        typeOrder(d, std::to_string(facts::kServiceOrderOpen));
        ASSERT_EQ(field("SEQUENCIAL_ORDEM_SERVICO").asInteger(), facts::kServiceOrderOpen);
        forms::user::choose(d.DBRadioGroupTipo, 0);
        EXPECT_TRUE(messages().empty());
        EXPECT_TRUE(field("SEQUENCIAL_ORDEM_SERVICO").isNull());
        EXPECT_EQ(d.txtOrdemServico.caption(), "");
        EXPECT_FALSE(d.edtOrdemServico.enabled());
        EXPECT_FALSE(d.btnOrdemServico.enabled());
        // ButtonFace marks the disabled field; enabling it again restores Window, as checked
        // below.
        EXPECT_EQ(d.edtOrdemServico.color(), forms::colors::ButtonFace);
        // F3 does nothing while the button is disabled: no search is opened.
        bool searched = false;
        app_.answerModal(kSearch, [&](forms::Form& f) {
            searched = true;
            f.close();
        });
        forms::KeyStroke f3{forms::vk::F3};
        // The key handler is called directly, so the test shows that the handler itself refuses
        // F3, not only that a disabled control receives no key.
        d.edtOrdemServicoKeyDown(d.edtOrdemServico, f3);
        EXPECT_FALSE(searched);
        // Clears the answer so that no search answer carries into the later steps.
        app_.clearAnswers();

        forms::user::choose(d.DBRadioGroupTipo, 1);
        EXPECT_TRUE(d.edtOrdemServico.enabled());
        EXPECT_TRUE(d.btnOrdemServico.enabled());
        EXPECT_EQ(d.edtOrdemServico.color(), forms::colors::Window);
    });
}

// Every test runs once per backend given by bothBackends, with names from backendTestName.
INSTANTIATE_TEST_SUITE_P(Backends, CriaSolicitacaoTest, reqtest::bothBackends(), reqtest::backendTestName);
