// The material field of the detail window: its checks, its searches, the default account and
// delivery date that follow a material, and the stock panel with its pending-requisitions button.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "hostdb/build/DemoFacts.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "platform/forms/HeadlessApplication.h"
#include "platform/forms/UserInput.h"
#include "requisitions/U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "requisitions/U_Solicitacao_Compra_Usuario.h"
#include "requisitions/U_SolicitacoesPendentes.h"
#include "tests/requisitions/ListFixture.h"

namespace facts = hostdb::facts;
using Detail = TF_Detalhe_Solicitacao_Compra_Usuario;
using forms::ModalResult;

namespace {

// Names under which the search and pending-requisitions windows are answered modally.
constexpr const char* kSearch = "F_PesquisaGlobal5";
constexpr const char* kPendentes = "F_SolicitacoesPendentes";

// Expected entries of messages(), compared whole, so every character counts, including the
// trailing space of kNaoLiberado.
constexpr const char* kBloqueado = "error: Não é possível realizar esta operação com um material bloqueado !";
constexpr const char* kForaDoAlmoxarifado =
    "error: Material não cadastrado para o almoxarifado informado ou não Existente !";
constexpr const char* kNaoExistente = "error: Material não Existente !";
constexpr const char* kSemPermissao =
    "error: Usuário conectado não tem permissão para solicitar compra deste Material. Verificar permissão "
    "\"Solicitar Compra\" no cadastro de grupos de Família!";
constexpr const char* kNaoLiberado =
    "error: ATENÇÃO: De acordo com a identificação deste material, ele não está liberado para compra ! ";

// The two material searches as the window writes them, before their type, warehouse and order
// clauses.
constexpr const char* kPorEstoque =
    " SELECT /*PRG #1598*/                  M.CODIGO_MATERIAL \"Código\"                 ,M.NOME \"Descrição"
    "\"                     FROM NORVA_MAT.ESTOQUE E                        ,NORVA_MAT.ALMOXARIFADO A     "
    "              ,NORVA_MAT.ENDERECO_ALMOXARIFADO EA                 ,NORVA_MAT.GRUPO G                "
    "          ,NORVA_MAT.GRUPO_USUARIO U                  ,NORVA_MAT.MATERIAL M                   WHERE "
    "E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO               AND E.ID_ENDERECO_ALMOXARIFADO = EA.ID_E"
    "NDERECO_ALMOXARIFADO(+)               AND E.CODIGO_MATERIAL = M.CODIGO_MATERIAL                     "
    "   AND M.CODIGO_FAMILIA  = G.CODIGO_FAMILIA                         AND M.CODIGO_GRUPO    = G.CODIGO"
    "_GRUPO                           AND M.CODIGO_GRUPO    = U.CODIGO_GRUPO                           AN"
    "D U.CODIGO_FAMILIA  = G.CODIGO_FAMILIA                         AND G.CODIGO_GRUPO(+) = U.CODIGO_GRUP"
    "O                           AND U.USUARIO = TRIM(USER)                                       AND G.A"
    "TIVO = 1                                                  AND U.SOLICITA_COMPRA = 1                 "
    "                       AND 'B' <>  NVL(( select h1.tipo from norva_mat.historico_bloqueio_material h"
    "1                                    where h1.data = (select max(h2.data)                           "
    "                            from norva_mat.historico_bloqueio_material h2                           "
    "                           where h2.codigo_material = M.codigo_material)                            "
    "          and h1.codigo_material = M.codigo_material ),'D') ";
// Compared exactly against the window's statement. Unlike kPorEstoque it joins no stock table, so
// no warehouse narrows it, and it has no leading space.
constexpr const char* kPorMaterial =
    "SELECT /*PRG #1598*/                      M.CODIGO_MATERIAL \"Código\"                   ,M.NOME \"Desc"
    "rição\"                      FROM NORVA_MAT.MATERIAL M                         ,NORVA_MAT.GRUPO G    "
    "                        ,NORVA_MAT.GRUPO_USUARIO U                WHERE M.CODIGO_FAMILIA  = G.CODIGO"
    "_FAMILIA                AND M.CODIGO_GRUPO    = G.CODIGO_GRUPO                  AND G.CODIGO_GRUPO  "
    "  = U.CODIGO_GRUPO                  AND U.CODIGO_FAMILIA  = M.CODIGO_FAMILIA                AND U.US"
    "UARIO         = TRIM(USER)                      AND G.ATIVO           = 1                           "
    "    AND U.SOLICITA_COMPRA = 1                               AND 'B' <>  NVL(( select h1.tipo from no"
    "rva_mat.historico_bloqueio_material h1                                     where h1.data = (select m"
    "ax(h2.data)                                                        from norva_mat.historico_bloqueio"
    "_material h2                                                       where h2.codigo_material = M.codi"
    "go_material)                                       and h1.codigo_material = M.codigo_material ),'D')"
    " ";

// The panel's material: kept in warehouse 13 of company 1 only, with movements, requisitions and
// orders whose figures are worked out by hand below.
constexpr int kPainel = 9901;
// The warehouse of the panel's stock and of requisitions A to E; the inserts below write it as 13.
constexpr int kAlmoxPainel = facts::kWarehouseOffice;
// Its requisitions of today: A (4) and B (6) awaiting approval, C refused, D bought, E written off
// today, F (8) in warehouse 11.
constexpr int kA = 980001, kB = 980002, kC = 980003, kD = 980004, kE = 980005, kF = 980006;

// Six fixed decimals for quantities in SQL text, so 4 becomes "4.000000".
std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    return buf;
}

