/*
 * Drives the requisition list screen over a demo database of each backend, with the requisitions
 * replaced by the known set kSet. One demo database per backend is shared by the whole suite, so
 * SetUp first deletes every requisition, attachment and the rows this fixture adds, and resets the
 * demo user's rights and companies before inserting the set again. Tests then call open() and work
 * the form through the user input helpers. They read results with listed() and colourOf(), both of
 * which fetch every grid row first. TearDown releases the form, the scope and the session in that
 * order, and the shared databases are released once, after the last test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "hostdb/build/DemoFacts.h"
#include "platform/db/Error.h"
#include "platform/forms/HeadlessApplication.h"
#include "platform/forms/Translation.h"
#include "platform/forms/UserInput.h"
#include "requisitions/U_Solicitacao_Compra_Usuario.h"
#include "session/SessionRoutines.h"
#include "tests/requisitions/Backends.h"

namespace facts = hostdb::facts;
using forms::Color;

namespace {

// The text colours a row may be drawn in; colourOf returns the cell style's text colour, which is
// compared with these exactly.
const Color kPurple = Color::rgb(128, 0, 128), kGreen = Color::rgb(0, 128, 0), kRed = Color::rgb(255, 0, 0),
            kBlue = Color::rgb(0, 0, 255), kBlack = Color::rgb(0, 0, 0), kGray = Color::rgb(128, 128, 128);

// A requisition of the known set: days before today (fractions give the time), approval code,
// process number, bought (an item with a purchase order), written off.
struct Req {
    // Used as NUMERO_SOLICITACAO in year 2024 and as the number the expected lists name; it also
    // derives the ITEM_COMPRA id, 990000 + numero.
    int numero;
    // Company 1 takes the central warehouse and any other company the branch one; only requisition
    // 7 uses company 2.
    int empresa;
    // Subtracted from today_ for DATA, so negative values lie in the future: 1.0 / 86400 - 1 gives
    // today_ + 1 - 1/86400, one second before tomorrow.
    double daysAgo;
    const char* aprovado;  // null: empty
    // Pasted into the INSERT as it stands, so "NULL" leaves no process and "0" stores the number
    // zero.
    const char* processo;  // SQL literal
    // When true, insert first stores an ITEM_COMPRA on purchase order 990000 and links the
    // requisition to it.
    bool comprada;
    // When true, DATA_BAIXA is set to two days before today.
    bool baixada;
};

// Numbers 1 to 16, each once; the expected lists and colours in the tests below are these numbers.
constexpr Req kSet[] = {
    {1, 1, 10, "P", "NULL", false, false},                // awaiting approval
    {2, 1, 10, "S", "NULL", false, false},                // approved
    {3, 1, 10, "N", "NULL", false, false},                // refused
    {4, 1, 10, "S", "55", false, false},                  // in a purchase process
    {5, 1, 10, "S", "56", true, false},                   // bought
    {6, 1, 10, "S", "NULL", false, true},                 // written off
    {7, 2, 10, "S", "NULL", false, false},                // another company
    {8, 1, 10, "P", "57", false, false},                  // awaiting approval and in a process
    {9, 1, 10, "S", "0", false, false},                   // approved, process number 0
    {10, 1, 1.0 / 86400 - 1, "S", "NULL", false, false},  // today 23:59:59
    {11, 1, -1, "S", "NULL", false, false},               // tomorrow 00:00:00
    {12, 1, 400, "S", "NULL", false, false},              // before the period
    {13, 1, 365, "S", "NULL", false, false},              // the first day of the period
    {14, 1, 10, nullptr, "NULL", true, false},            // no approval code yet, bought
    {15, 1, 10, "N", "NULL", false, true},                // refused and written off
    {16, 1, 10, "N", "58", false, false},                 // refused, in a process
};

}  // namespace

// The list screen over a demo database whose requisitions are replaced by the known set above.
class ListScreenTest : public ::testing::TestWithParam<reqtest::Backend> {
  protected:
    // demos_ is static, so its databases outlive each test and are freed only here.
    static void TearDownTestSuite() { demos_.reset(); }

    void SetUp() override {
        session_ = std::make_unique<reqtest::DemoSession>(demo());
        scope_ = std::make_unique<forms::ApplicationScope>(app_);
        // Whole server days, so the period and the dates in kSet fall on midnights of the database
        // server's calendar.
        today_ = std::floor(DataHoraServidor().days());
        // Attachments go before the requisitions they belong to; the two narrower deletes remove
        // only the rows this fixture inserts, ids 990000 and up, leaving the demo's own purchases.
        exec("DELETE FROM NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS");
        exec("DELETE FROM NORVA_MAT.SOLICITACAO_COMPRA");
        exec("DELETE FROM NORVA_MAT.ITEM_COMPRA WHERE ID_ITEM_COMPRA >= 990000");
        exec("DELETE FROM NORVA_MAT.ORDEM_COMPRA WHERE NUMERO_ORDEM_COMPRA = 990000");
        // Rights changed by an earlier test would otherwise persist in the shared database.
        exec(std::string(
                 "UPDATE NORVA.USUARIO SET NO_INSERT = 0, NO_UPDATE = 0, NO_DELETE = 0 WHERE USUARIO = '") +
             hostdb::kDemoUser + "'");
        exec(std::string("DELETE FROM NORVA.USUARIO_EMPRESA WHERE USUARIO = '") + hostdb::kDemoUser + "'");
        exec(std::string("INSERT INTO NORVA.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('") +
             hostdb::kDemoUser + "', 1), ('" + hostdb::kDemoUser + "', 2), ('" + hostdb::kDemoUser + "', 3)");
        // The purchase order the bought requisitions' items point to; it must exist before
        // insert() runs.
        exec(
            "INSERT INTO NORVA_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA, DATA_EMISSAO) "
            "VALUES (2024, 990000, 1, " +
            session_->dateLiteral(45300) + ")");
        for (const Req& r : kSet) insert(r);
        // Write-offs on and a unified chart of accounts: "Baixadas" shows and the account column
        // is captioned "Conta Contábil"; the tests that need otherwise call configure again before
        // open().
        configure(1, 1);
    }
    void TearDown() override {
        form_.reset();
        scope_.reset();
        session_.reset();
    }

    void exec(const std::string& sql) { session_->exec(sql); }
    void configure(int baixa, int unificado) {
        exec("UPDATE NORVA.CONFIG_NORVA SET UTILIZA_BAIXA_SOLICIT_COMPRA = " + std::to_string(baixa) +
             ", PLANO_CONTAS_UNIFICADO = " + std::to_string(unificado));
    }
    void insert(const Req& r) {
        std::string item = "NULL";
        // Only bought rows get an item; the others store NULL for ID_ITEM_COMPRA.
        if (r.comprada) {
            item = std::to_string(990000 + r.numero);
            exec(
                "INSERT INTO NORVA_MAT.ITEM_COMPRA (ID_ITEM_COMPRA, ANO_PROCESSO, NUMERO_PROCESSO, CODIGO_MATERIAL, "
                "QUANTIDADE, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA) VALUES (" +
                item + ", 2024, 56, " + std::to_string(facts::kMaterialPlain) + ", 1, 2024, 990000)");
        }
        // For example, daysAgo 10 stores today_ - 10 and daysAgo -1 stores tomorrow at midnight,
        // just past the default period.
        const std::string date = session_->dateLiteral(today_ - r.daysAgo);
        // A null code becomes SQL NULL, not an empty string, so requisition 14 has no approval
        // code at all.
        const std::string aprovado = r.aprovado ? std::string("'") + r.aprovado + "'" : "NULL";
        exec(
            "INSERT INTO NORVA_MAT.SOLICITACAO_COMPRA (ANO_SOLICITACAO, NUMERO_SOLICITACAO, CODIGO_EMPRESA, TIPO, "
            "DATA, CODIGO_MATERIAL, QUANTIDADE, CODIGO_ALMOXARIFADO, APROVADO, ANO_PROCESSO, NUMERO_PROCESSO, "
            "DATA_BAIXA, ID_ITEM_COMPRA, CODIGO_OBJETO_CUSTO_ORCAMENTO, CODIGO_EMPENHO, CODIGO_FUNCIONARIO) "
            "VALUES (2024, " +
            std::to_string(r.numero) + ", " + std::to_string(r.empresa) + ", 1, " + date + ", " +
            std::to_string(facts::kMaterialPlain) + ", 2, " +
            std::to_string(r.empresa == 1 ? facts::kWarehouseCentral : facts::kWarehouseBranch) + ", " +
            aprovado + ", 2024, " + r.processo + ", " +
            (r.baixada ? session_->dateLiteral(today_ - 2) : "NULL") + ", " + item +
            // Requisition 2 names a cost object, an account and a requester that do not exist.
            (r.numero == 2 ? ", 987654, 987654, 987654)"
                           : ", " + std::to_string(facts::kCostObjectDemoUser) + ", " +
                                 std::to_string(facts::kAccountLeafNoCostCentre) + ", 1)"));
    }

    // Each call makes and shows a new list, and form_ keeps only the latest one, which listed()
    // and colourOf() read.
    TF_Solicitacao_Compra_Usuario& open() {
        form_ = forms::createForm<TF_Solicitacao_Compra_Usuario>();
        form_->show();
        return *form_;
    }

    // The requisition numbers listed, in number order.
    std::vector<int> listed() {
        auto& grid = form_->cxGridPrincipalDBTV;
        // 1 << 20 is 1048576 rows, far more than the set, so every row is fetched before counting.
        grid.readRows(1 << 20);
        std::vector<int> out;
        for (int r = 0; r < grid.rowCount(); ++r)
            out.push_back(static_cast<int>(
                grid.cellValue(r, form_->cxGridPrincipalDBTVNUMERO_SOLICITACAO).asInteger()));
        // Sorted, so the comparisons do not depend on the grid's order.
        std::sort(out.begin(), out.end());
        return out;
    }

    // The text colour of the requisition's row, drawn while another row is selected.
    Color colourOf(int numero) {
        auto& grid = form_->cxGridPrincipalDBTV;
        grid.readRows(1 << 20);
        for (int r = 0; r < grid.rowCount(); ++r)
            if (grid.cellValue(r, form_->cxGridPrincipalDBTVNUMERO_SOLICITACAO).asInteger() == numero) {
                // Moving the selection off the target row keeps it from being drawn in the
                // selection's colours; this needs at least two rows listed.
                grid.setCurrentRow(r == 0 ? 1 : 0);
                return grid.cellStyle(r, form_->cxGridPrincipalDBTVDATA).text;
            }
        // The test fails but goes on; the default colour returned then matches none of the
        // expected ones.
        ADD_FAILURE() << numero << " is not listed";
        return forms::colors::Default;
    }

    // Sets all six situation boxes: the ones named are checked and every other is cleared.
    void tick(std::initializer_list<forms::CheckBox*> boxes) {
        for (forms::CheckBox* b :
             {&form_->ckbAguardandoAprovacao, &form_->ckbAprovadas, &form_->ckbNaoAprovado,
              &form_->ckbEmCompra, &form_->ckbCompradas, &form_->ckbBaixadas})
            b->setChecked(std::find(boxes.begin(), boxes.end(), b) != boxes.end());
    }

    int companyIndex(const std::string& prefix) {
        const auto& items = form_->DBComboBoxEmpresa.items();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
        return -1;
    }

    static inline reqtest::SharedDemos demos_{"norva-list"};
    // The shared database of this test's backend.
    reqtest::DemoDatabase& demo() { return demos_.of(GetParam()); }
    std::unique_ptr<reqtest::DemoSession> session_;
    forms::HeadlessApplication app_;
    std::unique_ptr<forms::ApplicationScope> scope_;
    forms::FormPtr<TF_Solicitacao_Compra_Usuario> form_;
    double today_ = 0;
};

TEST_P(ListScreenTest, ShowSetsCompanyPeriodAndBoxesAndListsTheDefaultSituations) {
    auto& f = open();
    EXPECT_EQ(f.caption(), "Solicitação de Compra Usuário");
    // Every company the user may see as "( n) name", then "<Todos>".
    ASSERT_EQ(f.DBComboBoxEmpresa.items().size(), 4u);
    EXPECT_EQ(f.DBComboBoxEmpresa.items()[0].rfind("( 01) ", 0), 0u) << f.DBComboBoxEmpresa.items()[0];
    EXPECT_EQ(f.DBComboBoxEmpresa.items()[3], "<Todos>");
    EXPECT_EQ(f.DBComboBoxEmpresa.keyValue().asInteger(), facts::kCompanyHead);
    EXPECT_EQ(f.edtDataInicial.date()->days(), today_ - 365);
    EXPECT_EQ(f.edtDataFinal.date()->days(), today_);
    EXPECT_TRUE(f.ckbBaixadas.visible());
    EXPECT_EQ(f.cxGridPrincipalDBTVCODIGO_EMPENHO.caption(), "Conta Contábil");
    // Aguardando, Aprovadas and Em Compra of company 1; 23:59:59 of the end day and the first
    // day of the period are in, midnight after the end day is out.
    EXPECT_EQ(listed(), (std::vector<int>{1, 2, 4, 8, 9, 10, 13}));
    EXPECT_TRUE(f.B_Altera.enabled());
    EXPECT_FALSE(f.B_Pesquisa_Principal.visible());
}

TEST_P(ListScreenTest, SituationBoxesSelectTheirRequisitions) {
    struct Case {
        std::vector<int> boxes;  // indexes into the six boxes
        std::vector<int> expected;
    };
    // Each index picks a box in the order of the array `all` below; an empty set of boxes lists
    // nothing.
    const std::vector<Case> cases = {
        {{}, {}},       {{0}, {1, 8}},  {{1}, {2, 9, 10, 13}}, {{2}, {3, 16}}, {{3}, {4, 8}},
        {{4}, {5, 14}}, {{5}, {6, 15}}, {{0, 3}, {1, 4, 8}},  // 8 is in both, listed once
    };
    auto& f = open();
    forms::CheckBox* all[] = {&f.ckbAguardandoAprovacao, &f.ckbAprovadas, &f.ckbNaoAprovado, &f.ckbEmCompra,
                              &f.ckbCompradas,           &f.ckbBaixadas};
    for (const Case& c : cases) {
        for (int i = 0; i < 6; ++i)
            all[i]->setChecked(std::find(c.boxes.begin(), c.boxes.end(), i) != c.boxes.end());
        forms::user::click(f.B_Localiza);
        EXPECT_EQ(listed(), c.expected) << "boxes " << c.boxes.size();
    }
}

TEST_P(ListScreenTest, WithoutWriteOffsBaixadasIsHiddenAndWrittenOffRowsKeepTheirSituation) {
    // Write-offs off and no unified chart: no "Baixadas" box, and the account column takes the
    // other caption.
    configure(0, 0);
    auto& f = open();
    EXPECT_FALSE(f.ckbBaixadas.visible());
    EXPECT_EQ(f.cxGridPrincipalDBTVCODIGO_EMPENHO.caption(), "Empenho");
    tick({&f.ckbAprovadas, &f.ckbBaixadas});  // "Baixadas" ticked but hidden: asks for nothing
    forms::user::click(f.B_Localiza);
    // 6 is written off but approved, so with write-offs off it is listed under Aprovadas.
    EXPECT_EQ(listed(), (std::vector<int>{2, 6, 9, 10, 13}));
    EXPECT_EQ(f.MainTable.paramByName("BAIXADA").value().asString(), "N");
    EXPECT_EQ(colourOf(6), kGreen);  // written off, drawn as the approved requisition it is
}

TEST_P(ListScreenTest, AWriteOffValueOtherThanOneHidesBaixadas) {
    // Only the value 1 turns write-offs on; 2 hides the box as 0 does, and the raw value still
    // reaches the UTILIZA_BAIXA parameter.
    configure(2, 1);
    auto& f = open();
    EXPECT_FALSE(f.ckbBaixadas.visible());
    EXPECT_FALSE(f.ckbBaixadas.enabled());
    EXPECT_EQ(f.MainTable.paramByName("BAIXADA").value().asString(), "N");
    EXPECT_EQ(f.MainTable.paramByName("UTILIZA_BAIXA").value().asInteger(), 2);
}

TEST_P(ListScreenTest, CompanyBoxReloadsWithTheLastSearchAndTodosListsEveryCompany) {
    auto& f = open();
    // Changed after the last search: the company choice ignores both.
    tick({});
    // Neither the cleared boxes nor the new start date is searched yet, so the company choices
    // below still use the last search's situations and period.
    f.edtDataInicial.setDate(db::DateTime(today_));
    ASSERT_TRUE(forms::user::choose(f.DBComboBoxEmpresa, companyIndex("<Todos>")));
    EXPECT_EQ(f.MainTable.paramByName("CODIGO_EMPRESA").value().asInteger(), 0);
    EXPECT_EQ(listed(), (std::vector<int>{1, 2, 4, 7, 8, 9, 10, 13}));
    ASSERT_TRUE(forms::user::choose(f.DBComboBoxEmpresa, companyIndex("( 02)")));
    EXPECT_EQ(listed(), (std::vector<int>{7}));
    // "&Localiza" takes the boxes as they are now.
    forms::user::click(f.B_Localiza);
    // B_Localiza reads the boxes cleared above, so no situation is asked for.
    EXPECT_EQ(listed(), (std::vector<int>{}));
    // The arrow keys change the closed box's entry without closing a list: no reload.
    forms::user::focus(f.DBComboBoxEmpresa);
    forms::user::press(f, {forms::vk::Up});
    EXPECT_EQ(f.DBComboBoxEmpresa.text().rfind("( 01)", 0), 0u);
    // The parameter keeps the company 2 chosen before, so the arrow key did not reload the list.
    EXPECT_EQ(f.MainTable.paramByName("CODIGO_EMPRESA").value().asInteger(), 2);
}

TEST_P(ListScreenTest, RowsAreDrawnInTheColourOfTheirFirstSituation) {
    auto& f = open();
    // Every box ticked, so all the rows in the period are listed and colourOf can find each one.
    tick({&f.ckbAguardandoAprovacao, &f.ckbAprovadas, &f.ckbNaoAprovado, &f.ckbEmCompra, &f.ckbCompradas,
          &f.ckbBaixadas});
    forms::user::click(f.B_Localiza);
    // 8 awaits approval and is in a process: purple; 9 has process number 0 and 14 no approval
    // code: the plain colour.
    // 15 (refused, written off) is gray: the first rule wins; 16 (refused, in a process) red.
    const std::pair<int, Color> cases[] = {{1, kPurple}, {2, kGreen}, {3, kRed},    {4, kBlue},
                                           {5, kBlack},  {6, kGray},  {8, kPurple}, {9, kBlack},
                                           {14, kBlack}, {15, kGray}, {16, kRed}};
    for (auto [numero, colour] : cases) EXPECT_EQ(colourOf(numero), colour) << numero;
    // Grid and filter agree: the colours are the boxes' fonts, read as each cell is drawn.
    f.ckbCompradas.setFontColor(Color::rgb(1, 2, 3));
    f.ckbEmCompra.setFontColor(Color::rgb(4, 5, 6));
    EXPECT_EQ(colourOf(5), Color::rgb(1, 2, 3));
    EXPECT_EQ(colourOf(4), Color::rgb(4, 5, 6));
    EXPECT_EQ(colourOf(9), kBlack);  // the style sheet's colour
    // The selected row keeps the selection's white text.
    auto& grid = f.cxGridPrincipalDBTV;
    EXPECT_EQ(grid.cellStyle(grid.currentRow(), f.cxGridPrincipalDBTVDATA).text, forms::colors::White);
}

TEST_P(ListScreenTest, DescriptionsAreOuterJoined) {
    auto& f = open();
    const char* descriptions[] = {"DESC_OBJETO_CUSTO_ORCAMENTO", "DESCRICAO_EMPENHO", "NOME_FUNCIONARIO"};
    // Requisition 2 names a cost object, an account and a requester that do not exist, yet it is
    // listed with null descriptions.
    ASSERT_TRUE(f.MainTable.locate("NUMERO_SOLICITACAO", db::Variant(2LL)));  // listed all the same
    for (const char* d : descriptions) EXPECT_TRUE(f.MainTable.fieldByName(d).isNull()) << d;
    ASSERT_TRUE(f.MainTable.locate("NUMERO_SOLICITACAO", db::Variant(1LL)));
    for (const char* d : descriptions) EXPECT_FALSE(f.MainTable.fieldByName(d).isNull()) << d;
    EXPECT_FALSE(f.MainTable.fieldByName("RAZAO_SOCIAL").isNull());
    EXPECT_FALSE(f.MainTable.fieldByName("NOME_ALMOXARIFADO").isNull());
}

TEST_P(ListScreenTest, AnInvalidDateKeepsTheLastListAndIsToldInTheScreensLanguage) {
    auto& f = open();
    const std::vector<int> before = listed();
    // 31 February does not exist, so the search is refused and the list read before stays active.
    f.edtDataFinal.setTextFromUser("31/02/2026");
    EXPECT_FALSE(forms::user::click(f.B_Localiza));
    auto messages = app_.takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "'31/02/2026' não é uma data válida");
    EXPECT_TRUE(f.MainTable.active());
    EXPECT_EQ(listed(), before);
    EXPECT_TRUE(f.B_Altera.enabled());

    // The same refusal, with the dispatcher set to Spanish; the dispatcher is cleared afterwards.
    forms::LangDispatcher spanish;
    spanish.setActiveLanguage(forms::Spanish);
    app_.setDispatcher(&spanish);
    EXPECT_FALSE(forms::user::click(f.B_Localiza));
    EXPECT_EQ(app_.takeMessages().at(0).text, "'31/02/2026' no es una fecha válida");
    app_.setDispatcher(nullptr);
}

TEST_P(ListScreenTest, APeriodTypedWithTwoDigitYearsIsThisCentury) {
    auto& f = open();
    const std::vector<int> before = listed();
    auto twoDigitYear = [](double days) {
        // The date string is dd/mm/yyyy: characters 0 to 5 keep "dd/mm/" and 8 to 9 the last two
        // digits of the year, so a date in 2026 becomes dd/mm/26.
        const std::string text = db::DateTime(days).toDateString();  // dd/mm/yyyy
        return text.substr(0, 6) + text.substr(8, 2);
    };
    f.edtDataInicial.setTextFromUser(twoDigitYear(today_ - 365));
    f.edtDataFinal.setTextFromUser(twoDigitYear(today_));
    ASSERT_TRUE(forms::user::click(f.B_Localiza));
    EXPECT_EQ(listed(), before);
    EXPECT_EQ(f.MainTable.paramByName("DATA_INICIAL").value().asDateTime().days(), today_ - 365);
    EXPECT_EQ(f.MainTable.paramByName("DATA_FINAL").value().asDateTime().days(), today_);
}

// The view lists the requisitions of the companies the connected user may see; "<Todos>" is all
// of those, not every company of the database.
TEST_P(ListScreenTest, OnlyTheCompaniesTheUserMaySeeAreListed) {
    // Replaces the demo user's companies with the listed ones; an empty list leaves the user none.
    auto rights = [&](std::initializer_list<int> companies) {
        exec(std::string("DELETE FROM NORVA.USUARIO_EMPRESA WHERE USUARIO = '") + hostdb::kDemoUser + "'");
        for (int c : companies)
            exec(std::string("INSERT INTO NORVA.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('") +
                 hostdb::kDemoUser + "', " + std::to_string(c) + ")");
    };
    auto everySituation = [&](TF_Solicitacao_Compra_Usuario& f) {
        tick({&f.ckbAguardandoAprovacao, &f.ckbAprovadas, &f.ckbNaoAprovado, &f.ckbEmCompra, &f.ckbCompradas,
              &f.ckbBaixadas});
        ASSERT_TRUE(forms::user::click(f.B_Localiza));
    };

    rights({});
    auto& none = open();
    EXPECT_EQ(none.DBComboBoxEmpresa.items(), (std::vector<std::string>{"<Todos>"}));
    everySituation(none);
    EXPECT_EQ(none.Q_Empresa.fieldByName("CODIGO_EMPRESA").asInteger(), 0);
    EXPECT_EQ(listed(), std::vector<int>{});

    rights({facts::kCompanyBranch});
    auto& one = open();
    ASSERT_EQ(one.DBComboBoxEmpresa.items().size(), 2u);
    ASSERT_TRUE(forms::user::choose(one.DBComboBoxEmpresa, companyIndex("<Todos>")));
    everySituation(one);
    EXPECT_EQ(listed(), std::vector<int>{7});  // the one requisition of that company

    // The rights are read again on every search: with companies 1 to 3 the same form lists every
    // requisition but 11 and 12, which fall outside the period.
    rights({facts::kCompanyHead, facts::kCompanyBranch, facts::kCompanyOther});  // read again at every search
    ASSERT_TRUE(forms::user::click(one.B_Localiza));
    EXPECT_EQ(listed(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14, 15, 16}));
}

// A failing rights query or list statement while the window shows is raised and the buttons keep
// the state they had, even though the user may not insert or delete.
TEST_P(ListScreenTest, AFailureWhileShowingLeavesTheButtonsAsTheyWere) {
    // Denied inserting and deleting, so a show that ran to its end would disable buttons; the
    // buttons must instead keep the state they had before.
    exec(std::string("UPDATE NORVA.USUARIO SET NO_INSERT = 1, NO_DELETE = 1 WHERE USUARIO = '") +
         hostdb::kDemoUser + "'");
    for (const char* failing : {"get_NO_INSERT", "V_SOLICITACAO_COMPRA_USUARIO"}) {
        SCOPED_TRACE(failing);
        form_ = forms::createForm<TF_Solicitacao_Compra_Usuario>();
        auto& f = *form_;
        std::vector<forms::Control*> buttons{&f.B_Novo, &f.B_Altera, &f.B_Exclui, &f.B_Print};
        std::vector<bool> before;
        for (forms::Control* b : buttons) before.push_back(b->enabled());
        // The trace hook throws on the first statement containing the name, simulating a lost
        // connection at that step of the show.
        session_->host->trace = [failing](std::string_view statement) {
            if (statement.find(failing) != std::string_view::npos)
                throw db::Error(db::ErrorKind::Connection, "ORA-03113: end-of-file on communication channel");
        };
        EXPECT_THROW(f.show(), db::Error);
        session_->host->trace = nullptr;
        for (std::size_t i = 0; i < buttons.size(); ++i)
            EXPECT_EQ(buttons[i]->enabled(), before[i]) << buttons[i]->name();
        EXPECT_FALSE(f.MainTable.active());
    }
}

TEST_P(ListScreenTest, MenuLegendAndPrint) {
    auto& f = open();
    std::vector<std::string> names;
    for (const auto& item : f.PopupMenu1.items()) names.push_back(item->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Novo1", "Altera1", "Exclui1", "N1", "Filtro1", "Imprime1",
                                               "ExecutarConsultaF91", "N2", "Sair1", "Legenda1"}));
    app_.takeTranscript();
    // The legend window is answered with Cancel, so the transcript records it opening and then
    // closing.
    app_.answerModal("F_Solicitacao_Compra2_Novo_Legenda", forms::ModalResult::Cancel);
    forms::user::focus(f.cxGridPrincipalDBTV);
    forms::user::press(f, {'L', forms::Ctrl});
    forms::user::press(f, {forms::vk::F9, forms::NoModifier});  // bound to nothing
    forms::user::press(f, {'P', forms::Ctrl});
    EXPECT_EQ(app_.takeTranscript(),
              (std::vector<std::string>{"modal F_Solicitacao_Compra2_Novo_Legenda",
                                        "close F_Solicitacao_Compra2_Novo_Legenda",
                                        "preview Listagem Solicitação de Compra Usuário"}));
    // The grid view the screen prints is the main grid.
    EXPECT_EQ(f.cxGridTV, &f.cxGridPrincipalDBTV);
}

TEST_P(ListScreenTest, MaterialBloqueadoFollowsTheNewestHistoryEntryOrTheMaterial) {
    auto& f = open();
    // Each material is paired with the blocked state Material_Bloqueado must return; the last one
    // expects false.
    const std::pair<int, bool> cases[] = {{facts::kMaterialPlain, false},
                                          {facts::kMaterialBlockedByHistory, true},
                                          {facts::kMaterialBlockedBySituacao, true},
                                          {facts::kMaterialReleasedAfterBlock, false},
                                          {999999, false}};
    for (auto [material, blocked] : cases) EXPECT_EQ(f.Material_Bloqueado(material), blocked) << material;
}

INSTANTIATE_TEST_SUITE_P(Backends, ListScreenTest, reqtest::bothBackends(), reqtest::backendTestName);
