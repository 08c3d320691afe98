/*
 * Fills a freshly created database with synthetic ERP data for the demo or a benchmark. buildData
 * writes the reference tables first, then materials and stock, people, service orders, stock
 * movements, purchase orders, requisitions and attachments, and last the fixed cases, which make
 * no random draws. A World carries what later steps need from earlier ones. One Random engine is
 * passed along in a fixed order, so adding or moving a draw changes every row written after it.
 * Each table goes through an Inserter whose row() values follow its column list, and the returned
 * summary tells the caller where the sequences resume.
 */
#include "hostdb/build/DataBuilder.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "hostdb/HostDb.h"
#include "hostdb/build/Catalog.h"
#include "hostdb/build/DemoFacts.h"
#include "hostdb/build/Inserter.h"
#include "platform/db/sqlite/Statement.h"

namespace hostdb {
namespace {

using namespace facts;
using db::DateTime;
using Bytes = std::vector<std::uint8_t>;

// Span of the demo's requisition dates, and for every scale the span of service order openings and
// stock movement history; generatorScale falls back to it when no span is given.
constexpr int kHistoryDays = 400;
// Username of the approving manager: may request from every group, is the approver of refused and
// controlled requisitions and signs the block history.
constexpr const char* kApprover = "CARLOS.SOUZA";
// Username of a branch employee who may request only in families 1 and 2 and has NO_DELETE set.
// Not in World's employees, so no generated requisition is theirs.
constexpr const char* kClerk = "JOAO.LIMA";

// Thin wrapper over one mt19937. Each call builds a fresh distribution, so only the engine's state
// links one draw to the next. The standard library decides how engine output maps to values, so a
// seed reproduces the data only with the same library.
class Random {
  public:
    explicit Random(std::uint32_t seed) : engine_(seed) {}
    // Both bounds are inclusive: between(7, 9) yields 7, 8 or 9.
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine_); }
    double real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(engine_); }
    // real draws from [0, 1), so chance(1) is always true and chance(0) never is.
    bool chance(double p) { return real(0, 1) < p; }
    template <class T>
    const T& pick(const std::vector<T>& v) {
        // Precondition: v is not empty, since an empty vector would ask for a value between 0 and
        // -1.
        return v[static_cast<std::size_t>(between(0, static_cast<int>(v.size()) - 1))];
    }

  private:
    std::mt19937 engine_;
};

// The in-memory copy of a material row that later steps read. account is the group's account code,
// set after the materials are made; requisitions use it as their commitment.
struct Material {
    int code;
    int family, group;
    std::string unit;
    int identification;  // 0: none
    bool directApplication;
    int leadTime;
    int account;  // the group's
};

// A requestable stock row; material is a position in World::materials, not a material code.
struct StockRow {
    int warehouse;
    int material;  // index into materials
};

// username is empty for generated employees, and their requisitions then record kDemoUser as the
// user.
struct Employee {
    int code;
    int company;
    std::optional<int> costObject;
    std::string username;
};

// State handed from step to step. serviceOrders and serviceOrderOpened are parallel: entry k of
// each describes the same order.
struct World {
    std::vector<Material> materials;
    std::map<int, std::vector<StockRow>> stockByCompany;  // active rows of requestable materials
    std::vector<Employee> employees;
    std::vector<int> serviceOrders;  // sequential numbers
    std::vector<double> serviceOrderOpened;
};

// Warehouse codes carry their company in the tens digit: 22 gives company 2, 31 gives 3.
int companyOfWarehouse(int warehouse) { return warehouse / 10; }

// A day number on DateTime's days() scale: today's date minus daysAgo, plus a minute from 420 to
// 1079, i.e. 07:00 to 17:59. E.g. daysAgo 3 and minute 600 give floor(today) − 3 + 0.4167, 10:00
// three days back.
double dayAt(DateTime today, int daysAgo, Random& r) {
    // Office hours, to the minute.
    return std::floor(today.days()) - daysAgo + (r.between(7 * 60, 18 * 60 - 1)) / 1440.0;
}

// Calendar year of a day number; the decoded month and day are dropped.
int yearOf(double day) {
    int y = 0, m = 0, d = 0;
    DateTime(day).decode(y, m, d);
    return y;
}

// Four companies; only the head office and the branch are linked in FILIAL. kCompanyForbidden gets
// no warehouse and no stock here, and only the approver is given access to it.
void companies(sqlite3* db) {
    Inserter e(db, "NORVA_FIS.EMPRESA",
               {"CODIGO_EMPRESA", "RAZAO_SOCIAL", "NOME_FANTASIA", "CNPJ", "CIDADE", "UF"});
    e.row(kCompanyHead, "NORVA INDÚSTRIA METALÚRGICA S.A.", "NORVA METALÚRGICA", "12.345.678/0001-90",
          "SÃO PAULO", "SP");
    e.row(kCompanyBranch, "NORVA INDÚSTRIA METALÚRGICA S.A. - FILIAL CAMPINAS", "NORVA CAMPINAS",
          "12.345.678/0002-71", "CAMPINAS", "SP");
    e.row(kCompanyOther, "SÃO JOÃO COMÉRCIO DE FERRAGENS LTDA", "FERRAGENS SÃO JOÃO", "98.765.432/0001-10",
          "SÃO JOSÉ DOS CAMPOS", "SP");
    e.row(kCompanyForbidden, "METALÚRGICA VALE DO PARAÍBA LTDA", "METALÚRGICA VALE", "45.678.901/0001-23",
          "TAUBATÉ", "SP");
    Inserter f(db, "NORVA_FIS.FILIAL", {"CODIGO_EMPRESA", "CODIGO_EMPRESA_FILIAL"});
    f.row(kCompanyHead, kCompanyBranch);
}

// Eighteen active cost objects plus kCostObjectInactive with ATIVO 0. The first digit follows the
// company that people() lets use them: 1xx the head office, 2xx the branch, 3xx the other company.
void costObjects(sqlite3* db) {
    Inserter o(db, "NORVA_GER.OBJETO_CUSTO", {"CODIGO_OBJETO_CUSTO", "DESCRICAO", "ATIVO"});
    const std::vector<std::pair<int, const char*>> rows = {{110, "ADMINISTRAÇÃO GERAL"},
                                                           {111, "FINANCEIRO"},
                                                           {112, "RECURSOS HUMANOS"},
                                                           {113, "TECNOLOGIA DA INFORMAÇÃO"},
                                                           {114, "COMERCIAL"},
                                                           {120, "PRODUÇÃO - USINAGEM"},
                                                           {121, "PRODUÇÃO - SOLDAGEM"},
                                                           {122, "PRODUÇÃO - MONTAGEM"},
                                                           {123, "PRODUÇÃO - PINTURA"},
                                                           {130, "MANUTENÇÃO MECÂNICA"},
                                                           {131, "MANUTENÇÃO ELÉTRICA"},
                                                           {140, "QUALIDADE"},
                                                           {150, "LOGÍSTICA E EXPEDIÇÃO"},
                                                           {160, "ALMOXARIFADO"},
                                                           {210, "FILIAL CAMPINAS - ADMINISTRAÇÃO"},
                                                           {220, "FILIAL CAMPINAS - PRODUÇÃO"},
                                                           {310, "LOJA - VENDAS"},
                                                           {320, "LOJA - DEPÓSITO"}};
    for (const auto& [code, name] : rows) o.row(code, name, 1);
    o.row(kCostObjectInactive, "PROJETO EXPANSÃO 2019 (ENCERRADO)", 0);
}