// Only the year is kept; it fills the ANO_ columns of the orders and requisitions.
int yearOf(const db::DateTime& d) {
    int y = 0, m = 0, day = 0;
    d.decode(y, m, day);
    return y;
}

// First day of the month `back` months before the month of `d`.
double monthStart(const db::DateTime& d, int back) {
    int y = 0, m = 0, day = 0;
    d.decode(y, m, day);
    const int index = y * 12 + (m - 1) - back;
    return db::DateTime::fromDate(index / 12, index % 12 + 1, 1).days();
}

}  // namespace

class MaterialFieldTest : public reqtest::ListFixture {
  protected:
    // The shared demo databases outlive single tests and are released once the suite is done.
    static void TearDownTestSuite() { demos_.reset(); }

    // Movements: a receipt of 100 at the start of the month before last, an issue of 7 at 23:00
    // on the last day of last month, an issue of 3 at the start of this month, and an issue of
    // 40 of company 2 last month. So: stock 90, this month 3, last month 7, quarter 7 / 3.
    // Orders of company 1: an open one with 15 still to come at 12.50, a closed older one at 11,
    // a cancelled one; company 2's open one does not count.
    static void addPanelMaterial(const reqtest::DemoSession& s) {
        const db::DateTime now = db::DateTime::now();
        const double today = std::floor(now.days());
        const std::string year = std::to_string(yearOf(now));
        auto day = [&](double d) { return s.dateLiteral(d); };
        s.exec(
            "INSERT INTO NORVA_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_FAMILIA, CODIGO_GRUPO, "
            "CODIGO_ALMOXARIFADO, CODIGO_UNIDADE_MEDIDA, CODIGO_IDENTIFICACAO, APLICACAO_DIRETA, "
            "TIPO_MATERIAL, "
            "DATA_VISTO, SITUACAO, LEAD_TIME, ESTOQUE_MINIMO, ESTOQUE_MAXIMO) VALUES (9901, "
            "'PARAFUSO SEXTAVADO M10 X 40', 1, 2, 13, 'UN', 1, 0, 'M', " +
            day(today - 100) + ", 'A', 10, 1, 2)");
        s.exec(
            "INSERT INTO NORVA_MAT.ESTOQUE (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, ESTOQUE_MINIMO, "
            "ESTOQUE_MAXIMO, ATIVO) VALUES (13, 9901, 5, 1234.5, 1)");
        const std::string mv =
            "INSERT INTO NORVA_MAT.MOVIMENTO_ESTOQUE (ID_MOVIMENTO_ESTOQUE, CODIGO_EMPRESA, "
            "CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, DATA, TIPO, QUANTIDADE) VALUES ";
        // The first issue falls an hour before this month begins and the second at its first
        // instant, so the month boundary separates them. Stock is 100 - 7 - 3 = 90. Company 2's 40
        // is in warehouse 21, on the tenth day of last month.
        s.exec(mv + "(990001, 1, 13, 9901, " + day(monthStart(now, 2) + 8.0 / 24) + ", 'E', 100)," +
               "(990002, 1, 13, 9901, " + day(monthStart(now, 0) - 1.0 / 24) + ", 'S', 7)," +
               "(990003, 1, 13, 9901, " + day(monthStart(now, 0)) + ", 'S', 3)," + "(990004, 2, 21, 9901, " +
               day(monthStart(now, 1) + 9) + ", 'S', 40)");
        // Ordered 20, received 5: the 15 still to come make the pending-orders figure, and 12.5 is
        // the last price shown. The closed order at 11 is older, the cancelled one does not count,
        // and company 2's does not count either.
        s.exec(
            "INSERT INTO NORVA_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA, "
            "DATA_EMISSAO, SITUACAO) VALUES (" +
            year + ", 990001, 1, " + day(today - 1) + ", 'A'), (" + year + ", 990002, 1, " + day(today - 30) +
            ", 'E'), (" + year + ", 990003, 1, " + day(today) + ", 'C'), (" + year + ", 990004, 2, " +
            day(today - 1) + ", 'A')");
        s.exec(
            "INSERT INTO NORVA_MAT.ITEM_COMPRA (ID_ITEM_COMPRA, ANO_PROCESSO, NUMERO_PROCESSO, "
            "CODIGO_MATERIAL, "
            "QUANTIDADE, QUANTIDADE_RECEBIDA, VALOR_UNITARIO, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA) VALUES "
            "(990001, " +
            year + ", 990001, 9901, 20, 5, 12.5, " + year + ", 990001), (990002, " + year +
            ", 990002, 9901, 10, 10, 11, " + year + ", 990002), (990003, " + year +
            ", 990003, 9901, 99, 0, 99, " + year + ", 990003), (990004, " + year +
            ", 990004, 9901, 40, 0, 50, " + year + ", 990004)");
        const std::string rq =
            "INSERT INTO NORVA_MAT.SOLICITACAO_COMPRA (ANO_SOLICITACAO, NUMERO_SOLICITACAO, "
            "CODIGO_EMPRESA, TIPO, DATA, CODIGO_MATERIAL, QUANTIDADE, CODIGO_UNIDADE_MEDIDA, "
            "PREVISAO_ENTREGA, FORMA, CODIGO_ALMOXARIFADO, CODIGO_FUNCIONARIO, CODIGO_EMPENHO, "
            "APROVADO, DATA_BAIXA, ID_ITEM_COMPRA) VALUES ";
        // Every row is for company 1 and material 9901, dated today, due ten days later, for
        // employee 1 on account 3201. Only number, quantity, warehouse, approval, write-off date
        // and purchase item differ.
        auto row = [&](int number, double quantity, int warehouse, const char* approved,
                       const std::string& writtenOff, const char* item) {
            return "(" + year + ", " + std::to_string(number) + ", 1, 1, " + day(today) + ", 9901, " +
                   num(quantity) + ", 'UN', " + day(today + 10) + ", 1, " + std::to_string(warehouse) +
                   ", 1, 3201, '" + approved + "', " + writtenOff + ", " + item + ")";
        };
        // Seen from A, only B's 6 is pending. C is refused, D has a purchase item, E is written
        // off and F is in another warehouse. A new requisition also counts A, so 4 + 6 = 10.
        s.exec(rq + row(kA, 4, 13, "P", "NULL", "NULL") + "," + row(kB, 6, 13, "P", "NULL", "NULL") + "," +
               row(kC, 100, 13, "N", "NULL", "NULL") + "," + row(kD, 300, 13, "S", "NULL", "990001") + "," +
               row(kE, 50, 13, "S", day(today), "NULL") + "," + row(kF, 8, 11, "P", "NULL", "NULL"));
    }

