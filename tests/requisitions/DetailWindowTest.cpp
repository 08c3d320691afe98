/*
 * Tests the requisition detail window reached from the list screen, over a demo database on each
 * backend. SetUp sets the baseline configuration and reads the highest requisition number, taking
 * the three highest as the awaiting, approved and in-process requisitions. It then edits the last
 * two so that one is in purchase process 5 and the approved one is a stock requisition without a
 * service order. Each test opens the window through the fixture's change or create helpers and
 * acts as a user by typing, pressing keys and clicking. It checks controls, record fields, the
 * messages shown, and the statements that the trace hook collects in sent_.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "hostdb/build/DemoFacts.h"
#include "lookup/C_PesquisaGlobal5.h"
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

// Form name of the search window: answerModal answers it by this name, and searched looks for
// "modal " plus this name in the transcript.
constexpr const char* kSearch = "F_PesquisaGlobal5";
// Texts the window shows, compared whole after the "warning: " prefix with which messages()
// reports warnings.
constexpr const char* kEmpresaSemPermissao = "Usuário não tem Permissão para esta Empresa! - Verifique!";
constexpr const char* kAlmoxarifadoInvalido =
    "Almoxarifado inexistente ou não pertence a empresa selecionada!";
constexpr const char* kTipoDeveSerDireta = "Para o material informado, o tipo de Aplicação deve ser Direta.";

// Turns controls of different types into Control pointers so that one loop can check them all; it
// takes references, so each pointer is to the window's own control.
template <class... C>
std::vector<forms::Control*> controls(C&... c) {
    return {static_cast<forms::Control*>(&c)...};
}

}  // namespace

// The list screen over the demo database; its detail window is opened on the demo's three
// requisitions of today (awaiting approval, approved, in purchase process 5) or on a new one.
class DetailWindowTest : public reqtest::ListFixture {
  protected:
    static void TearDownTestSuite() { demos_.reset(); }

    void SetUp() override {
        keepOpeningMessages_ = true;  // what the window says on opening is what some cases check
        openSession(demo());
        // Each statement the host sends is appended to sent_, which sentWith counts; session_ is
        // dereferenced here, so this must follow openSession.
        session_->host->trace = [this](std::string_view s) { sent_.emplace_back(s); };
        // The baseline every test starts from: separate chart of accounts, the requisition date
        // typed by the user, and no data replication; tests change single options with configure.
        configure("PLANO_CONTAS_UNIFICADO = 0, DATA_SOLICITACAO_COMPRA = 1, UTILIZA_REPLICACAO_DADOS = 0");
        // The demo's three requisitions of today are the three highest numbers: with a maximum of
        // 42, awaiting is 40, approved 41 and in process 42.
        last_ = static_cast<int>(
            db::Variant(value("SELECT MAX(NUMERO_SOLICITACAO) FROM NORVA_MAT.SOLICITACAO_COMPRA"))
                .asInteger());
        awaiting_ = last_ - 2;
        approved_ = last_ - 1;
        inProcess_ = last_;
        // Process number 5 is what AProcessNumberOtherThanZeroLocksMaterialAndQuantity shows
        // locking material and quantity; that test overwrites it case by case.
        exec(
            "UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET NUMERO_PROCESSO = 5, APROVADO = 'P' WHERE "
            "NUMERO_SOLICITACAO = " +
            std::to_string(inProcess_));
        // The approved requisition becomes a stock one (TIPO 1) with no service order;
        // AnApprovedRequisitionOpensWithNothingEditable switches it back to type 2.
        exec(
            "UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET TIPO = 1, SEQUENCIAL_ORDEM_SERVICO = NULL "
            "WHERE NUMERO_SOLICITACAO = " +
            std::to_string(approved_));
        // The list is shown only after the updates, so its table reads the edited rows.
        showList();
    }

    // Tests compare the count before and after an action, so only statements sent during that
    // action matter, not what earlier steps traced.
    int sentWith(const std::string& part) const {
        int n = 0;
        for (const auto& s : sent_)
            if (s.find(part) != std::string::npos) ++n;
        return n;
    }
    // takeTranscript drains the whole transcript before the loop, so each call reports only the
    // modals opened since the previous call, even when it returns true early.
    bool searched() {
        for (const auto& line : app_.takeTranscript())
            if (line == std::string("modal ") + kSearch) return true;
        return false;
    }

    // One demo database per backend, shared by every case of the suite and reset in
    // TearDownTestSuite; cases that add rows delete them again.
    static inline reqtest::SharedDemos demos_{"norva-detail"};
    reqtest::DemoDatabase& demo() { return demos_.of(GetParam()); }
    std::vector<std::string> sent_;
    int last_ = 0, awaiting_ = 0, approved_ = 0, inProcess_ = 0;
};

// A second list's window replaces the global F_Detalhe_Solicitacao_Compra_Usuario pointer, and
// destroying that list sets it to null. The first list keeps opening its own window either way.
TEST_P(DetailWindowTest, TheWindowIsBoundToTheListThatCreatedIt) {
    auto other = forms::createForm<TF_Solicitacao_Compra_Usuario>();
    other->show();
    EXPECT_NE(&other->Detalhe(), &detail());
    EXPECT_EQ(F_Detalhe_Solicitacao_Compra_Usuario, &other->Detalhe());
    // The first list's window still shows the first list's record.
    change(approved_, [&](Detail& d) {
        EXPECT_EQ(&d, &detail());
        EXPECT_EQ(d.DBEdit7.text(), std::to_string(approved_));
        EXPECT_EQ(d.DBTxtMaterial.caption(), "PAPEL SULFITE A4 75G - CAIXA COM 10 RESMAS");
    });
    other.reset();
    EXPECT_EQ(F_Detalhe_Solicitacao_Compra_Usuario, nullptr);
    change(awaiting_, [&](Detail& d) { EXPECT_EQ(d.DBEdit7.text(), std::to_string(awaiting_)); });
}

// Opening a saved requisition: the type and both key edits are locked, while company, warehouse,
// material, quantity and requester stay editable in the normal window colour.
TEST_P(DetailWindowTest, ChangeModeLocksTypeAndKeyAndStartsOnTheDate) {
    change(awaiting_, [&](Detail& d) {
        EXPECT_EQ(d.caption(), "Detalhe Solicitação de Compra");
        EXPECT_EQ(d.PageControl1.activePage(), &d.TabSheet1);
        EXPECT_FALSE(d.DBRadioGroupTipo.enabled());
        EXPECT_EQ(d.DBRadioGroupTipo.itemIndex(), 1);  // direct application
        EXPECT_TRUE(d.DBEdit7.readOnly());
        EXPECT_TRUE(d.DBEdit8.readOnly());
        EXPECT_EQ(d.activeControl(), &d.DBDateEditData);
        for (forms::Control* c : controls(d.DBEdit1, d.DBEdit13, d.DBEdit2, d.DBEdit3, d.DBEdit11)) {
            EXPECT_TRUE(c->enabled()) << c->name();
            EXPECT_FALSE(c->readOnly()) << c->name();
            EXPECT_EQ(c->color(), forms::colors::Window) << c->name();
        }
        EXPECT_TRUE(d.B_Grava.enabled());
        EXPECT_TRUE(d.GroupBox1.visible());
        EXPECT_EQ(d.Label15.caption(), "Empenho");
        // kAltura is the full height, with the classification group shown.
        EXPECT_EQ(d.height(), Detail::kAltura);
        // A direct-application requisition offers its service order, described.
        EXPECT_TRUE(d.edtOrdemServico.enabled());
        EXPECT_TRUE(d.btnOrdemServico.enabled());
        EXPECT_EQ(d.txtOrdemServico.caption().rfind("MANUTENÇÃO", 0), 0u) << d.txtOrdemServico.caption();
        EXPECT_EQ(d.DBTxtEmpresa.caption(), "NORVA INDÚSTRIA METALÚRGICA S.A.");
        EXPECT_EQ(d.DBCheckBox1.checked(), true);
    });
}

// The approved requisition is made a direct-application one that carries the awaiting
// requisition's service order, so its service-order controls are locked by the approval, not by a
// stock type.
TEST_P(DetailWindowTest, AnApprovedRequisitionOpensWithNothingEditable) {
    exec(
        "UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET TIPO = 2, SEQUENCIAL_ORDEM_SERVICO = "
        "(SELECT SEQUENCIAL_ORDEM_SERVICO FROM NORVA_MAT.SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = " +
        std::to_string(awaiting_) + ") WHERE NUMERO_SOLICITACAO = " + std::to_string(approved_));
    change(approved_, [&](Detail& d) {
        EXPECT_FALSE(d.B_Grava.enabled());
        for (forms::Control* edit : controls(d.DBEdit1, d.DBEdit13, d.DBEdit2, d.DBEdit3, d.DBEdit5,
                                             d.DBEdit11, d.edtOrdemServico, d.DBEdit14, d.DBEdit12))
            EXPECT_TRUE(edit->readOnly()) << edit->name();
        for (forms::Control* c :
             controls(d.b_Empresa, d.B_Almoxarifado, d.SpeedButton6, d.b_usuario, d.btnOrdemServico,
                      d.SpeedButton5, d.SpeedButton4, d.DBMemo1, d.DBMemo2, d.DBCheckBox1, d.DBDateEditData,
                      d.DBDateEditPrevisao, d.DBRadioGroupTipo, d.B_AdicionaAnexo, d.cxGridAnexosDBTV))
            EXPECT_FALSE(c->enabled()) << c->name();
        // Typing changes nothing; F3 opens no search.
        forms::user::type(d.DBEdit13, "21");
        EXPECT_EQ(field("CODIGO_ALMOXARIFADO").asInteger(), facts::kWarehouseCentral);
        forms::user::focus(d.DBEdit1);
        forms::user::press(d, {forms::vk::F3});
        forms::user::focus(d.edtOrdemServico);
        forms::user::press(d, {forms::vk::F3});
        // One call covers both F3 presses, since the transcript is drained only here.
        EXPECT_FALSE(searched());
        EXPECT_TRUE(messages().empty());
    });
}

TEST_P(DetailWindowTest, AProcessNumberOtherThanZeroLocksMaterialAndQuantity) {
    // Each pair is a NUMERO_PROCESSO value and whether material and quantity stay editable: NULL
    // and 0 leave them open, 5 locks them.
    const std::pair<const char*, bool> cases[] = {{"NULL", true}, {"0", true}, {"5", false}};
    for (const auto& testCase : cases) {
        // Named copies: a lambda may not capture a structured binding before clang 16.
        const char* const processo = testCase.first;
        const bool editable = testCase.second;
        exec(std::string("UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET APROVADO = 'P', NUMERO_PROCESSO = ") +
             processo + " WHERE NUMERO_SOLICITACAO = " + std::to_string(inProcess_));
        change(inProcess_, [&](Detail& d) {
            for (forms::Control* c : controls(d.DBEdit2, d.DBEdit3, d.SpeedButton6))
                EXPECT_EQ(c->enabled(), editable) << processo << " " << c->name();
            // Locked edits are painted in the menu colour and editable ones in the window colour.
            const forms::Color colour = editable ? forms::colors::Window : forms::colors::Menu;
            EXPECT_EQ(d.DBEdit2.color(), colour) << processo;
            EXPECT_EQ(d.DBEdit3.color(), colour) << processo;
            // Save and the warehouse edit stay enabled whatever the process number.
            EXPECT_TRUE(d.B_Grava.enabled());
            EXPECT_TRUE(d.DBEdit13.enabled());
        });
    }
}

// With replication on, an opened requisition has its company edit and search disabled and painted
// in the menu colour, while a new one leaves both usable.
TEST_P(DetailWindowTest, ReplicatedDataLocksTheCompanyOfASavedRequisitionOnly) {
    configure("UTILIZA_REPLICACAO_DADOS = 1");
    change(awaiting_, [&](Detail& d) {
        EXPECT_FALSE(d.DBEdit1.enabled());
        EXPECT_FALSE(d.b_Empresa.enabled());
        EXPECT_EQ(d.DBEdit1.color(), forms::colors::Menu);
        // F3 in the company edit does nothing while its search is disabled.
        forms::KeyStroke f3{forms::vk::F3};
        // The key handler is called directly rather than through forms::user::press, so the check
        // is the handler's own and not only the control's disabled state.
        d.DBEdit1KeyDown(d.DBEdit1, f3);
        EXPECT_FALSE(searched());
    });
    create({{"CODIGO_EMPRESA", facts::kCompanyHead}}, [&](Detail& d) {
        EXPECT_TRUE(d.DBEdit1.enabled());
        EXPECT_TRUE(d.b_Empresa.enabled());
        EXPECT_EQ(d.DBEdit1.color(), forms::colors::Window);
    });
}

// The same typed date, 05/03/2024, is kept only when the option is 1; with 0 the edit is read-only
// and silver, and DATA stays at 03/03/2024.
TEST_P(DetailWindowTest, TheRequisitionDateIsTypedOnlyWhenTheConfigurationAllowsIt) {
    for (int allowed : {0, 1}) {
        configure("DATA_SOLICITACAO_COMPRA = " + std::to_string(allowed));
        create({{"DATA", db::DateTime::fromDate(2024, 3, 3)}}, [&](Detail& d) {
            EXPECT_EQ(d.DBDateEditData.readOnly(), allowed == 0);
            EXPECT_EQ(d.DBDateEditData.color(), allowed ? forms::colors::Window : forms::colors::Silver);
            forms::user::type(d.DBDateEditData, "05/03/2024");
            forms::user::press(d, {forms::vk::Tab});
            EXPECT_EQ(field("DATA").asDateTime().toDateString(), allowed ? "05/03/2024" : "03/03/2024");
        });
        // The option also sets the date's read-only state when an existing requisition is opened.
        change(awaiting_, [&](Detail& d) { EXPECT_EQ(d.DBDateEditData.readOnly(), allowed == 0); });
    }
}

// A new requisition starts with the type and the key editable, and the focus on the type. Company
// 1 and employee 2 are looked up at once to fill RAZAO_SOCIAL and NOME_FUNCIONARIO, with no
// message.
TEST_P(DetailWindowTest, NewModeStartsOnTheTypeAndNamesTheDefaults) {
    create({{"CODIGO_EMPRESA", facts::kCompanyHead}, {"CODIGO_FUNCIONARIO", 2}, {"TIPO", 1}}, [&](Detail& d) {
        EXPECT_TRUE(d.DBRadioGroupTipo.enabled());
        EXPECT_EQ(d.activeControl(), &d.DBRadioGroupTipo);
        EXPECT_FALSE(d.DBEdit7.readOnly());
        EXPECT_EQ(field("RAZAO_SOCIAL").asString(), "NORVA INDÚSTRIA METALÚRGICA S.A.");
        EXPECT_EQ(field("NOME_FUNCIONARIO").asString(), "CARLOS EDUARDO SOUZA");
        EXPECT_EQ(d.DBTxtSolicitante.caption(), "CARLOS EDUARDO SOUZA");
        // A stock requisition offers no service order.
        EXPECT_FALSE(d.edtOrdemServico.enabled());
        EXPECT_FALSE(d.btnOrdemServico.enabled());
        EXPECT_EQ(d.edtOrdemServico.color(), forms::colors::ButtonFace);
        EXPECT_TRUE(messages().empty());
    });
}

// With the unified chart the label reads "Conta Contábil", and choosing stock (index 0, TIPO 1)
// hides the group and shrinks the window by 79, from 660 to 581. Choosing direct again restores
// both.
TEST_P(DetailWindowTest, WithTheUnifiedChartTheStockTypeHidesTheClassificationGroup) {
    configure("PLANO_CONTAS_UNIFICADO = 1");
    create({{"TIPO", 2}}, [&](Detail& d) {
        EXPECT_EQ(d.Label15.caption(), "Conta Contábil");
        EXPECT_TRUE(d.GroupBox1.visible());
        EXPECT_EQ(d.height(), 660);
        ASSERT_TRUE(forms::user::choose(d.DBRadioGroupTipo, 0));
        EXPECT_EQ(field("TIPO").asInteger(), 1);
        EXPECT_FALSE(d.GroupBox1.visible());
        EXPECT_EQ(d.height(), 660 - 79);
        EXPECT_FALSE(d.edtOrdemServico.enabled());
        ASSERT_TRUE(forms::user::choose(d.DBRadioGroupTipo, 1));
        EXPECT_TRUE(d.GroupBox1.visible());
        EXPECT_EQ(d.height(), 660);
        EXPECT_TRUE(d.edtOrdemServico.enabled());
    });
    // Opened as a stock requisition, and with no type at all.
    create({{"TIPO", 1}}, [&](Detail& d) {
        EXPECT_FALSE(d.GroupBox1.visible());
        EXPECT_EQ(d.height(), 581);
    });
    // No type selects no radio item (index -1) and keeps the group, at full height.
    create({{"TIPO", db::Variant()}}, [&](Detail& d) {
        EXPECT_EQ(d.DBRadioGroupTipo.itemIndex(), -1);
        EXPECT_TRUE(d.GroupBox1.visible());
        EXPECT_EQ(d.height(), 660);
    });
    // Without it, the group always shows and the label reads "Empenho".
    configure("PLANO_CONTAS_UNIFICADO = 0");
    create({{"TIPO", 2}}, [&](Detail& d) {
        ASSERT_TRUE(forms::user::choose(d.DBRadioGroupTipo, 0));
        EXPECT_TRUE(d.GroupBox1.visible());
        EXPECT_EQ(d.height(), 660);
        EXPECT_EQ(d.Label15.caption(), "Empenho");
    });
}

// A direct-application material refuses the stock type with a warning: TIPO stays 2, the radio
// stays on index 1, and nothing else changes. A service material passes that check but then fails
// the material check, and a plain one passes both.
TEST_P(DetailWindowTest, StockIsRefusedForADirectApplicationMaterialUnlessItIsAService) {
    configure("PLANO_CONTAS_UNIFICADO = 1");
    struct Case {
        int material;
        bool refused;
    };
    for (const Case c : {Case{facts::kMaterialDirectApplication, true}, Case{facts::kMaterialService, false},
                         Case{facts::kMaterialPlain, false}}) {
        create({{"TIPO", 2}, {"CODIGO_MATERIAL", c.material}}, [&](Detail& d) {
            // The result of choose is not asserted, because the refused case puts the choice back;
            // the outcome is checked through TIPO and the radio group.
            forms::user::choose(d.DBRadioGroupTipo, 0);
            if (c.refused) {
                EXPECT_EQ(messages(),
                          std::vector<std::string>{std::string("warning: ") + kTipoDeveSerDireta});
                EXPECT_EQ(field("TIPO").asInteger(), 2);
                EXPECT_EQ(d.DBRadioGroupTipo.itemIndex(), 1);
                EXPECT_EQ(d.activeControl(), &d.DBRadioGroupTipo);
                EXPECT_TRUE(d.GroupBox1.visible());  // nothing else happened
                EXPECT_EQ(d.height(), 660);
            } else {
                // The material check decides next: a service is a direct-application material,
                // which no stock requisition takes.
                const std::vector<std::string> expected =
                    c.material == facts::kMaterialService
                        ? std::vector<std::string>{"error: Material não cadastrado para o almoxarifado informado ou "
                                                   "não Existente !"}
                        : std::vector<std::string>{};
                EXPECT_EQ(messages(), expected) << c.material;
                EXPECT_EQ(field("TIPO").asInteger(), 1);
                EXPECT_FALSE(d.GroupBox1.visible());
            }
        });
    }
}

// The forbidden company warns once on opening and leaves RAZAO_SOCIAL null. Leaving the edit and
// saving each warn again, and the list's table stays in Insert, so nothing was posted.
TEST_P(DetailWindowTest, ACompanyTheUserMayNotUseIsRefusedAlsoWhenTheWindowOpens) {
    create({{"CODIGO_EMPRESA", facts::kCompanyForbidden}, {"CODIGO_FUNCIONARIO", 1}}, [&](Detail& d) {
        // Shown once; the window opened on the company, with an empty name.
        EXPECT_EQ(messages(), std::vector<std::string>{std::string("warning: ") + kEmpresaSemPermissao});
        EXPECT_TRUE(field("RAZAO_SOCIAL").isNull());
        EXPECT_EQ(field("NOME_FUNCIONARIO").asString(), "ANA PAULA FERREIRA");
        EXPECT_EQ(d.activeControl(), &d.DBEdit1);
        // Neither leaving the field nor saving gets past it.
        forms::user::press(d, {forms::vk::Tab});
        EXPECT_EQ(d.activeControl(), &d.DBEdit1);
        forms::user::click(d.B_Grava);
        // Two warnings, one from the Tab and one from the save: the earlier call to messages()
        // took the opening one.
        EXPECT_EQ(messages(), (std::vector<std::string>{std::string("warning: ") + kEmpresaSemPermissao,
                                                        std::string("warning: ") + kEmpresaSemPermissao}));
        EXPECT_TRUE(d.visible());
        EXPECT_EQ(list_->MainTable.state(), db::DatasetState::Insert);
        // A company the user may use is named and let go.
        forms::user::type(d.DBEdit1, std::to_string(facts::kCompanyBranch));
        forms::user::press(d, {forms::vk::Tab});
        EXPECT_EQ(field("RAZAO_SOCIAL").asString(), "NORVA INDÚSTRIA METALÚRGICA S.A. - FILIAL CAMPINAS");
        EXPECT_NE(d.activeControl(), &d.DBEdit1);
        EXPECT_TRUE(messages().empty());
    });
}

// Cases run in turn on the same record, so each typed value replaces the one refused before it.
// Refused values warn and keep the focus, while an emptied warehouse is accepted with an empty
// name.
TEST_P(DetailWindowTest, AWarehouseMustBelongToTheCompanyAndKeepStock) {
    change(awaiting_, [&](Detail& d) {
        struct Case {
            std::string typed;
            const char* name;  // null: refused
        };
        const Case cases[] = {{std::to_string(facts::kWarehouseBranch), nullptr},    // company 2's
                              {std::to_string(facts::kWarehouseInactive), nullptr},  // inactive
                              {"99", nullptr},                                       // none
                              // the requisition's material is kept here, so leaving the
                              // material field next lets the focus go on
                              {std::to_string(facts::kWarehouseCentral), "ALMOXARIFADO CENTRAL"},
                              {"", ""}};
        for (const Case& c : cases) {
            // The empty case types a backspace so that the edit is actually emptied.
            forms::user::type(d.DBEdit13, c.typed.empty() ? std::string("\b") : c.typed);
            forms::user::press(d, {forms::vk::Tab});
            if (!c.name) {
                EXPECT_EQ(messages(),
                          std::vector<std::string>{std::string("warning: ") + kAlmoxarifadoInvalido})
                    << c.typed;
                EXPECT_EQ(d.activeControl(), &d.DBEdit13);
            } else {
                EXPECT_TRUE(messages().empty()) << c.typed;
                EXPECT_EQ(field("NOME_ALMOXARIFADO").asString(), c.name);
                EXPECT_NE(d.activeControl(), &d.DBEdit13);
            }
        }
    });
}

// An unknown number is an error that clears NOME_FUNCIONARIO and keeps the focus, employee 2 is
// named, and an emptied edit clears the name again.
TEST_P(DetailWindowTest, TheRequesterMustExist) {
    change(awaiting_, [&](Detail& d) {
        forms::user::type(d.DBEdit11, "987654");
        forms::user::press(d, {forms::vk::Tab});
        EXPECT_EQ(messages(), std::vector<std::string>{"error: Funcionário Inexistente !"});
        EXPECT_TRUE(field("NOME_FUNCIONARIO").isNull());
        EXPECT_EQ(d.activeControl(), &d.DBEdit11);
        forms::user::type(d.DBEdit11, "2");
        forms::user::press(d, {forms::vk::Tab});
        EXPECT_EQ(field("NOME_FUNCIONARIO").asString(), "CARLOS EDUARDO SOUZA");
        EXPECT_TRUE(messages().empty());
        forms::user::type(d.DBEdit11, "\b");
        forms::user::press(d, {forms::vk::Tab});
        EXPECT_TRUE(field("NOME_FUNCIONARIO").isNull());
    });
}

// A cancelled search leaves the field unchanged and sends no check statement. A confirmed one
// stores the code of the chosen row and sends exactly one check statement, found by the part of
// its text in each case.
TEST_P(DetailWindowTest, ASearchChoiceIsStoredAndCheckedAndACancelledOneChangesNothing) {
    struct Case {
        const char* button;
        const char* field;
        const char* check;  // a part of the field's check statement
    };
    const Case cases[] = {{"b_Empresa", "CODIGO_EMPRESA", "permissao_empresa(e.codigo_empresa)"},
                          {"B_Almoxarifado", "CODIGO_ALMOXARIFADO", "NOME FROM NORVA_MAT.V_ALMOXARIFADO"},
                          {"b_usuario", "CODIGO_FUNCIONARIO", "Codigo_Funcionario FROM NORVA_RH"}};
    change(awaiting_, [&](Detail& d) {
        for (const Case& c : cases) {
            const db::Variant before = field(c.field).value();
            const int checks = sentWith(c.check);
            // The answer is registered before the click, because the search opens as a modal.
            app_.answerModal(kSearch, ModalResult::Cancel);
            forms::user::click(d.component<forms::SpeedButton>(c.button));
            EXPECT_TRUE(searched()) << c.field;
            EXPECT_EQ(field(c.field).value(), before) << c.field;
            EXPECT_EQ(sentWith(c.check), checks) << c.field;
            EXPECT_TRUE(messages().empty());
        }
        // A choice: the second row of each list, stored and checked as if typed.
        for (const Case& c : cases) {
            db::Variant chosen;
            app_.answerModal(kSearch, [&](forms::Form& f) {
                auto& s = static_cast<TF_PesquisaGlobal5&>(f);
                // moveTo is zero-based, so 1 is the second row, and field 0 holds the code that is
                // stored.
                s.Query.moveTo(1);
                chosen = s.Query.field(0).value();
                forms::user::click(s.B_OK);
            });
            const int checks = sentWith(c.check);
            forms::user::click(d.component<forms::SpeedButton>(c.button));
            EXPECT_EQ(field(c.field).asInteger(), chosen.asInteger()) << c.field;
            EXPECT_EQ(sentWith(c.check), checks + 1) << c.field;
            EXPECT_TRUE(messages().empty()) << c.field;
        }
        EXPECT_FALSE(field("RAZAO_SOCIAL").isNull());
        EXPECT_FALSE(field("NOME_ALMOXARIFADO").isNull());
        EXPECT_FALSE(field("NOME_FUNCIONARIO").isNull());
    });
}

// Each search is cancelled after recording the codes it lists, sorted, so the tests compare sets.
// Companies are 1, 2 and 3 without the forbidden 4, and the warehouses are 11, 12 and 13 of
// company 1.
TEST_P(DetailWindowTest, TheSearchesListWhatTheFieldAccepts) {
    std::vector<long long> offered;
    auto take = [&](forms::Form& f) {
        auto& s = static_cast<TF_PesquisaGlobal5&>(f);
        offered.clear();
        for (s.Query.first(); !s.Query.eof(); s.Query.next()) offered.push_back(s.Query.field(0).asInteger());
        std::sort(offered.begin(), offered.end());
        EXPECT_EQ(s.ComboBox1.itemIndex(), 1);  // the search starts on the second column
        EXPECT_EQ(s.ComboBox2.text(), "Contendo");
        s.setModalResult(ModalResult::Cancel);
    };
    change(awaiting_, [&](Detail& d) {
        app_.answerModal(kSearch, take);
        forms::user::click(d.b_Empresa);
        EXPECT_EQ(offered, (std::vector<long long>{1, 2, 3}));  // not the forbidden 4
        // The warehouses of the record's company that keep stock; the company is a number of
        // the record, whatever the edit shows.
        app_.answerModal(kSearch, take);
        forms::user::click(d.B_Almoxarifado);
        EXPECT_EQ(offered, (std::vector<long long>{11, 12, 13}));
        // The warehouse query is filtered by the record's company number, 1 here.
        EXPECT_NE(F_PesquisaGlobal5->Query.sql().text().find("WHERE A.CODIGO_EMPRESA = 1   AND EXISTS"),
                  std::string::npos);
        // The field is cleared without touching the edit, so an empty list shows that the filter
        // reads the record, not the edit's text.
        field("CODIGO_EMPRESA").clear();
        app_.answerModal(kSearch, take);
        forms::user::click(d.B_Almoxarifado);
        EXPECT_TRUE(offered.empty());
        // F3 reaches the same searches.
        app_.answerModal(kSearch, ModalResult::Cancel);
        forms::user::focus(d.DBEdit11);
        forms::user::press(d, {forms::vk::F3});
        EXPECT_TRUE(searched());
    });
}

// In both the warehouse and the requester edit, "1.5" is refused with one message quoting the
// text, and the focus stays; the old value is then typed back before the next edit.
TEST_P(DetailWindowTest, TypedTextThatIsNotANumberIsRefusedWithAMessage) {
    change(awaiting_, [&](Detail& d) {
        for (forms::DBEdit* edit : {&d.DBEdit13, &d.DBEdit11}) {
            forms::user::type(*edit, "1.5");
            forms::user::press(d, {forms::vk::Tab});
            const auto shown = messages();
            ASSERT_EQ(shown.size(), 1u) << edit->name();
            EXPECT_NE(shown[0].find("'1.5'"), std::string::npos) << shown[0];
            EXPECT_EQ(d.activeControl(), edit);
            forms::user::type(*edit, edit == &d.DBEdit13 ? "11" : "1");  // as it was
        }
    });
}

TEST_P(DetailWindowTest, NovoSavesAndOpensANewRequisitionOnTheGeneralPage) {
    const db::DateTime today = db::DateTime::fromDate(2024, 3, 3);
    const int before =
        static_cast<int>(db::Variant(value("SELECT COUNT(*) FROM NORVA_MAT.SOLICITACAO_COMPRA")).asInteger());
    // A complete valid record, so that Novo can save it: the row count grows by exactly one.
    create({{"ANO_SOLICITACAO", 2024},
            {"NUMERO_SOLICITACAO", 990001},
            {"CODIGO_EMPRESA", 1},
            {"TIPO", 1},
            {"DATA", today},
            {"CODIGO_MATERIAL", facts::kMaterialPlain},
            {"QUANTIDADE", 3},
            {"CODIGO_ALMOXARIFADO", facts::kWarehouseCentral},
            {"PREVISAO_ENTREGA", db::DateTime(today.days() + 10)}},
           [&](Detail& d) {
               // Started from the attachments page to show that Novo goes back to the general
               // page.
               d.PageControl1.setActivePage(&d.Anexos);
               app_.answerMessage(ModalResult::Yes);  // the material has pending purchases
               // The second record gets a key of its own.
               list_->MainTable.afterInsert = [](db::Dataset& ds) {
                   ds.fieldByName("NUMERO_SOLICITACAO").setValue(1);
               };
               ASSERT_TRUE(forms::user::click(d.B_Novo));
               EXPECT_EQ(d.PageControl1.activePage(), &d.TabSheet1);
               EXPECT_EQ(list_->MainTable.state(), db::DatasetState::Insert);
               EXPECT_EQ(d.activeControl(), &d.DBRadioGroupTipo);
           });
    EXPECT_EQ(db::Variant(value("SELECT COUNT(*) FROM NORVA_MAT.SOLICITACAO_COMPRA")).asInteger(),
              before + 1);
    // The saved row is removed, because the demo database is shared by the suite's other cases.
    exec("DELETE FROM NORVA_MAT.SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = 990001");
}

TEST_P(DetailWindowTest, ClosingPostsAPendingAttachmentEditAfterTheCloseQuestion) {
    // The attachment row is deleted first so that the insert cannot collide with one left in the
    // shared database.
    exec("DELETE FROM NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS WHERE ID_SOLICITACAO_COMPRA_ANEXOS = 990001");
    exec(
        "INSERT INTO NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS (ID_SOLICITACAO_COMPRA_ANEXOS, ANO_SOLICITACAO, "
        "NUMERO_SOLICITACAO, NOME_ARQUIVO, ENVIAR_FORNECEDOR) SELECT 990001, ANO_SOLICITACAO, "
        "NUMERO_SOLICITACAO, "
        "'Orçamento.pdf', 1 FROM NORVA_MAT.SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = " +
        std::to_string(awaiting_));
    change(awaiting_, [&](Detail& d) {
        ASSERT_EQ(d.Q_Anexos.recordCount(), 1);
        // The edit is left unposted inside the window, so only closing the window can post it.
        d.Q_Anexos.edit();
        d.Q_Anexos.fieldByName("OBSERVACAO").setValue(std::string("Orçamento revisto"));
    });
    // Browse after the window closed means the pending edit was posted, not left in edit state.
    EXPECT_EQ(detail().Q_Anexos.state(), db::DatasetState::Browse);
}

INSTANTIATE_TEST_SUITE_P(Backends, DetailWindowTest, reqtest::bothBackends(), reqtest::backendTestName);