// Chart of accounts for companies 1, 2 and 3. id is the row key, and conta is the account number,
// which repeats across companies. A parent of 0 is written as NULL. The cost-object links below go
// only to rows whose costCentre is 1 (ids 12, 13, 22, 19, 20 and 44).
void accounts(sqlite3* db) {
    struct Account {
        int id, conta, company;
        const char* classification;
        const char* name;
        int parent, costCentre;
    };
    const std::vector<Account> rows = {
        {1, 1100, 1, "1.1", "ATIVO CIRCULANTE", 0, 0},
        {2, 1140, 1, "1.1.04", "ESTOQUES", 1, 0},
        {3, 1141, 1, "1.1.04.01", "ESTOQUE DE MATERIAIS DE CONSUMO", 2, 0},
        {4, 1142, 1, "1.1.04.02", "ESTOQUE DE PEÇAS DE REPOSIÇÃO", 2, 0},
        {10, 3000, 1, "3", "CUSTOS E DESPESAS", 0, 0},
        {11, 3100, 1, "3.1", "CUSTOS DE PRODUÇÃO", 10, 0},
        {12, 3101, 1, "3.1.01", "MATERIAL DE CONSUMO - PRODUÇÃO", 11, 1},
        {13, 3102, 1, "3.1.02", "FERRAMENTAS E DISPOSITIVOS", 11, 1},
        {22, 3103, 1, "3.1.03", "ABRASIVOS E FERRAMENTAS DE CORTE", 11, 1},
        {14, 3200, 1, "3.2", "DESPESAS ADMINISTRATIVAS", 10, 0},
        {15, 3201, 1, "3.2.01", "MATERIAL DE ESCRITÓRIO", 14, 0},
        {16, 3202, 1, "3.2.02", "MATERIAL DE LIMPEZA E COPA", 14, 0},
        {17, 3203, 1, "3.2.03", "MATERIAL DE INFORMÁTICA", 14, 1},
        {18, 3300, 1, "3.3", "DESPESAS DE MANUTENÇÃO", 10, 0},
        {19, 3301, 1, "3.3.01", "PEÇAS E MATERIAIS DE MANUTENÇÃO", 18, 1},
        {20, 3302, 1, "3.3.02", "SERVIÇOS DE MANUTENÇÃO DE TERCEIROS", 18, 1},
        {21, 3303, 1, "3.3.03", "EQUIPAMENTOS DE PROTEÇÃO INDIVIDUAL", 18, 0},
        {30, 3204, 2, "3.2.04", "DESPESAS GERAIS DA FILIAL", 14, 0},
        {40, 3000, 3, "3", "CUSTOS E DESPESAS", 0, 0},
        {41, 3200, 3, "3.2", "DESPESAS ADMINISTRATIVAS", 40, 0},
        {42, 3201, 3, "3.2.01", "MATERIAL DE ESCRITÓRIO", 41, 0},
        {43, 3202, 3, "3.2.02", "MATERIAL DE LIMPEZA E COPA", 41, 0},
        {44, 3101, 3, "3.1.01", "MATERIAL DE CONSUMO", 40, 1},
        {45, 1100, 3, "1.1", "ATIVO CIRCULANTE", 0, 0},
        {46, 1141, 3, "1.1.04", "ESTOQUE DE MERCADORIAS", 45, 0},
    };
    Inserter c(db, "NORVA_FIS.CONTA_CONTABIL",
               {"CODIGO_CONTA_CONTABIL", "CONTA", "CODIGO_EMPRESA", "CLASSIFICACAO", "DESCRICAO",
                "CODIGO_CONTA_PAI", "POSSUI_CENTRO_CUSTO"});
    for (const auto& a : rows)
        c.row(a.id, a.conta, a.company, a.classification, a.name,
              a.parent ? std::optional<int>(a.parent) : std::nullopt, a.costCentre);
    Inserter link(db, "NORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO",
                  {"CODIGO_CONTA_CONTABIL", "CODIGO_OBJETO_CUSTO"});
    for (int oc : {120, 121, 122}) link.row(12, oc);
    link.row(13, 120);
    for (int oc : {120, 121}) link.row(22, oc);
    for (int oc : {130, 131}) link.row(19, oc);
    link.row(20, 130);
    link.row(44, 310);

    Inserter e(db, "NORVA_GER.EMPENHO", {"CODIGO_EMPENHO", "DESCRICAO", "ATIVO", "TIPO_EMPENHO_FINANCEIRO"});
    // One commitment per distinct account number across companies. The map sorts by number and
    // emplace keeps the first name seen, so 3101 takes company 1's name rather than company 3's,
    // and 1141 takes company 1's stock account name.
    std::map<int, const char*> commitments;
    for (const auto& a : rows) commitments.emplace(a.conta, a.name);
    for (const auto& [code, name] : commitments) e.row(code, name, 1, 1);
    e.row(kAccountInactive, "DESPESAS DIVERSAS (DESATIVADO)", 0, 1);
    e.row(3900, "PROVISÃO ORÇAMENTÁRIA", 1, 0);
}

// Eight warehouses: four of company 1, one of them inactive, and two each of companies 2 and 3,
// each tied to a cost object of its company.
void warehouses(sqlite3* db) {
    Inserter a(db, "NORVA_MAT.ALMOXARIFADO",
               {"CODIGO_ALMOXARIFADO", "NOME", "CODIGO_EMPRESA", "CODIGO_OBJETO_CUSTO", "ATIVO"});
    a.row(kWarehouseCentral, "ALMOXARIFADO CENTRAL", 1, 160, 1);
    a.row(kWarehouseMaintenance, "ALMOXARIFADO DA MANUTENÇÃO", 1, 130, 1);
    a.row(kWarehouseOffice, "ALMOXARIFADO DE ESCRITÓRIO", 1, 110, 1);
    a.row(kWarehouseInactive, "ALMOXARIFADO ANTIGO - GALPÃO 3", 1, 160, 0);
    a.row(kWarehouseBranch, "ALMOXARIFADO CAMPINAS", 2, 220, 1);
    a.row(22, "ALMOXARIFADO MANUTENÇÃO CAMPINAS", 2, 220, 1);
    a.row(kWarehouseOther, "ESTOQUE DA LOJA", 3, 310, 1);
    a.row(32, "DEPÓSITO DA LOJA", 3, 320, 1);
    Inserter e(db, "NORVA_MAT.ENDERECO_ALMOXARIFADO",
               {"ID_ENDERECO_ALMOXARIFADO", "CODIGO_ALMOXARIFADO", "DESCRICAO"});
    // Three addresses for each listed warehouse code, with id code × 100 + k; e.g. 1102 is "RUA B
    // - PRATELEIRA 02" of warehouse 11. Stock rows later point at code × 100 + 1..3, which exist
    // only for these codes.
    for (int w : {11, 12, 13, 14, 21, 22, 31, 32})
        for (int k = 1; k <= 3; ++k)
            e.row(w * 100 + k, w,
                  "RUA " + std::string(1, static_cast<char>('A' + k - 1)) + " - PRATELEIRA 0" +
                      std::to_string(k));
}

// Fourteen units, covering every unit code that the catalogue and the special materials use.
void units(sqlite3* db) {
    Inserter u(db, "NORVA_MAT.UNIDADE_MEDIDA", {"CODIGO_UNIDADE_MEDIDA", "DESCRICAO"});
    const std::vector<std::pair<const char*, const char*>> rows = {
        {"UN", "UNIDADE"},  {"PC", "PEÇA"}, {"CX", "CAIXA"}, {"PCT", "PACOTE"}, {"KG", "QUILOGRAMA"},
        {"L", "LITRO"},     {"M", "METRO"}, {"RL", "ROLO"},  {"PAR", "PAR"},    {"GL", "GALÃO"},
        {"RESMA", "RESMA"}, {"JG", "JOGO"}, {"H", "HORA"},   {"TB", "TAMBOR"}};
    for (const auto& [code, name] : rows) u.row(code, name);
    // Identification 3 keeps a material out of the requestable stock rows, and 2 and 4 make a
    // requisition need an approver.
    Inserter i(db, "NORVA_MAT.IDENTIFICACAO", {"CODIGO_IDENTIFICACAO", "DESCRICAO", "CONFIRMA", "COMPRA"});
    i.row(1, "MATERIAL DE CONSUMO", 0, 1);
    i.row(2, "MATERIAL CONTROLADO - REQUER APROVAÇÃO", 1, 1);
    i.row(3, "MATERIAL FORA DE LINHA - COMPRA NÃO PERMITIDA", 0, 0);
    i.row(4, "ATIVO IMOBILIZADO", 1, 1);
    i.row(5, "MATERIAL EM HOMOLOGAÇÃO", 2, 1);
}

// Writes the families, the catalogue's groups, the per-user request rights and the per-company
// stock accounts in one pass. (1, 4) and (9, 3) are inactive, the demo user may not request from
// (7, 3), and kClerk gets families 1 and 2 only.
void groups(sqlite3* db) {
    Inserter f(db, "NORVA_MAT.FAMILIA", {"CODIGO_FAMILIA", "NOME"});
    for (const auto& fam : catalog::families()) f.row(fam.code, fam.name);
    Inserter g(db, "NORVA_MAT.GRUPO",
               {"CODIGO_FAMILIA", "CODIGO_GRUPO", "NOME", "ATIVO", "CONTA_CONTABIL", "CODIGO_EMPENHO"});
    Inserter u(db, "NORVA_MAT.GRUPO_USUARIO",
               {"USUARIO", "CODIGO_FAMILIA", "CODIGO_GRUPO", "SOLICITA_COMPRA"});
    Inserter gc(db, "NORVA_MAT.GRUPO_CONTA_CONTABIL",
                {"CODIGO_FAMILIA", "CODIGO_GRUPO", "CODIGO_EMPRESA", "CONTA_ESTOQUE"});
    for (const auto& grp : catalog::groups()) {
        bool inactive = (grp.family == 1 && grp.group == 4) || (grp.family == 9 && grp.group == 3);
        g.row(grp.family, grp.group, grp.name, inactive ? 0 : 1, grp.account, grp.account);
        u.row(kDemoUser, grp.family, grp.group, grp.family == 7 && grp.group == 3 ? 0 : 1);
        u.row(kApprover, grp.family, grp.group, 1);
        if (grp.family <= 2) u.row(kClerk, grp.family, grp.group, 1);
        // Family 10, the services, keeps its request rights but gets no stock account.
        if (grp.family == 10) continue;
        bool parts = grp.family == 4 || grp.family == 5 || grp.family == 8;
        // Stock account for each company: row 4 for the spare-parts families 4, 5 and 8, row 3
        // otherwise; company 3 always uses row 46.
        gc.row(grp.family, grp.group, kCompanyHead, parts ? 4 : 3);
        gc.row(grp.family, grp.group, kCompanyOther, 46);
    }
    Inserter ge(db, "NORVA_MAT.GRUPO_OBJETO_EMPENHO",
                {"CODIGO_FAMILIA", "CODIGO_GRUPO", "CODIGO_EMPENHO", "CODIGO_OBJETO_CUSTO"});
    ge.row(8, 1, 3301, 130);
    ge.row(8, 1, 3101, 120);
    ge.row(4, 3, 3301, 131);
    // nullptr writes NULL, so this commitment link has no cost object.
    ge.row(3, 1, 3102, nullptr);
    ge.row(10, 1, 3302, 130);
}