    // The panel material is added once per backend when the shared demo is built; configure then
    // sets this test's options.
    void SetUp() override {
        openSession(demos_.of(GetParam(), [](reqtest::DemoDatabase& demo) {
            reqtest::DemoSession session(demo);
            addPanelMaterial(session);
        }));
        configure(
            "PLANO_CONTAS_UNIFICADO = 0, DATA_SOLICITACAO_COMPRA = 1, UTILIZA_REPLICACAO_DADOS = 0, "
            "UTILIZA_BAIXA_SOLICIT_COMPRA = 1, UTILIZA_LEAD_TIME = 1");
        showList();
    }

    // A new stock requisition of company 1, with the defaults given after the list's own.
    void create(const Defaults& defaults, const std::function<void(Detail&)>& action) {
        // Company and employee come first, and the caller's defaults are appended after them.
        Defaults all = {{"CODIGO_EMPRESA", facts::kCompanyHead}, {"CODIGO_FUNCIONARIO", 1}};
        all.insert(all.end(), defaults.begin(), defaults.end());
        ListScreen::create(all, action);
    }
    // Types the material (or clears it with "") and leaves the field.
    void typeMaterial(Detail& d, const std::string& code) {
        // An empty code is typed as a backspace, which clears the field. Tab then leaves it, which
        // runs the field's checks.
        forms::user::type(d.DBEdit2, code.empty() ? std::string("\b") : code);
        forms::user::press(d, {forms::vk::Tab});
    }
    void typeWarehouse(Detail& d, const std::string& code) {
        forms::user::type(d.DBEdit13, code.empty() ? std::string("\b") : code);
        forms::user::press(d, {forms::vk::Tab});
    }
    // The codes the next material search offers, and its statement.
    std::vector<long long> searchOffers(Detail& d, std::string* statement = nullptr) {
        std::vector<long long> offered;
        app_.answerModal(kSearch, [&](forms::Form& f) {
            auto& s = static_cast<TF_PesquisaGlobal5&>(f);
            for (s.Query.first(); !s.Query.eof(); s.Query.next())
                offered.push_back(s.Query.field(0).asInteger());
            if (statement) *statement = s.Query.sql()[1];
            s.setModalResult(ModalResult::Cancel);
        });
        forms::user::click(d.SpeedButton6);
        return offered;
    }
    static bool has(const std::vector<long long>& v, long long x) {
        return std::find(v.begin(), v.end(), x) != v.end();
    }
    // Always nine captions in this order. Index 0 is stEstoqueInicial and index 6 is
    // stSolicitacoesPendentes, as the tests below read them.
    std::vector<std::string> panel(Detail& d) {
        std::vector<std::string> out;
        for (forms::Label* l : {&d.stEstoqueInicial, &d.stEstoqueMinimo, &d.stEstoqueMaximo,
                                &d.stConsumoAtual, &d.stConsumoAnterior, &d.stConsumoTrimestral,
                                &d.stSolicitacoesPendentes, &d.stOrdensPendentes, &d.stPrecoUltimaCompra})
            out.push_back(l->caption());
        return out;
    }