// Home warehouse by family: families 1, 2 and 7 go to the office warehouse, family 6 to the
// central one, all others to maintenance.
int defaultWarehouse(int family) {
    if (family == 1 || family == 2 || family == 7) return kWarehouseOffice;
    if (family == 6) return kWarehouseCentral;
    return kWarehouseMaintenance;
}

// The materials of the catalogue, spread over the groups, then the special cases.
std::vector<Material> makeMaterials(const Scale& scale, Random& r) {
    std::vector<Material> out;
    const auto& groups = catalog::groups();
    std::vector<std::size_t> next(groups.size(), 0);
    int code = 1001;
    for (int made = 0; made < scale.materials; ++made) {
        std::size_t gi = static_cast<std::size_t>(made) % groups.size();
        const auto& g = groups[gi];
        if (g.family == 1 && g.group == 4 && next[gi] >= 2) gi = 0;  // the inactive groups stay small
        if (g.family == 9 && g.group == 3 && next[gi] >= 2) gi = 1;
        const auto& grp = groups[gi];
        next[gi]++;
        // A braced initialiser evaluates left to right, so the identification draw always comes
        // before the lead-time draw; about 8% of materials get identification 2.
        Material m{code++,           grp.family,       grp.group,  grp.unit, r.chance(0.08) ? 2 : 1,
                   grp.family == 10, r.between(3, 30), grp.account};
        out.push_back(m);
    }
    auto special = [&](int c, int family, int group, const char* unit, int identification, bool direct) {
        out.push_back(Material{c, family, group, unit, identification, direct, 10, 0});
    };
    special(kMaterialPlain, 1, 1, "RESMA", 1, false);
    special(kMaterialBlockedByHistory, 8, 1, "UN", 1, false);
    special(kMaterialBlockedBySituacao, 8, 1, "UN", 1, false);
    special(kMaterialReleasedAfterBlock, 8, 1, "UN", 1, false);
    special(kMaterialDirectApplication, 4, 3, "UN", 4, true);
    special(kMaterialService, 10, 1, "H", 1, true);
    special(kMaterialNotReleased, 3, 1, "UN", 1, false);
    special(kMaterialPurchaseForbidden, 9, 1, "L", 3, false);
    special(kMaterialNeedsApproval, 7, 1, "UN", 2, false);
    special(kMaterialNoDefaultUnit, 5, 1, "UN", 1, false);
    special(kMaterialInactiveGroup, 9, 3, "L", 1, false);
    special(kMaterialNoPermission, 7, 3, "UN", 1, false);
    special(kMaterialNoIdentification, 2, 1, "L", 0, false);
    // Every special material sits in a catalogue group, so each one gets that group's account in
    // place of the 0 written above.
    for (auto& m : out)
        for (const auto& g : groups)
            if (g.family == m.family && g.group == m.group) m.account = g.account;
    return out;
}

// Combines the group's words by serial: item serial % items, variant (serial / items) % variants,
// and from items × variants on a suffix REF. 1000 + serial / combos. In the first group (5 items,
// 4 variants) serial 7 gives "ENVELOPE PARDO RECICLADO" and serial 23 gives "BLOCO DE ANOTAÇÕES
// BRANCO - REF. 1001". A group missing from the catalogue yields "MATERIAL" and the code.
std::string materialName(const Material& m, int serial) {
    for (const auto& g : catalog::groups()) {
        if (g.family != m.family || g.group != m.group) continue;
        std::size_t combos = g.items.size() * g.variants.size();
        std::size_t k = static_cast<std::size_t>(serial);
        std::string name = std::string(g.items[k % g.items.size()]) + " " +
                           g.variants[(k / g.items.size()) % g.variants.size()];
        if (k >= combos) name += " - REF. " + std::to_string(1000 + k / combos);
        return name;
    }
    return "MATERIAL " + std::to_string(m.code);
}

// Writes each material, its unit conversions and its stock rows, and fills World::stockByCompany
// with the rows a requisition may use. Generated names count up per group through serials. Codes
// at or above kMaterialPlain are handled as the special cases: central warehouse, stock in the
// central, branch and other warehouses, and never a random inactive row.
void writeMaterials(sqlite3* db, World& w, DateTime today, Random& r) {
    Inserter mi(db, "NORVA_MAT.MATERIAL",
                {"CODIGO_MATERIAL", "NOME", "CODIGO_FAMILIA", "CODIGO_GRUPO", "CODIGO_ALMOXARIFADO",
                 "CODIGO_UNIDADE_MEDIDA", "CODIGO_IDENTIFICACAO", "APLICACAO_DIRETA", "TIPO_MATERIAL",
                 "DATA_VISTO", "SITUACAO", "LEAD_TIME", "ESTOQUE_MINIMO", "ESTOQUE_MAXIMO"});
    Inserter cu(db, "NORVA_MAT.CONVERSAO_UNIDADE",
                {"CODIGO_MATERIAL", "UNIDADE_MEDIDA_CONVERSAO", "FATOR_CONVERSAO", "UNIDADE_DEFAULT"});
    Inserter es(db, "NORVA_MAT.ESTOQUE",
                {"CODIGO_ALMOXARIFADO", "CODIGO_MATERIAL", "ID_ENDERECO_ALMOXARIFADO", "ESTOQUE_MINIMO",
                 "ESTOQUE_MAXIMO", "ATIVO"});
    std::map<std::pair<int, int>, int> serials;
    // DATA_VISTO falls 900 to 300 days before today: seen plus 0 to 600.
    const double seen = std::floor(today.days()) - 900;
    for (std::size_t i = 0; i < w.materials.size(); ++i) {
        const Material& m = w.materials[i];
        std::string name;
        switch (m.code) {
            case kMaterialPlain: name = "PAPEL SULFITE A4 75G - CAIXA COM 10 RESMAS"; break;
            case kMaterialBlockedByHistory: name = "ROLAMENTO AUTOCOMPENSADOR 22210 EK"; break;
            case kMaterialBlockedBySituacao: name = "ROLAMENTO AXIAL DE ESFERAS 51108"; break;
            case kMaterialReleasedAfterBlock: name = "ROLAMENTO DE AGULHAS NK 25/20"; break;
            case kMaterialDirectApplication: name = "MOTOR ELÉTRICO TRIFÁSICO 5 CV 4 POLOS"; break;
            case kMaterialService: name = "SERVIÇO DE USINAGEM DE EIXO SOB DESENHO"; break;
            case kMaterialNotReleased: name = "JOGO DE CHAVES TORX T10 A T50"; break;
            case kMaterialPurchaseForbidden: name = "ÓLEO DE TRANSFORMADOR ASCAREL"; break;
            case kMaterialNeedsApproval: name = "NOTEBOOK CORPORATIVO 14\" I5 16GB"; break;
            case kMaterialNoDefaultUnit: name = "TUBO DE COBRE FLEXÍVEL 3/8\""; break;
            case kMaterialInactiveGroup: name = "ÓLEO MINERAL ISOLANTE - LATA 18 L"; break;
            case kMaterialNoPermission: name = "ROTEADOR WI-FI CORPORATIVO"; break;
            case kMaterialNoIdentification: name = "LIMPA VIDROS - FRASCO 500 ML"; break;
            default: name = materialName(m, serials[{m.family, m.group}]++);
        }
        int warehouse = defaultWarehouse(m.family);
        if (m.code >= kMaterialPlain) warehouse = kWarehouseCentral;
        bool service = m.family == 10;
        // Minimum stock is 5 to 50 in steps of 5 and maximum is 4 × minimum + 20, e.g. 15 and 80;
        // services get 0 and 20.
        double minimum = service ? 0 : r.between(1, 10) * 5, maximum = minimum * 4 + 20;
        // A NULL DATA_VISTO marks kMaterialNotReleased and SITUACAO "B" marks
        // kMaterialBlockedBySituacao; every other material is "A".
        mi.row(
            m.code, name, m.family, m.group, warehouse, m.unit,
            m.identification ? std::optional<int>(m.identification) : std::nullopt,
            m.directApplication ? 1 : 0, service ? "S" : "M",
            m.code == kMaterialNotReleased ? std::nullopt : std::optional<double>(seen + r.between(0, 600)),
            m.code == kMaterialBlockedBySituacao ? "B" : "A", m.leadTime, minimum, maximum);
        // Every material but kMaterialNoDefaultUnit gets its own unit as default with factor 1. UN
        // materials also get CX with factor 12, not as default, and kMaterialNoDefaultUnit gets
        // only that CX row.
        if (m.code != kMaterialNoDefaultUnit) cu.row(m.code, m.unit, 1.0, 1);
        if (m.unit == std::string("UN") || m.code == kMaterialNoDefaultUnit) cu.row(m.code, "CX", 12.0, 0);

        // Stock rows: the default warehouse, the central one and, for most, the other companies'.
        std::vector<int> rows = {warehouse};
        // The draw order here is part of the seed's output: the central draw happens only for
        // materials housed elsewhere, and || skips a draw once the special code or family already
        // decides.
        if (warehouse != kWarehouseCentral && r.chance(0.5)) rows.push_back(kWarehouseCentral);
        if (m.code >= kMaterialPlain || r.chance(0.5)) rows.push_back(kWarehouseBranch);
        // Families 1, 2 and 7 and the special materials are always stocked by the other company,
        // the rest 20% of the time.
        if (m.family <= 2 || m.family == 7 || m.code >= kMaterialPlain || r.chance(0.2))
            rows.push_back(kWarehouseOther);
        for (int wh : rows) {
            // About 3% of generated stock rows are inactive. About 90% of all rows get one of
            // their warehouse's three addresses, and the rest get NULL.
            bool active = m.code >= kMaterialPlain || !r.chance(0.03);
            es.row(wh, m.code, r.chance(0.9) ? std::optional<int>(wh * 100 + r.between(1, 3)) : std::nullopt,
                   minimum, maximum, active ? 1 : 0);
            // Only active rows of purchasable materials in active groups that are none of the
            // blocking special cases join stockByCompany, the pool that movements, open orders and
            // requisitions draw from. A material can appear there once per warehouse, up to four
            // times.
            bool requestable = active && m.identification != 3 && m.code != kMaterialBlockedByHistory &&
                               m.code != kMaterialBlockedBySituacao && m.code != kMaterialNotReleased &&
                               m.code != kMaterialNoDefaultUnit && m.code != kMaterialInactiveGroup &&
                               m.code != kMaterialNoPermission && m.code != kMaterialNoIdentification &&
                               !(m.family == 1 && m.group == 4) && !(m.family == 9 && m.group == 3);
            if (requestable)
                w.stockByCompany[companyOfWarehouse(wh)].push_back(StockRow{wh, static_cast<int>(i)});
        }
    }
    // kMaterialBlockedByHistory was released 300 days ago and blocked again 40 days ago, so its
    // latest event is a block ("B"). kMaterialReleasedAfterBlock was blocked 200 days ago and
    // released 20 days ago ("D").
    Inserter h(db, "NORVA_MAT.HISTORICO_BLOQUEIO_MATERIAL",
               {"ID_HISTORICO_BLOQUEIO_MATERIAL", "CODIGO_MATERIAL", "TIPO", "DATA", "MOTIVO", "USUARIO"});
    const double t = std::floor(today.days());
    h.row(1, kMaterialBlockedByHistory, "D", t - 300, "LIBERADO APÓS HOMOLOGAÇÃO", kApprover);
    h.row(2, kMaterialReleasedAfterBlock, "B", t - 200, "FORNECEDOR EM ANÁLISE", kApprover);
    h.row(3, kMaterialBlockedByHistory, "B", t - 40, "PROBLEMA DE QUALIDADE NO LOTE", kApprover);
    h.row(4, kMaterialReleasedAfterBlock, "D", t - 20, "FORNECEDOR APROVADO", kApprover);
}

// Writes the three named users, then scale.employees generated ones coded from 10. They have no
// username, 60% go to the head office and 20% each to the branch and the other company, each with
// a cost object of its company. World::employees must start with the demo user because
// requisitions() takes front().
void people(sqlite3* db, World& w, const Scale& scale, Random& r) {
    Inserter f(db, "NORVA_RH.FUNCIONARIO",
               {"CODIGO_FUNCIONARIO", "NOME", "USERNAME", "CODIGO_EMPRESA", "CODIGO_OBJETO_CUSTO", "CARGO",
                "ALTERAR_EMPENHO_SOLICIT_COMPRA"});
    f.row(1, "ANA PAULA FERREIRA", kDemoUser, kCompanyHead, kCostObjectDemoUser, "ANALISTA DE SUPRIMENTOS",
          1);
    f.row(2, "CARLOS EDUARDO SOUZA", kApprover, kCompanyHead, 130, "GERENTE DE COMPRAS", 1);
    f.row(3, "JOÃO PEDRO LIMA", kClerk, kCompanyBranch, nullptr, "AUXILIAR ADMINISTRATIVO", 0);
    w.employees.push_back({1, kCompanyHead, kCostObjectDemoUser, kDemoUser});
    w.employees.push_back({2, kCompanyHead, 130, kApprover});
    const std::map<int, std::vector<int>> costObjects = {
        {1, {110, 111, 112, 113, 114, 120, 121, 122, 123, 130, 131, 140, 150, 160}},
        {2, {210, 220}},
        {3, {310, 320}}};
    const std::vector<const char*> roles = {
        "OPERADOR DE MÁQUINAS",      "MECÂNICO DE MANUTENÇÃO", "ELETRICISTA",
        "ASSISTENTE ADMINISTRATIVO", "SUPERVISOR DE PRODUÇÃO", "VENDEDOR",
        "TÉCNICO DE SEGURANÇA",      "INSPETOR DE QUALIDADE"};
    for (int i = 0; i < scale.employees; ++i) {
        int code = 10 + i;
        int company = r.chance(0.6) ? kCompanyHead : r.chance(0.5) ? kCompanyBranch : kCompanyOther;
        int oc = r.pick(costObjects.at(company));
        std::string name = std::string(r.pick(catalog::firstNames())) + " " + r.pick(catalog::lastNames()) +
                           " " + r.pick(catalog::lastNames());
        f.row(code, name, nullptr, company, oc, r.pick(roles), 0);
        w.employees.push_back({code, company, oc, ""});
    }
    // Extra cost objects that employee 1 may charge, the inactive one included.
    Inserter x(db, "NORVA_GER.OBJETO_CUSTO_FUNCIONARIO", {"CODIGO_OBJETO_CUSTO", "CODIGO_FUNCIONARIO"});
    x.row(120, 1);
    x.row(121, 1);
    x.row(kCostObjectInactive, 1);
    // A stock requisition takes its warehouse's cost object at every save, so the demo user may
    // use the central warehouse's; without it a saved stock requisition could not be changed.
    x.row(160, 1);
    x.row(131, 2);

    // kClerk has NO_DELETE set. The demo user and the approver may use companies 1 to 3, the
    // approver also kCompanyForbidden, and kClerk only the branch.
    Inserter u(db, "NORVA.USUARIO",
               {"USUARIO", "NOME", "CODIGO_EMPRESA_PADRAO", "NO_INSERT", "NO_UPDATE", "NO_DELETE"});
    u.row(kDemoUser, "ANA PAULA FERREIRA", kCompanyHead, 0, 0, 0);
    u.row(kApprover, "CARLOS EDUARDO SOUZA", kCompanyHead, 0, 0, 0);
    u.row(kClerk, "JOÃO PEDRO LIMA", kCompanyBranch, 0, 0, 1);
    Inserter ue(db, "NORVA.USUARIO_EMPRESA", {"USUARIO", "CODIGO_EMPRESA"});
    for (int c : {1, 2, 3}) {
        ue.row(kDemoUser, c);
        ue.row(kApprover, c);
    }
    ue.row(kApprover, kCompanyForbidden);
    ue.row(kClerk, kCompanyBranch);
}

// Service orders numbered from 5001, opened in even steps from 400 days back towards today; with
// 22 orders the last opens 400 − 21 × 400 / 22 = 19 days back. Orders older than 30 days close 1
// to 25 days after opening 70% of the time, and failing that ones older than 10 days are
// pre-closed 1 to 8 days after opening 20% of the time, so both dates stay before today.
void serviceOrders(sqlite3* db, World& w, const Scale& scale, DateTime today, Random& r) {
    Inserter o(db, "NORVA_MAN.ORDEM_SERVICO",
               {"SEQUENCIAL_ORDEM_SERVICO", "CODIGO_EMPRESA", "DESCRICAO_ORDEM_SERVICO", "DATA_ABERTURA",
                "DATA_PRE_ENCERRAMENTO", "DATA_ENCERRAMENTO"});
    const std::vector<const char*> kinds = {"MANUTENÇÃO CORRETIVA", "MANUTENÇÃO PREVENTIVA", "REFORMA",
                                            "INSPEÇÃO PREDITIVA"};
    for (int i = 0; i < scale.serviceOrders; ++i) {
        int seq = 5001 + i;
        // Older orders first; the newest ones are still open.
        int daysAgo =
            kHistoryDays - static_cast<int>(static_cast<long long>(i) * kHistoryDays / scale.serviceOrders);
        double opened = dayAt(today, daysAgo, r);
        std::string text = std::string(r.pick(kinds)) + " - " + r.pick(catalog::equipment()) + " 0" +
                           std::to_string(r.between(1, 9));
        std::optional<double> pre, closed;
        if (daysAgo > 30 && r.chance(0.7))
            closed = opened + r.between(1, 25);
        else if (daysAgo > 10 && r.chance(0.2))
            pre = opened + r.between(1, 8);
        o.row(seq, r.chance(0.8) ? kCompanyHead : kCompanyBranch, text, opened, pre, closed);
        w.serviceOrders.push_back(seq);
        w.serviceOrderOpened.push_back(opened);
    }
}

// For each requestable non-service stock row, in company order: a receipt "E" of 40 to 120 every
// 30 days from 400 down to 10 days back, 14 in all. Each is followed by three issues "S" 3, 12 and
// 21 days later, clamped at today, of 1 up to a quarter of the receipt. One price serves all of a
// row's movements. Ids run from 1.
void movements(sqlite3* db, const World& w, DateTime today, Random& r) {
    Inserter mv(db, "NORVA_MAT.MOVIMENTO_ESTOQUE",
                {"ID_MOVIMENTO_ESTOQUE", "CODIGO_EMPRESA", "CODIGO_ALMOXARIFADO", "CODIGO_MATERIAL", "DATA",
                 "TIPO", "QUANTIDADE", "VALOR_UNITARIO", "DOCUMENTO"});
    long long id = 1;
    std::vector<StockRow> rows;
    for (const auto& [company, list] : w.stockByCompany) rows.insert(rows.end(), list.begin(), list.end());
    for (const auto& row : rows) {
        const Material& m = w.materials[static_cast<std::size_t>(row.material)];
        if (m.family == 10) continue;
        double price = r.between(200, 50000) / 100.0;
        int company = companyOfWarehouse(row.warehouse);
        for (int daysAgo = kHistoryDays; daysAgo >= 0; daysAgo -= 30) {
            int lot = r.between(40, 120);
            mv.row(id++, company, row.warehouse, m.code, dayAt(today, daysAgo, r), "E", lot, price,
                   "NF " + std::to_string(r.between(1000, 99999)));
            for (int k = 0; k < 3; ++k) {
                int ago = std::max(0, daysAgo - 3 - k * 9);
                mv.row(id++, company, row.warehouse, m.code, dayAt(today, ago, r), "S", r.between(1, lot / 4),
                       price, "RM " + std::to_string(r.between(100, 9999)));
            }
        }
    }
}