    // Keyed by "norva-material", with one demo per backend built on first use.
    static inline reqtest::SharedDemos demos_{"norva-material"};
};

// Each check of the field in turn, with its message; the focus stays on the material.
TEST_P(MaterialFieldTest, EveryRefusalShowsItsMessageAndKeepsTheFocus) {
    struct Case {
        int material;
        int tipo;   // 1 stock, 2 direct application
        int baixa;  // UTILIZA_BAIXA_SOLICIT_COMPRA
        const char* message;
    };
    const Case cases[] = {
        {facts::kMaterialBlockedByHistory, 1, 1, kBloqueado},  // in stock, but its latest entry is 'B'
        {facts::kMaterialBlockedByHistory, 2, 0, kBloqueado},
        {facts::kMaterialDirectApplication, 1, 1, kForaDoAlmoxarifado},  // excluded from stock requisitions
        {facts::kMaterialDirectApplication, 1, 0, kNaoExistente},
        {facts::kMaterialInactiveGroup, 2, 0, kNaoExistente},
        {987654, 2, 1, kForaDoAlmoxarifado},
        {facts::kMaterialNoPermission, 1, 1, kSemPermissao},
        {facts::kMaterialPurchaseForbidden, 1, 1, kNaoLiberado},
        {facts::kMaterialNoIdentification, 1, 1, kNaoLiberado},
        {facts::kMaterialNoUnit, 1, 1, kNaoLiberado},
    };
    for (const Case& c : cases) {
        // Set before the window opens, so the check for this case reads it.
        configure("UTILIZA_BAIXA_SOLICIT_COMPRA = " + std::to_string(c.baixa));
        // Each case gets a fresh requisition, so a refused material does not carry over to the
        // next.
        create({{"TIPO", c.tipo}, {"CODIGO_ALMOXARIFADO", facts::kWarehouseCentral}}, [&](Detail& d) {
            typeMaterial(d, std::to_string(c.material));
            EXPECT_EQ(messages(), std::vector<std::string>{c.message}) << c.material << " tipo " << c.tipo;
            EXPECT_EQ(d.activeControl(), &d.DBEdit2) << c.material;
        });
    }
}

TEST_P(MaterialFieldTest, AnAcceptedMaterialIsNamedAndLetGo) {
    create({{"TIPO", 1}, {"CODIGO_ALMOXARIFADO", facts::kWarehouseCentral}}, [&](Detail& d) {
        typeMaterial(d, std::to_string(facts::kMaterialPlain));
        EXPECT_TRUE(messages().empty());
        EXPECT_NE(d.activeControl(), &d.DBEdit2);
        EXPECT_EQ(field("MATERIAL").asString(), "PAPEL SULFITE A4 75G - CAIXA COM 10 RESMAS");
        EXPECT_EQ(field("FAMILIA").asString(), "MATERIAL DE ESCRITÓRIO");
        EXPECT_EQ(field("GRUPO").asString(), "PAPELARIA");
        EXPECT_EQ(field("UNIDADE_MEDIDA").asString(), "RESMA");
        EXPECT_EQ(d.DBTxtMaterial.caption(), "PAPEL SULFITE A4 75G - CAIXA COM 10 RESMAS");
        // A material released after a block passes, and a direct-application one on its own type.
        typeMaterial(d, std::to_string(facts::kMaterialReleasedAfterBlock));
        EXPECT_TRUE(messages().empty());
    });
    create({{"TIPO", 2}, {"CODIGO_ALMOXARIFADO", facts::kWarehouseCentral}}, [&](Detail& d) {
        typeMaterial(d, std::to_string(facts::kMaterialDirectApplication));
        EXPECT_TRUE(messages().empty());
        EXPECT_EQ(field("MATERIAL").asString(), "MOTOR ELÉTRICO TRIFÁSICO 5 CV 4 POLOS");
    });
}