// Counters shared by open orders and requisitions: item ids and process numbers rise across both,
// while order numbers restart at 1 in each year.
struct Purchasing {
    Inserter orders, items;
    long long nextItem = 1;
    std::map<int, int> nextOrder;  // per year
    long long nextProcess = 1;
    Purchasing(sqlite3* db)
        : orders(db, "NORVA_MAT.ORDEM_COMPRA",
                 {"ANO_ORDEM_COMPRA", "NUMERO_ORDEM_COMPRA", "CODIGO_EMPRESA", "DATA_EMISSAO", "FORNECEDOR",
                  "SITUACAO"}),
          items(db, "NORVA_MAT.ITEM_COMPRA",
                {"ID_ITEM_COMPRA", "ANO_PROCESSO", "NUMERO_PROCESSO", "CODIGO_MATERIAL", "QUANTIDADE",
                 "QUANTIDADE_RECEBIDA", "VALOR_UNITARIO", "ANO_ORDEM_COMPRA", "NUMERO_ORDEM_COMPRA"}) {}

    // Writes one order dated at the start of its day and returns (year, number). A year's first
    // order gets 1 because the map's new entry starts at 0. "A" marks an open order, "E" any
    // other.
    std::pair<int, int> order(int company, double day, bool open, Random& r) {
        int year = yearOf(day);
        int number = ++nextOrder[year];
        orders.row(year, number, company, std::floor(day), r.pick(catalog::suppliers()), open ? "A" : "E");
        return {year, number};
    }
};

// The stock row of the plain material in a company, so it has orders and pending requisitions.
const StockRow& plainRow(const World& w, int company) {
    const auto& list = w.stockByCompany.at(company);
    for (const auto& row : list)
        if (w.materials[static_cast<std::size_t>(row.material)].code == kMaterialPlain) return row;
    return list.front();
}

// Open orders cycle through companies 1, 2 and 3, and the first three use the plain material so
// each company has one. Each is dated 1 to 40 days back and takes its own process number, and half
// the time half its quantity is received.
void openOrders(Purchasing& p, const World& w, const Scale& scale, DateTime today, Random& r) {
    for (int i = 0; i < scale.openOrders; ++i) {
        const auto& list = w.stockByCompany.at(i % 3 + 1);
        const StockRow& row = i < 3 ? plainRow(w, i % 3 + 1) : r.pick(list);
        const Material& m = w.materials[static_cast<std::size_t>(row.material)];
        double day = dayAt(today, r.between(1, 40), r);
        auto [year, number] = p.order(companyOfWarehouse(row.warehouse), day, true, r);
        double quantity = r.between(10, 100);
        p.items.row(p.nextItem++, year, static_cast<long long>(p.nextProcess++), m.code, quantity,
                    r.chance(0.5) ? quantity / 2 : 0.0, r.between(200, 50000) / 100.0, year, number);
    }
}

// The lifecycle a generated requisition is given; the newest six requisitions take all six values
// in turn.
enum class Situation { Awaiting, Approved, Refused, InPurchase, Bought, WrittenOff };

// One uniform draw by age. Under 15 days: 35% awaiting, 45% approved, 5% refused, 15% in purchase.
// From 15 to 59 days: 5, 30, 10 and 25%, then 30% bought. From 60 days: 2% awaiting, 10% approved,
// 8% refused, 30% bought, 50% written off.
Situation situationFor(int daysAgo, Random& r) {
    double x = r.real(0, 1);
    if (daysAgo < 15) {
        if (x < 0.35) return Situation::Awaiting;
        if (x < 0.80) return Situation::Approved;
        if (x < 0.85) return Situation::Refused;
        return Situation::InPurchase;
    }
    if (daysAgo < 60) {
        if (x < 0.05) return Situation::Awaiting;
        if (x < 0.35) return Situation::Approved;
        if (x < 0.45) return Situation::Refused;
        if (x < 0.70) return Situation::InPurchase;
        return Situation::Bought;
    }
    if (x < 0.02) return Situation::Awaiting;
    if (x < 0.12) return Situation::Approved;
    if (x < 0.20) return Situation::Refused;
    if (x < 0.50) return Situation::Bought;
    return Situation::WrittenOff;
}

// Remarks that about 40% of the generated requisitions carry.
const std::vector<const char*>& remarks() {
    static const std::vector<const char*> v = {"Reposição de estoque do setor.",
                                               "Urgente: equipamento parado.",
                                               "Conforme orçamento anexo.",
                                               "Compra prevista no orçamento do mês.",
                                               "Entregar na portaria 2, aos cuidados do solicitante.",
                                               "Material para a parada programada de manutenção."};
    return v;
}

// Writes the requisitions; `years` receives the year of each number (index number - 1).
// FORMA 2 with a service order opened by then for some direct applications, 3 for a few others.
struct Origin {
    // Set only together with form 2.
    std::optional<int> serviceOrder;
    int form = 1;
};

// A type-2 requisition draws a service order half the time. It keeps the order, with FORMA 2, only
// if the order was opened by the requisition's date; otherwise FORMA stays 1. Any other
// requisition, including a type 2 that lost the first draw, gets FORMA 3 5% of the time.
Origin originFor(int type, double date, const World& w, Random& r) {
    Origin o;
    if (type == 2 && r.chance(0.5) && !w.serviceOrders.empty()) {
        std::size_t k = static_cast<std::size_t>(r.between(0, static_cast<int>(w.serviceOrders.size()) - 1));
        if (w.serviceOrderOpened[k] <= date) {
            o.serviceOrder = w.serviceOrders[k];
            o.form = 2;
        }
    } else if (r.chance(0.05)) {
        o.form = 3;
    }
    return o;
}

// The three approval columns, each written as NULL when unset.
struct Approval {
    std::optional<std::string> approved;
    std::optional<double> approvedOn;
    std::optional<std::string> approver;
};

// "P" has no approver and no date, "N" has the approver but no date, and every other situation is
// "S". When the material needs approval, "S" gets the approver and a date 1 to 3 days after the
// request, capped at today. Otherwise the request's own day and no approver.
Approval approvalFor(Situation sit, bool needsApproval, double date, double today, Random& r) {
    Approval a;
    switch (sit) {
        case Situation::Awaiting: a.approved = "P"; break;
        case Situation::Refused:
            a.approved = "N";
            a.approver = kApprover;
            break;
        default:
            a.approved = "S";
            if (needsApproval) {
                a.approver = kApprover;
                a.approvedOn = std::min(today, std::floor(date) + r.between(1, 3));
            } else {
                a.approvedOn = std::floor(date);
            }
    }
    return a;
}

// What purchasing made of a requisition: its process and item, and when it was written off.
struct Purchase {
    // processNumber can be 0 without a year; item is set exactly when processYear is.
    std::optional<int> processYear, processNumber;
    std::optional<long long> item;
    std::optional<double> writtenOff;
};

// What purchaseFor needs of a requisition; today is already floored to the day.
struct Requested {
    Situation sit;
    int company, year;
    double date, today;
    int material;
    double quantity;
};

// 10% of approved requisitions get process number 0 and no year. Bought ones and 80% of
// written-off ones are purchased; these and in-purchase ones get a process of their year and a new
// item. The process number advances only 30% of the time, so about three consecutive items share a
// process. Purchases get an order 5 to 20 days after the request, capped at today.
Purchase purchaseFor(const Requested& q, Purchasing& p, Random& r) {
    Purchase out;
    const double t = q.today;
    if (q.sit == Situation::Approved && r.chance(0.1)) out.processNumber = 0;
    const bool purchased = q.sit == Situation::Bought || (q.sit == Situation::WrittenOff && !r.chance(0.2));
    if (q.sit == Situation::InPurchase || purchased) {
        out.processYear = q.year;
        out.processNumber = static_cast<int>(p.nextProcess);
        if (r.chance(0.3)) p.nextProcess++;
        out.item = p.nextItem++;
        std::optional<int> orderYear, orderNumber;
        double price = r.between(200, 50000) / 100.0;
        double received = 0;
        if (purchased) {
            double ordered = std::min(t, std::floor(q.date) + r.between(5, 20));
            // The order stays open with nothing received if the requisition is bought and ordered
            // less than 45 days before today; otherwise the whole quantity counts as received.
            bool open = q.sit == Situation::Bought && t - ordered < 45;
            auto [oy, on] = p.order(q.company, ordered, open, r);
            orderYear = oy;
            orderNumber = on;
            received = open ? 0 : q.quantity;
            // A purchased written-off requisition is written off 5 to 30 days after its order,
            // capped at today.
            if (q.sit == Situation::WrittenOff) out.writtenOff = std::min(t, ordered + r.between(5, 30));
        }
        p.items.row(*out.item, *out.processYear, *out.processNumber, q.material, q.quantity, received, price,
                    orderYear, orderNumber);
    } else if (q.sit == Situation::WrittenOff) {
        out.writtenOff = std::min(t, std::floor(q.date) + r.between(10, 40));
    }
    return out;
}

// The demo's requisitions, with every column they are written with, in the order of row()'s values.
Inserter requisitionInserter(sqlite3* db) {
    return Inserter(db, "NORVA_MAT.SOLICITACAO_COMPRA",
                    {"ANO_SOLICITACAO",
                     "NUMERO_SOLICITACAO",
                     "CODIGO_EMPRESA",
                     "TIPO",
                     "DATA",
                     "CODIGO_MATERIAL",
                     "QUANTIDADE",
                     "CODIGO_UNIDADE_MEDIDA",
                     "MARCA",
                     "PREVISAO_ENTREGA",
                     "OBSERVACAO",
                     "USO_INTERNO",
                     "PRIORIDADE",
                     "FORMA",
                     "CODIGO_ALMOXARIFADO",
                     "CODIGO_FUNCIONARIO",
                     "CODIGO_OBJETO_CUSTO_ORCAMENTO",
                     "CODIGO_OBJETO_CUSTO",
                     "CODIGO_EMPENHO",
                     "SEQUENCIAL_ORDEM_SERVICO",
                     "APROVADO",
                     "DATA_APROVACAO",
                     "AUTORIZANTE",
                     "CODIGO_USUARIO",
                     "ANO_PROCESSO",
                     "NUMERO_PROCESSO",
                     "DATA_BAIXA",
                     "ID_ITEM_COMPRA"});
}

// Writes scale.requisitions requisitions numbered from 1 and returns the last number; years gets
// one entry per number.
long long requisitions(sqlite3* db, World& w, const Scale& scale, DateTime today, Random& r, Purchasing& p,
                       std::vector<int>& years) {
    Inserter s = requisitionInserter(db);
    // Oldest first, so the numbers rise with the dates as the sequence hands them out.
    std::vector<int> ages(static_cast<std::size_t>(scale.requisitions));
    // Ages fall in [0, requisitionDays − 1], so requisitionDays must be at least 1.
    for (auto& a : ages) a = r.between(0, scale.requisitionDays - 1);
    std::sort(ages.begin(), ages.end(), std::greater<>());
    std::map<int, std::vector<const Employee*>> staff;
    for (const auto& e : w.employees) staff[e.company].push_back(&e);
    // Employee 1, the demo user, because people() pushes it first.
    const Employee& demo = w.employees.front();
    const double t = std::floor(today.days());

    long long number = 0;
    for (std::size_t i = 0; i < ages.size(); ++i) {
        // The last six indexes are forced to situations 5 down to 0: WrittenOff at size − 6,
        // Awaiting at the last. With fewer than six requisitions only the first size situations
        // appear, so a single requisition is Awaiting.
        const int age = ages[i];
        // Make sure each situation appears even in a small database.
        Situation sit =
            i + 6 >= ages.size() ? static_cast<Situation>(ages.size() - 1 - i) : situationFor(age, r);
        // Head office 55%, branch 0.45 × 0.55 ≈ 25%, other ≈ 20%. The chosen company's pool must
        // not be empty, since operator[] creates an empty list that pick cannot draw from.
        int company = r.chance(0.55) ? kCompanyHead : r.chance(0.55) ? kCompanyBranch : kCompanyOther;
        const auto& pool = w.stockByCompany[company];
        // Index 0 and every 97th index after it use the plain material, so it has pending
        // requisitions in each company.
        const StockRow& row = (i % 97 == 0) ? plainRow(w, company) : r.pick(pool);
        const Material& m = w.materials[static_cast<std::size_t>(row.material)];
        // Bought and written-off requisitions are dated at least 30 days back.
        int effectiveAge =
            (sit == Situation::Bought || sit == Situation::WrittenOff) ? std::max(age, 30) : age;
        const double date = dayAt(today, effectiveAge, r);
        const int year = yearOf(date);
        // 40% belong to the demo user; the rest come from the company's staff, which for companies
        // 2 and 3 holds only generated employees and so must not be empty.
        const Employee& who = r.chance(0.4) ? demo : *r.pick(staff[company]);
        // Direct-application materials always make type 2, other materials 8% of the time.
        const int type = m.directApplication || r.chance(0.08) ? 2 : 1;
        const Origin origin = originFor(type, date, w, r);
        // Materials in L, M or KG take halves from 1 to 200; the rest take whole numbers from 1 to
        // 40.
        double quantity =
            (m.unit == std::string("L") || m.unit == std::string("M") || m.unit == std::string("KG"))
                ? r.between(2, 400) / 2.0
                : r.between(1, 40);
        // Identifications 2 and 4 need an approver.
        const bool needsApproval = m.identification == 2 || m.identification == 4;
        const Approval approval = approvalFor(sit, needsApproval, date, t, r);
        const Purchase purchase = purchaseFor({sit, company, year, date, t, m.code, quantity}, p, r);
        // number counts from 1, and years[number − 1] holds this requisition's year.
        number++;
        years.push_back(year);
        // The delivery forecast is the request's day plus the lead time. The commitment is the
        // material's account, except type 2 in family 8, which uses 3301. The recorded user is the
        // employee's username, or kDemoUser when it is empty.
        s.row(year, number, company, type, date, m.code, quantity, m.unit,
              r.chance(0.3) ? std::optional<std::string>(r.pick(catalog::brands())) : std::nullopt,
              std::floor(date) + m.leadTime,
              r.chance(0.4) ? std::optional<std::string>(r.pick(remarks())) : std::nullopt,
              r.chance(0.1) ? std::optional<std::string>("Centro de custo conferido pelo almoxarifado.")
                            : std::nullopt,
              r.chance(0.1) ? 1 : 0, origin.form, row.warehouse, who.code, who.costObject, who.costObject,
              type == 1 ? m.account : (m.family == 8 ? 3301 : m.account), origin.serviceOrder,
              approval.approved, approval.approvedOn, approval.approver,
              who.username.empty() ? std::string(kDemoUser) : who.username, purchase.processYear,
              purchase.processNumber, purchase.writtenOff, purchase.item);
    }
    return number;
}

// The detail window's cases of DemoFacts.h, numbered after `last`; returns the last number.
long long detailCases(sqlite3* db, const World& w, long long last, DateTime today) {
    Inserter s = requisitionInserter(db);
    const double day = std::floor(today.days());
    const int year = yearOf(day);
    int paperAccount = 0, notebookAccount = 0;
    for (const auto& m : w.materials) {
        if (m.code == kMaterialPlain) paperAccount = m.account;
        if (m.code == kMaterialNeedsApproval) notebookAccount = m.account;
    }
    // With no generated service orders the first case's order is written as NULL.
    const std::optional<int> order = w.serviceOrders.empty()
                                         ? std::nullopt
                                         : std::optional<int>(w.serviceOrders.back());  // the newest: open
    const std::optional<int> noProcess;
    s.row(year, last + 1, kCompanyHead, 2, day + 8.5 / 24, kMaterialDirectApplication, 1.0, "UN", "WEG",
          day + 10, "Motor da ponte rolante 2 queimado; substituição urgente.", nullptr, 1, 2,
          kWarehouseCentral, 1, 121, 121, kAccountTwoCostObjects, order, "P", nullptr, nullptr, kDemoUser,
          noProcess, noProcess, nullptr, nullptr);
    s.row(year, last + 2, kCompanyHead, 1, day + 9.25 / 24, kMaterialPlain, 5.0, "RESMA", nullptr, day + 10,
          "Reposição do estoque de papel do escritório.", nullptr, 0, 1, kWarehouseCentral, 1,
          kCostObjectDemoUser, kCostObjectDemoUser, paperAccount, std::optional<int>(), "S", day, nullptr,
          kDemoUser, noProcess, noProcess, nullptr, nullptr);
    s.row(year, last + 3, kCompanyHead, 1, day + 10.0 / 24, kMaterialNeedsApproval, 2.0, "UN", "DELL",
          day + 10, "Notebooks para a equipe de projetos.", "Cotação em andamento.", 0, 1, kWarehouseCentral,
          1, kCostObjectDemoUser, kCostObjectDemoUser, notebookAccount, std::optional<int>(), "P", nullptr,
          nullptr, kDemoUser, std::optional<int>(year), std::optional<int>(kProcessOfDetailCase), nullptr,
          nullptr);
    // The caller resumes the sequence after this number, so kDetailCases has to match the rows
    // written here.
    return last + kDetailCases;
}

// Attachment i goes on requisition last − 3i, but never below 1; with 600 requisitions attachment
// 0 sits on 600 and attachment 29 on 513. Once that count falls below 1, the rest all land on
// requisition 1. Bodies rotate, odd ones carry a remark, about 70% go to the supplier, and dates
// fall 0 to 5 days back. Ids start at 1, and with no requisitions none are written.
long long attachments(sqlite3* db, const Scale& scale, const std::vector<int>& years, DateTime today,
                      Random& r) {
    Inserter a(db, "NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS",
               {"ID_SOLICITACAO_COMPRA_ANEXOS", "ANO_SOLICITACAO", "NUMERO_SOLICITACAO", "NOME_ARQUIVO",
                "OBSERVACAO", "ANEXO", "ENVIAR_FORNECEDOR", "USUARIO", "DATA"});
    const std::string pdf =
        "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
        "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";
    const std::string techSheet =
        "Especificação técnica\nMaterial conforme norma ABNT NBR 5410.\nEntrega em embalagem original.\n";
    const std::vector<std::pair<const char*, const std::string*>> files = {
        {"Orçamento final.pdf", &pdf},
        {"Especificação técnica.txt", &techSheet},
        {"Desenho do eixo.pdf", &pdf}};
    long long id = 0;
    const long long last = static_cast<long long>(years.size());
    // The attachments go to the newest requisitions.
    for (int i = 0; i < scale.attachments && last > 0; ++i) {
        long long number = std::max<long long>(1, last - i * 3);
        const auto& [name, content] = files[static_cast<std::size_t>(i) % files.size()];
        std::vector<std::uint8_t> bytes(content->begin(), content->end());
        a.row(++id, years[static_cast<std::size_t>(number - 1)], number, name,
              i % 2 ? std::optional<std::string>("Enviado pelo fornecedor") : std::nullopt, bytes,
              r.chance(0.7) ? 1 : 0, kDemoUser, std::floor(today.days()) - r.between(0, 5));
    }
    return id;
}