// The names always follow the last material checked: one without unit or identification row
// leaves them empty, and is refused.
TEST_P(MaterialFieldTest, AMaterialWithoutUnitOrIdentificationGetsEmptyNames) {
    for (int material : {facts::kMaterialNoUnit, facts::kMaterialNoIdentification}) {
        create({{"TIPO", 1}, {"CODIGO_ALMOXARIFADO", facts::kWarehouseCentral}}, [&](Detail& d) {
            // A material is accepted first, so the names are filled before the refused material
            // must clear them.
            typeMaterial(d, std::to_string(facts::kMaterialPlain));
            ASSERT_FALSE(field("MATERIAL").isNull());
            typeMaterial(d, std::to_string(material));
            EXPECT_EQ(messages(), std::vector<std::string>{kNaoLiberado}) << material;
            for (const char* name : {"MATERIAL", "FAMILIA", "GRUPO", "UNIDADE_MEDIDA"})
                EXPECT_TRUE(field(name).isNull()) << material << " " << name;
        });
    }
}

TEST_P(MaterialFieldTest, AnEmptyMaterialClearsTheNameAndANewRequisitionsDeliveryDate) {
    create({{"TIPO", 1}, {"CODIGO_ALMOXARIFADO", facts::kWarehouseCentral}, {"DATA", db::DateTime::now()}},
           [&](Detail& d) {
               typeMaterial(d, std::to_string(facts::kMaterialPlain));
               ASSERT_TRUE(messages().empty());
               ASSERT_FALSE(field("PREVISAO_ENTREGA").isNull());
               // Taken before clearing, to show that clearing the material leaves the panel as it
               // was.
               const std::vector<std::string> figures = panel(d);
               typeMaterial(d, "");
               EXPECT_TRUE(messages().empty());
               EXPECT_TRUE(field("MATERIAL").isNull());
               EXPECT_TRUE(field("PREVISAO_ENTREGA").isNull());
               EXPECT_EQ(field("FAMILIA").asString(),
                         "MATERIAL DE ESCRITÓRIO");  // the rest is left as it was
               EXPECT_EQ(panel(d), figures);
           });
    // On an existing requisition, clearing the material clears its name but keeps the delivery
    // date.
    change(kA, [&](Detail& d) {
        const db::Variant previsao = field("PREVISAO_ENTREGA").value();
        typeMaterial(d, "");
        EXPECT_TRUE(field("MATERIAL").isNull());
        EXPECT_EQ(field("PREVISAO_ENTREGA").value(), previsao);
    });
}

// Material 9015 is kept in warehouse 12 only.
TEST_P(MaterialFieldTest, TheWarehouseTypedNarrowsTheStockLookedIn) {
    for (int baixa : {0, 1}) {
        configure("UTILIZA_BAIXA_SOLICIT_COMPRA = " + std::to_string(baixa));
        create({{"TIPO", 1}}, [&](Detail& d) {
            struct Step {
                std::string warehouse;
                bool accepted;
            };
            // The central warehouse refuses the material and maintenance accepts it. No warehouse
            // at all accepts it too, because a typed code is looked for everywhere.
            for (const Step& s : {Step{std::to_string(facts::kWarehouseCentral), false},
                                  Step{std::to_string(facts::kWarehouseMaintenance), true}, Step{"", true}}) {
                typeWarehouse(d, s.warehouse);
                ASSERT_TRUE(messages().empty()) << s.warehouse;
                typeMaterial(d, std::to_string(facts::kMaterialOneWarehouse));
                if (s.accepted)
                    EXPECT_TRUE(messages().empty()) << s.warehouse;
                else
                    EXPECT_EQ(messages(),
                              std::vector<std::string>{baixa ? kForaDoAlmoxarifado : kNaoExistente})
                        << s.warehouse;
                typeMaterial(d, "");  // lets the field go
            }
        });
    }
}