// Two files on the detail cases' newest requisition (the one in a purchase process), so that its
// page "Anexos" shows what a user attaches; ids follow `lastId`. Returns the last id.
long long detailCaseAttachments(sqlite3* db, long long lastId, long long number, DateTime today) {
    Inserter a(db, "NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS",
               {"ID_SOLICITACAO_COMPRA_ANEXOS", "ANO_SOLICITACAO", "NUMERO_SOLICITACAO", "NOME_ARQUIVO",
                "OBSERVACAO", "ANEXO", "ENVIAR_FORNECEDOR", "USUARIO", "DATA"});
    const double day = std::floor(today.days());
    const std::string quote = "Cotação de 2 notebooks DELL, 14 polegadas, 16 GB.\n";
    const std::string especificacao =
        "Especificação: processador de 8 núcleos, garantia de 3 anos no local.\n";
    a.row(lastId + 1, yearOf(day), number, "Orçamento final.pdf",
          std::optional<std::string>("Cotação do fornecedor"),
          std::vector<std::uint8_t>(quote.begin(), quote.end()), 1, kDemoUser, day - 1);
    a.row(lastId + 2, yearOf(day), number, "Especificação técnica.txt", nullptr,
          std::vector<std::uint8_t>(especificacao.begin(), especificacao.end()), 0, kDemoUser, day);
    return lastId + 2;
}

// The materials that the material field's checks need beyond the catalogue's: written last and
// without random draws, so that the generated rows before them stay as they were.
void materialFieldCases(sqlite3* db, DateTime today) {
    const double t = std::floor(today.days());
    Inserter g(db, "NORVA_MAT.GRUPO",
               {"CODIGO_FAMILIA", "CODIGO_GRUPO", "NOME", "ATIVO", "CONTA_CONTABIL", "CODIGO_EMPENHO"});
    g.row(kFamilyWithoutAccounts, kGroupWithoutAccounts, "MOTORES E ACIONAMENTOS", 1, nullptr, nullptr);
    Inserter u(db, "NORVA_MAT.GRUPO_USUARIO",
               {"USUARIO", "CODIGO_FAMILIA", "CODIGO_GRUPO", "SOLICITA_COMPRA"});
    u.row(kDemoUser, kFamilyWithoutAccounts, kGroupWithoutAccounts, 1);
    u.row(kApprover, kFamilyWithoutAccounts, kGroupWithoutAccounts, 1);

    Inserter m(db, "NORVA_MAT.MATERIAL",
               {"CODIGO_MATERIAL", "NOME", "CODIGO_FAMILIA", "CODIGO_GRUPO", "CODIGO_ALMOXARIFADO",
                "CODIGO_UNIDADE_MEDIDA", "CODIGO_IDENTIFICACAO", "APLICACAO_DIRETA", "TIPO_MATERIAL",
                "DATA_VISTO", "SITUACAO", "LEAD_TIME", "ESTOQUE_MINIMO", "ESTOQUE_MAXIMO"});
    m.row(kMaterialNoUnit, "GUARDANAPO DE PAPEL FOLHA DUPLA - FARDO", 2, 2, kWarehouseCentral, nullptr, 1, 0,
          "M", t - 500, "A", 10, 5.0, 40.0);
    m.row(kMaterialOneWarehouse, "CORREIA EM V A-60", 8, 2, kWarehouseMaintenance, "UN", 1, 0, "M", t - 500,
          "A", 10, 4.0, 20.0);
    m.row(kMaterialGroupWithoutAccounts, "REDUTOR DE VELOCIDADE COAXIAL 1:40", kFamilyWithoutAccounts,
          kGroupWithoutAccounts, kWarehouseCentral, "UN", 1, 1, "M", t - 500, "A", 10, 0.0, 2.0);
    Inserter cu(db, "NORVA_MAT.CONVERSAO_UNIDADE",
                {"CODIGO_MATERIAL", "UNIDADE_MEDIDA_CONVERSAO", "FATOR_CONVERSAO", "UNIDADE_DEFAULT"});
    cu.row(kMaterialOneWarehouse, "UN", 1.0, 1);
    cu.row(kMaterialGroupWithoutAccounts, "UN", 1.0, 1);
    Inserter es(db, "NORVA_MAT.ESTOQUE",
                {"CODIGO_ALMOXARIFADO", "CODIGO_MATERIAL", "ID_ENDERECO_ALMOXARIFADO", "ESTOQUE_MINIMO",
                 "ESTOQUE_MAXIMO", "ATIVO"});
    for (int wh : {kWarehouseCentral, kWarehouseBranch, kWarehouseOther})
        es.row(wh, kMaterialNoUnit, nullptr, 5.0, 40.0, 1);
    es.row(kWarehouseMaintenance, kMaterialOneWarehouse, kWarehouseMaintenance * 100 + 2, 4.0, 20.0, 1);
    es.row(kWarehouseCentral, kMaterialGroupWithoutAccounts, nullptr, 0.0, 2.0, 1);

    // The belt's stock: a receipt two months ago, issues last month and this month.
    long long next = 1;
    {
        // Movement ids continue after the highest one already written; an empty table starts them
        // at 1.
        db::sqlite::RawStatement last(
            db, "SELECT COALESCE(MAX(ID_MOVIMENTO_ESTOQUE), 0) + 1 FROM NORVA_MAT.MOVIMENTO_ESTOQUE");
        if (last.step()) next = sqlite3_column_int64(last.get(), 0);
    }
    Inserter mv(db, "NORVA_MAT.MOVIMENTO_ESTOQUE",
                {"ID_MOVIMENTO_ESTOQUE", "CODIGO_EMPRESA", "CODIGO_ALMOXARIFADO", "CODIGO_MATERIAL", "DATA",
                 "TIPO", "QUANTIDADE", "VALOR_UNITARIO", "DOCUMENTO"});
    const int company = companyOfWarehouse(kWarehouseMaintenance);
    // The belt's balance: 30 received, 6 and 2 issued, 22 left.
    mv.row(next, company, kWarehouseMaintenance, kMaterialOneWarehouse, t - 62 + 0.4, "E", 30.0, 48.9,
           "NF 77120");
    mv.row(next + 1, company, kWarehouseMaintenance, kMaterialOneWarehouse, t - 35 + 0.6, "S", 6.0, 48.9,
           "RM 4410");
    mv.row(next + 2, company, kWarehouseMaintenance, kMaterialOneWarehouse, t + 0.3, "S", 2.0, 48.9,
           "RM 4521");
}