TEST_P(MaterialFieldTest, TheTwoSearchesAreTheStatementsOfTheScreen) {
    // Stock-based, for a stock requisition: only the warehouse's stock, never a direct-application
    // material nor a blocked one.
    create({{"TIPO", 1}, {"CODIGO_ALMOXARIFADO", facts::kWarehouseCentral}}, [&](Detail& d) {
        std::string sql;
        const auto offered = searchOffers(d, &sql);
        EXPECT_EQ(sql,
                  std::string(kPorEstoque) +
                      " AND nvl(M.APLICACAO_DIRETA,0) = 0 AND E.CODIGO_ALMOXARIFADO = 11 ORDER BY M.NOME ");
        EXPECT_TRUE(has(offered, facts::kMaterialPlain));
        EXPECT_TRUE(has(offered, facts::kMaterialReleasedAfterBlock));
        EXPECT_FALSE(has(offered, facts::kMaterialBlockedByHistory));
        EXPECT_FALSE(has(offered, facts::kMaterialDirectApplication));
        EXPECT_FALSE(has(offered, facts::kMaterialNoPermission));
        EXPECT_FALSE(has(offered, facts::kMaterialInactiveGroup));
        EXPECT_FALSE(has(offered, facts::kMaterialOneWarehouse));
        EXPECT_EQ(d.activeControl(), &d.DBEdit2);
    });
    // Material-based, for a direct-application requisition: whatever the warehouse.
    configure("UTILIZA_BAIXA_SOLICIT_COMPRA = 0");
    create({{"TIPO", 2}, {"CODIGO_ALMOXARIFADO", facts::kWarehouseCentral}}, [&](Detail& d) {
        std::string sql;
        const auto offered = searchOffers(d, &sql);
        EXPECT_EQ(sql, std::string(kPorMaterial) + " ORDER BY M.NOME ");
        EXPECT_TRUE(has(offered, facts::kMaterialDirectApplication));
        EXPECT_TRUE(has(offered, facts::kMaterialOneWarehouse));
        EXPECT_FALSE(has(offered, facts::kMaterialBlockedByHistory));
        EXPECT_FALSE(has(offered, facts::kMaterialNoPermission));
    });
    create({{"TIPO", 1}}, [&](Detail& d) {
        std::string sql;
        const auto offered = searchOffers(d, &sql);
        // Only the exclusion of direct-application materials is added for a stock requisition; no
        // warehouse clause is added.
        EXPECT_EQ(sql, std::string(kPorMaterial) + " AND nvl(M.APLICACAO_DIRETA,0) = 0 ORDER BY M.NOME ");
        EXPECT_FALSE(has(offered, facts::kMaterialDirectApplication));
        EXPECT_FALSE(has(offered, facts::kMaterialBlockedByHistory));
    });
}

// With write-offs in use and no warehouse the search offers nothing, while a typed code is still
// looked for in every warehouse.
TEST_P(MaterialFieldTest, WithoutAWarehouseTheStockSearchIsEmptyButATypedCodeIsFound) {
    create({{"TIPO", 1}}, [&](Detail& d) {
        std::string sql;
        // Write-offs are in use from SetUp. Comparing with NULL is never true in SQL, so the stock
        // search matches no row.
        EXPECT_TRUE(searchOffers(d, &sql).empty());
        EXPECT_NE(sql.find(" AND E.CODIGO_ALMOXARIFADO = NULL ORDER BY M.NOME "), std::string::npos) << sql;
        typeMaterial(d, std::to_string(facts::kMaterialOneWarehouse));
        EXPECT_TRUE(messages().empty());
        EXPECT_EQ(field("MATERIAL").asString(), "CORREIA EM V A-60");
    });
}

TEST_P(MaterialFieldTest, AChosenMaterialIsStoredAndCheckedAndF3OpensTheSearch) {
    create({{"TIPO", 1}, {"CODIGO_ALMOXARIFADO", facts::kWarehouseCentral}}, [&](Detail& d) {
        // The cursor moves to the plain material before OK, so that row is the one chosen.
        app_.answerModal(kSearch, [&](forms::Form& f) {
            auto& s = static_cast<TF_PesquisaGlobal5&>(f);
            for (s.Query.first(); !s.Query.eof(); s.Query.next())
                if (s.Query.field(0).asInteger() == facts::kMaterialPlain) break;
            forms::user::click(s.B_OK);
        });
        forms::user::focus(d.DBEdit2);
        forms::user::press(d, {forms::vk::F3});
        EXPECT_EQ(field("CODIGO_MATERIAL").asInteger(), facts::kMaterialPlain);
        EXPECT_EQ(field("MATERIAL").asString(), "PAPEL SULFITE A4 75G - CAIXA COM 10 RESMAS");
        // A non-zero pending figure shows the panel was recomputed for the chosen material.
        EXPECT_NE(d.stSolicitacoesPendentes.caption(), "0.00");
        // Cancelled: nothing changes.
        app_.answerModal(kSearch, ModalResult::Cancel);
        forms::user::click(d.SpeedButton6);
        EXPECT_EQ(field("CODIGO_MATERIAL").asInteger(), facts::kMaterialPlain);
        EXPECT_TRUE(messages().empty());
    });
    // A requisition in a purchase process keeps its material: F3 does nothing.
    exec("UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET NUMERO_PROCESSO = 5 WHERE NUMERO_SOLICITACAO = " +
         std::to_string(kB));
    change(kB, [&](Detail& d) {
        ASSERT_FALSE(d.SpeedButton6.enabled());
        // The transcript is drained first, so only lines from the direct call to the key handler
        // are checked.
        app_.takeTranscript();
        forms::KeyStroke f3{forms::vk::F3};
        d.DBEdit2KeyDown(d.DBEdit2, f3);
        for (const auto& line : app_.takeTranscript()) EXPECT_NE(line, std::string("modal ") + kSearch);
    });
    exec("UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET NUMERO_PROCESSO = NULL WHERE NUMERO_SOLICITACAO = " +
         std::to_string(kB));
}

// Material 9004 (group 8/1) has three valid accounts: the group's 3101 and 3301 and its own 3301.
// Material 9016's group names none, so every account of the company is valid; 9001's group has
// only its own 3201.
TEST_P(MaterialFieldTest, TheDefaultAccountFollowsTheMaterial) {
    // expected 3999 means the account given as a default is left untouched.
    struct Case {
        int tipo;
        int material;
        long long expected;  // 3999: left as it was
    };
    const Case cases[] = {{1, facts::kMaterialReleasedAfterBlock, 3101},    // stock: the first of several
                          {1, facts::kMaterialPlain, 3201},                 // stock: the only one
                          {2, facts::kMaterialGroupWithoutAccounts, 3999},  // direct: several, left alone
                          {2, facts::kMaterialPlain, 3201},                 // direct: the only one
                          {2, facts::kMaterialDirectApplication, 3999}};    // direct, group with pairs
    for (const Case& c : cases)
        create(
            {{"TIPO", c.tipo}, {"CODIGO_ALMOXARIFADO", facts::kWarehouseCentral}, {"CODIGO_EMPENHO", 3999}},
            [&](Detail& d) {
                typeMaterial(d, std::to_string(c.material));
                EXPECT_TRUE(messages().empty()) << c.material;
                EXPECT_EQ(field("CODIGO_EMPENHO").asInteger(), c.expected)
                    << c.material << " tipo " << c.tipo;
            });
}

TEST_P(MaterialFieldTest, ANewRequisitionIsDueAfterTheMaterialsLeadTime) {
    // Ten days of lead time carry the time of day along: 3 March 14:20 becomes 13 March 14:20.
    const db::DateTime data = db::DateTime::fromParts(2024, 3, 3, 14, 20, 0);
    create({{"TIPO", 1}, {"CODIGO_ALMOXARIFADO", facts::kWarehouseCentral}, {"DATA", data}}, [&](Detail& d) {
        typeMaterial(d, std::to_string(facts::kMaterialPlain));  // lead time 10
        EXPECT_EQ(field("PREVISAO_ENTREGA").asDateTime().toString(), "13/03/2024 14:20:00");
        EXPECT_FALSE(d.DBDateEditPrevisao.enabled());
        // Takes effect at the next check: retyping the material now clears the date and enables
        // the date field.
        configure("UTILIZA_LEAD_TIME = 0");
        typeMaterial(d, std::to_string(facts::kMaterialPlain));
        EXPECT_TRUE(field("PREVISAO_ENTREGA").isNull());
        EXPECT_TRUE(d.DBDateEditPrevisao.enabled());
    });
    // A requisition being changed keeps its date.
    configure("UTILIZA_LEAD_TIME = 1");
    // Even with lead time in use, a requisition being changed keeps the date it holds.
    change(kA, [&](Detail& d) {
        field("PREVISAO_ENTREGA").setValue(data);
        typeMaterial(d, std::to_string(kPainel));
        EXPECT_TRUE(messages().empty());
        EXPECT_EQ(field("PREVISAO_ENTREGA").asDateTime().toString(), "03/03/2024 14:20:00");
        EXPECT_TRUE(d.DBDateEditPrevisao.enabled());
    });
}

TEST_P(MaterialFieldTest, WithoutAMaterialThePanelShowsNineZerosAndNoButton) {
    create({{"TIPO", 1}}, [&](Detail& d) {
        // No material means nine "0.00" captions and a hidden button.
        EXPECT_EQ(panel(d), std::vector<std::string>(9, "0.00"));
        EXPECT_FALSE(d.B_SolicitacoesPendentes.visible());
    });
}