// The cases of the filled requisition and of the service-order field: written last, without
// random draws, so that the generated rows before them stay as they were.
void creationCases(sqlite3* db, DateTime today) {
    const double t = std::floor(today.days());
    // The commitment is a leaf account of company 1 without cost centre.
    Inserter c(db, "NORVA_FIS.CONTA_CONTABIL",
               {"CODIGO_CONTA_CONTABIL", "CONTA", "CODIGO_EMPRESA", "CLASSIFICACAO", "DESCRICAO",
                "CODIGO_CONTA_PAI", "POSSUI_CENTRO_CUSTO"});
    c.row(24, kCommitmentOfGroup, kCompanyHead, "3.3.04", "CONSERVAÇÃO E REPAROS PREDIAIS", 18, 0);
    Inserter e(db, "NORVA_GER.EMPENHO", {"CODIGO_EMPENHO", "DESCRICAO", "ATIVO", "TIPO_EMPENHO_FINANCEIRO"});
    e.row(kCommitmentOfGroup, "CONSERVAÇÃO E REPAROS PREDIAIS", 1, 1);
    Inserter f(db, "NORVA_MAT.FAMILIA", {"CODIGO_FAMILIA", "NOME"});
    f.row(kFamilyGroupCommitment, "MANUTENÇÃO PREDIAL");
    Inserter g(db, "NORVA_MAT.GRUPO",
               {"CODIGO_FAMILIA", "CODIGO_GRUPO", "NOME", "ATIVO", "CONTA_CONTABIL", "CODIGO_EMPENHO"});
    g.row(kFamilyGroupCommitment, kGroupGroupCommitment, "TINTAS E ACABAMENTOS", 1, kCommitmentOfGroup,
          kCommitmentOfGroup);
    Inserter u(db, "NORVA_MAT.GRUPO_USUARIO",
               {"USUARIO", "CODIGO_FAMILIA", "CODIGO_GRUPO", "SOLICITA_COMPRA"});
    u.row(kDemoUser, kFamilyGroupCommitment, kGroupGroupCommitment, 1);
    u.row(kApprover, kFamilyGroupCommitment, kGroupGroupCommitment, 1);

    Inserter m(db, "NORVA_MAT.MATERIAL",
               {"CODIGO_MATERIAL", "NOME", "CODIGO_FAMILIA", "CODIGO_GRUPO", "CODIGO_ALMOXARIFADO",
                "CODIGO_UNIDADE_MEDIDA", "CODIGO_IDENTIFICACAO", "APLICACAO_DIRETA", "TIPO_MATERIAL",
                "DATA_VISTO", "SITUACAO", "LEAD_TIME", "ESTOQUE_MINIMO", "ESTOQUE_MAXIMO"});
    m.row(kMaterialGroupCommitment, "TINTA ACRÍLICA BRANCA FOSCA - GALÃO 3,6 L", kFamilyGroupCommitment,
          kGroupGroupCommitment, kWarehouseCentral, "GL", 1, 0, "M", t - 500, "A", 7, 2.0, 12.0);
    Inserter cu(db, "NORVA_MAT.CONVERSAO_UNIDADE",
                {"CODIGO_MATERIAL", "UNIDADE_MEDIDA_CONVERSAO", "FATOR_CONVERSAO", "UNIDADE_DEFAULT"});
    cu.row(kMaterialGroupCommitment, "GL", 1.0, 1);
    Inserter es(db, "NORVA_MAT.ESTOQUE",
                {"CODIGO_ALMOXARIFADO", "CODIGO_MATERIAL", "ID_ENDERECO_ALMOXARIFADO", "ESTOQUE_MINIMO",
                 "ESTOQUE_MAXIMO", "ATIVO"});
    es.row(kWarehouseCentral, kMaterialGroupCommitment, kWarehouseCentral * 100 + 3, 2.0, 12.0, 1);

    Inserter o(db, "NORVA_MAN.ORDEM_SERVICO",
               {"SEQUENCIAL_ORDEM_SERVICO", "CODIGO_EMPRESA", "DESCRICAO_ORDEM_SERVICO", "DATA_ABERTURA",
                "DATA_PRE_ENCERRAMENTO", "DATA_ENCERRAMENTO"});
    const std::optional<double> none;
    o.row(kServiceOrderOpen, kCompanyHead, "PINTURA DO GALPÃO 2 - ÁREA DE MONTAGEM", t - 1 + 8.0 / 24, none,
          none);
    o.row(kServiceOrderPreClosed, kCompanyHead, "REPARO DO TELHADO DO REFEITÓRIO", t - 20 + 9.0 / 24,
          std::optional<double>(t - 2), none);
    o.row(kServiceOrderClosed, kCompanyHead, "TROCA DE LÂMPADAS DO ESTACIONAMENTO", t - 60 + 10.0 / 24,
          std::optional<double>(t - 50), std::optional<double>(t - 45));
}

// The save rules' cases of DemoFacts.h: written last and without random draws.
void saveRuleCases(sqlite3* db, DateTime today) {
    const double t = std::floor(today.days());
    Inserter m(db, "NORVA_MAT.MATERIAL",
               {"CODIGO_MATERIAL", "NOME", "CODIGO_FAMILIA", "CODIGO_GRUPO", "CODIGO_ALMOXARIFADO",
                "CODIGO_UNIDADE_MEDIDA", "CODIGO_IDENTIFICACAO", "APLICACAO_DIRETA", "TIPO_MATERIAL",
                "DATA_VISTO", "SITUACAO", "LEAD_TIME", "ESTOQUE_MINIMO", "ESTOQUE_MAXIMO"});
    m.row(kMaterialWithoutCommitment, "INVERSOR DE FREQUÊNCIA 2 CV 220 V", kFamilyWithoutAccounts,
          kGroupWithoutAccounts, kWarehouseCentral, "UN", 1, 0, "M", t - 500, "A", 15, 1.0, 4.0);
    m.row(kMaterialWithoutStock, "GRAMPEADOR DE MESA 26/6 - SEM ESTOQUE", 1, 3, kWarehouseOffice, "UN", 1, 0,
          "M", t - 500, "A", 5, 0.0, 0.0);
    m.row(kMaterialWithoutLeadTime, "PASTA SUSPENSA MARMORIZADA", 1, 3, kWarehouseCentral, "UN", 1, 0, "M",
          t - 500, "A", nullptr, 10.0, 50.0);
    Inserter cu(db, "NORVA_MAT.CONVERSAO_UNIDADE",
                {"CODIGO_MATERIAL", "UNIDADE_MEDIDA_CONVERSAO", "FATOR_CONVERSAO", "UNIDADE_DEFAULT"});
    for (int code : {kMaterialWithoutCommitment, kMaterialWithoutStock, kMaterialWithoutLeadTime})
        cu.row(code, "UN", 1.0, 1);
    Inserter es(db, "NORVA_MAT.ESTOQUE",
                {"CODIGO_ALMOXARIFADO", "CODIGO_MATERIAL", "ID_ENDERECO_ALMOXARIFADO", "ESTOQUE_MINIMO",
                 "ESTOQUE_MAXIMO", "ATIVO"});
    es.row(kWarehouseCentral, kMaterialWithoutCommitment, nullptr, 1.0, 4.0, 1);
    es.row(kWarehouseCentral, kMaterialWithoutLeadTime, nullptr, 10.0, 50.0, 1);

    Inserter f(db, "NORVA_RH.FUNCIONARIO",
               {"CODIGO_FUNCIONARIO", "NOME", "USERNAME", "CODIGO_EMPRESA", "CODIGO_OBJETO_CUSTO", "CARGO",
                "ALTERAR_EMPENHO_SOLICIT_COMPRA"});
    f.row(kEmployeeWithoutCostObject, "MARIANA COSTA SANTOS", kUserWithoutCostObject, kCompanyHead, nullptr,
          "ESTAGIÁRIA DE ENGENHARIA", 0);
    Inserter u(db, "NORVA.USUARIO",
               {"USUARIO", "NOME", "CODIGO_EMPRESA_PADRAO", "NO_INSERT", "NO_UPDATE", "NO_DELETE"});
    u.row(kUserWithoutCostObject, "MARIANA COSTA SANTOS", kCompanyHead, 0, 0, 0);
    const std::string user = std::string("'") + kUserWithoutCostObject + "'";
    // The new user copies the demo user's companies and group rights as they stand now, so this
    // must run after people(), groups() and the two case functions before it, whose groups it
    // picks up too.
    db::sqlite::execSimple(db, "INSERT INTO NORVA.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) SELECT " + user +
                                   ", CODIGO_EMPRESA FROM NORVA.USUARIO_EMPRESA WHERE USUARIO = '" +
                                   kDemoUser + "'");
    db::sqlite::execSimple(db,
                           "INSERT INTO NORVA_MAT.GRUPO_USUARIO (USUARIO, CODIGO_FAMILIA, CODIGO_GRUPO, "
                           "SOLICITA_COMPRA) SELECT " +
                               user +
                               ", CODIGO_FAMILIA, CODIGO_GRUPO, SOLICITA_COMPRA "
                               "FROM NORVA_MAT.GRUPO_USUARIO WHERE USUARIO = '" +
                               kDemoUser + "'");
}

}  // namespace

// The demo's sizes in Scale's field order, with detail cases on and kHistoryDays of requisition
// history.
Scale demoScale() { return Scale{600, 300, 22, 40, 6, 30, kHistoryDays, true}; }

// Benchmark sizes grow with the requisition count within bounds whose lower ends equal the demo's
// sizes, so small counts get the demo's master data. E.g. 1,000,000 requisitions give 5000, 500,
// 2000, 1000 and 10000 in the order written. detailCases is not given here, and a requisitionDays
// of 0 or less means kHistoryDays.
Scale generatorScale(long long requisitions, int requisitionDays) {
    auto clamp = [](long long v, long long lo, long long hi) {
        return static_cast<int>(std::clamp(v, lo, hi));
    };
    return Scale{requisitions,
                 clamp(requisitions / 200, 300, 20000),
                 clamp(requisitions / 2000, 22, 5000),
                 clamp(requisitions / 500, 40, 20000),
                 clamp(requisitions / 1000, 6, 5000),
                 clamp(requisitions / 100, 30, 50000),
                 requisitionDays > 0 ? requisitionDays : kHistoryDays};
}

// Later steps read the World and the Purchasing counters that earlier steps filled, and the draws
// must keep this order for a seed to repeat its rows. The detail cases follow the generated
// requisitions and attachments so their numbers and ids come next. The fixed cases come last
// because they draw nothing.
DataSummary buildData(sqlite3* db, const Scale& scale, std::uint32_t seed, DateTime today) {
    Random r(seed);
    World w;
    companies(db);
    costObjects(db);
    accounts(db);
    warehouses(db);
    units(db);
    groups(db);
    w.materials = makeMaterials(scale, r);
    writeMaterials(db, w, today, r);
    people(db, w, scale, r);
    serviceOrders(db, w, scale, today, r);
    movements(db, w, today, r);
    Purchasing purchasing(db);
    openOrders(purchasing, w, scale, today, r);
    DataSummary summary;
    std::vector<int> years;
    years.reserve(static_cast<std::size_t>(scale.requisitions));
    summary.lastRequisitionNumber = requisitions(db, w, scale, today, r, purchasing, years);
    summary.lastAttachmentId = attachments(db, scale, years, today, r);
    if (scale.detailCases) {
        summary.lastRequisitionNumber = detailCases(db, w, summary.lastRequisitionNumber, today);
        summary.lastAttachmentId =
            detailCaseAttachments(db, summary.lastAttachmentId, summary.lastRequisitionNumber, today);
    }
    materialFieldCases(db, today);
    creationCases(db, today);
    saveRuleCases(db, today);
    return summary;
}

}  // namespace hostdb