// The figures worked out above for requisition A: A itself is not pending, B is.
TEST_P(MaterialFieldTest, ThePanelShowsTheMaterialsFigures) {
    change(kA, [&](Detail& d) {
        // Minimum 5 and maximum 1234.5 come from the warehouse's stock row, not the material's 1
        // and 2. The quarterly figure is 7 / 3 = 2.33.
        EXPECT_EQ(panel(d), (std::vector<std::string>{"90.00", "5.00", "1,234.50", "3.00", "7.00", "2.33",
                                                      "6.00", "15.00", "12.50"}));
        EXPECT_TRUE(d.B_SolicitacoesPendentes.visible());
        // With no warehouse, the material's own default warehouse is read.
        typeWarehouse(d, "");
        typeMaterial(d, std::to_string(kPainel));
        EXPECT_TRUE(messages().empty());
        EXPECT_EQ(panel(d)[0], "90.00");
        EXPECT_EQ(panel(d)[6], "6.00");
    });
    // A new requisition: A and B are both pending.
    create({{"TIPO", 1}, {"CODIGO_ALMOXARIFADO", kAlmoxPainel}}, [&](Detail& d) {
        typeMaterial(d, std::to_string(kPainel));
        EXPECT_EQ(d.stSolicitacoesPendentes.caption(), "10.00");
    });
}

TEST_P(MaterialFieldTest, ThePanelWritesNumbersAsTheWorkstationDoes) {
    // A decimal comma and a thousands dot, as in "1.234,50".
    app_.numberSeparators = {",", "."};
    change(kA, [&](Detail& d) {
        EXPECT_EQ(panel(d), (std::vector<std::string>{"90,00", "5,00", "1.234,50", "3,00", "7,00", "2,33",
                                                      "6,00", "15,00", "12,50"}));
        EXPECT_TRUE(d.B_SolicitacoesPendentes.visible());
    });
    // Requisition F's warehouse keeps no stock of the material: zeros, written the same way.
    change(kF, [&](Detail& d) {
        EXPECT_EQ(panel(d), std::vector<std::string>(9, "0,00"));
        EXPECT_FALSE(d.B_SolicitacoesPendentes.visible());
    });
}

TEST_P(MaterialFieldTest, ThePendingButtonListsTheRequisitionsOfTheRecordsMaterialCompanyAndWarehouse) {
    change(kA, [&](Detail& d) {
        std::vector<long long> listed;
        std::vector<double> quantities;
        db::Variant material, empresa, almoxarifado, ano, numero;
        // Captures the window's parameters and each listed row's number and quantity while it is
        // open.
        app_.answerModal(kPendentes, [&](forms::Form& f) {
            auto& p = static_cast<TF_SolicitacoesPendentes&>(f);
            db::Query& q = p.Q_SolicitacoesPendentes;
            material = q.paramByName("p_codigo_material").value();
            empresa = q.paramByName("p_codigo_empresa").value();
            almoxarifado = q.paramByName("p_codigo_almoxarifado").value();
            ano = q.paramByName("p_ano_solicitacao").value();
            numero = q.paramByName("p_numero_solicitacao").value();
            for (q.first(); !q.eof(); q.next()) {
                listed.push_back(q.fieldByName("NUMERO_SOLICITACAO").asInteger());
                quantities.push_back(q.fieldByName("QUANTIDADE").asFloat());
            }
        });
        ASSERT_TRUE(forms::user::click(d.B_SolicitacoesPendentes));
        EXPECT_EQ(material.asFloat(), kPainel);
        EXPECT_EQ(empresa.asFloat(), facts::kCompanyHead);
        EXPECT_EQ(almoxarifado.asFloat(), kAlmoxPainel);
        EXPECT_EQ(numero.asFloat(), kA);
        EXPECT_EQ(ano.asFloat(), field("ANO_SOLICITACAO").asFloat());
        // With write-offs in use the window lists A itself too, and E written off with 0.
        EXPECT_EQ(listed, (std::vector<long long>{kA, kB, kE}));
        EXPECT_EQ(quantities, (std::vector<double>{4, 6, 0}));
        // The pending window is freed exactly once.
        EXPECT_EQ(std::count(app_.destroyed.begin(), app_.destroyed.end(), kPendentes), 1);
    });
}

TEST_P(MaterialFieldTest, ThePendingWindowIsReleasedAlsoWhenFillingItFails) {
    change(kA, [&](Detail& d) {
        // Renaming the config table makes filling the window fail. It is renamed back before the
        // checks, so later reads find it.
        exec("ALTER TABLE NORVA.CONFIG_NORVA RENAME TO CONFIG_NORVA_FORA");
        app_.destroyed.clear();
        EXPECT_FALSE(forms::user::click(d.B_SolicitacoesPendentes));
        exec("ALTER TABLE NORVA.CONFIG_NORVA_FORA RENAME TO CONFIG_NORVA");
        EXPECT_EQ(app_.destroyed, std::vector<std::string>{kPendentes});
        const auto shown = messages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].rfind("error: ", 0), 0u) << shown[0];
        // The failing window is never shown modally.
        for (const auto& line : app_.takeTranscript()) EXPECT_NE(line, std::string("modal ") + kPendentes);
    });
}

// Every test runs once on each backend, named after it.
INSTANTIATE_TEST_SUITE_P(Backends, MaterialFieldTest, reqtest::bothBackends(), reqtest::backendTestName);
