/*
 * Detail window for one purchase requisition, editing the current record of the list window it is
 * given, or MainTable when that is set. The constructor builds every control bound to the list's
 * data source, wires the events and loads the fixed statements into the window's queries. FormShow
 * resets the window for the record: it enables everything, runs the default checks for a new
 * record or applies the locks for a saved one, and opens the attachments. Each field's exit
 * handler checks the typed code with a query, copies the names into the record and reports a
 * failure through recusa. The material's exit runs a chain of checks and fills the account, the
 * names, the stock panel and the delivery forecast.
 */
#include "U_Detalhe_Solicitacao_Compra_Usuario.h"

#include <array>
#include <cmath>
#include <iterator>
#include <vector>

#include "framework/SaveRefusal.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "platform/db/ConversionError.h"
#include "platform/db/Error.h"
#include "platform/db/Text.h"
#include "platform/forms/Application.h"
#include "platform/forms/TypedValue.h"
#include "requisitions/Inteiro.h"
#include "requisitions/U_Solicitacao_Compra_Usuario.h"
#include "requisitions/U_SolicitacoesPendentes.h"
#include "requisitions/VerificaContaContabil.h"
#include "session/HabilitaEdicao.h"
#include "session/SessionRoutines.h"

// Starts null; nothing in this file assigns it.
TF_Detalhe_Solicitacao_Compra_Usuario* F_Detalhe_Solicitacao_Compra_Usuario = nullptr;

namespace {

// Each statement is one text as the system sends it; the pieces below only wrap it.
constexpr const char* kPermissaoEmpresa =
    "select 1 from norva_fis.empresa e where norva.permissao_empresa(e.codigo_empresa) = 1 "
    "and e.codigo_empresa = :p_codigo_empresa";
// Offers only the companies the permission function allows, the same filter kPermissaoEmpresa
// applies to a typed company code.
constexpr const char* kPesquisaEmpresa =
    "select /*PRG #1598*/ codigo_empresa \"Código\", razao_social \"Razão Social\" "
    "from norva_fis.empresa  where norva.permissao_empresa(empresa.codigo_empresa) = 1";
// A warehouse passes only if it belongs to the record's company and has at least one stock row.
// DBEdit13Exit reads its NOME from the first row.
constexpr const char* kAlmoxarifado =
    "SELECT /*PRG #1598*/ CODIGO_ALMOXARIFADO , NOME FROM NORVA_MAT.V_ALMOXARIFADO A "
    "WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA  AND CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO   "
    "AND EXISTS (SELECT 1 FROM NORVA_MAT.ESTOQUE E WHERE E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO ) ";
// The company's number goes between these two.
constexpr const char* kPesquisaAlmoxarifadoAntes =
    "SELECT /*PRG #1598*/ CODIGO_ALMOXARIFADO \"Código\", NOME \"Descrição\"   "
    "FROM NORVA_MAT.V_ALMOXARIFADO  A  WHERE A.CODIGO_EMPRESA = ";
// This is the same stock-row condition as kAlmoxarifado, so the search offers only warehouses that
// the typed check would accept.
constexpr const char* kPesquisaAlmoxarifadoDepois =
    "   AND EXISTS (SELECT 1 FROM NORVA_MAT.ESTOQUE E WHERE E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO ) ";
// Checks only that the employee exists. The name is fetched afterwards through BuscaValor.
constexpr const char* kFuncionario[] = {
    "SELECT /*PRG #1598*/ Codigo_Funcionario FROM NORVA_RH.Funcionario",
    "WHERE Codigo_Funcionario = :funcionario",
};
// Lists every employee, with no filter.
constexpr const char* kPesquisaFuncionario =
    "Select /*PRG #1598*/ codigo_funcionario \"Código\", nome \"Nome\" from norva_rh.funcionario ";
// The nvl makes a material with no flag read as 0, which means it is not a direct-application
// material.
constexpr const char* kAplicacaoDireta =
    "SELECT /*PRG #1598*/ nvl(APLICACAO_DIRETA,0)APLICACAO_DIRETA, TIPO_MATERIAL "
    "FROM NORVA_MAT.Material  WHERE codigo_material = :cod_material";
// Only loaded into Q_Numero_Solicitacao by the constructor; this file never opens that query.
constexpr const char* kNumeroSolicitacao =
    "SELECT /*PRG #1598*/ NORVA_MAT.SQ_SOLICITACAO_COMPRA.NEXTVAL \"NUMERO\" FROM DUAL";
// The attachment rows of one requisition. AbreAnexos binds them to the record's year and number.
constexpr const char* kAnexos[] = {
    "SELECT a.id_solicitacao_compra_anexos,",
    "       a.ano_solicitacao,",
    "       a.numero_solicitacao,",
    "       a.nome_arquivo,",
    "       a.observacao,",
    "       a.anexo,",
    "       a.enviar_fornecedor,",
    "       a.usuario,",
    "       a.data",
    "  FROM norva_mat.solicitacao_compra_anexos a",
    " WHERE a.ano_solicitacao    = :ano_solicitacao",
    "   AND a.numero_solicitacao = :numero_solicitacao",
};

constexpr const char* kEmpresaSemPermissao = "Usuário não tem Permissão para esta Empresa! - Verifique!";
constexpr const char* kAlmoxarifadoInvalido =
    "Almoxarifado inexistente ou não pertence a empresa selecionada!";
constexpr const char* kFuncionarioInexistente = "Funcionário Inexistente !";
// Shown by VerificaAplicacaoDireta after it has switched TIPO to "2".
constexpr const char* kTipoDeveSerDireta = "Para o material informado, o tipo de Aplicação deve ser Direta.";

// ---- material field ----

// The material in the stock of an active group (in the warehouse typed, when there is one).
constexpr const char* kEstoqueMaterial =
    " SELECT /*PRG #1598*/ DISTINCT M.codigo_familia       , M.codigo_grupo       , M.codigo_material "
    "      , A.codigo_almoxarifado       , nvl(M.aplicacao_direta,0)aplicacao_direta       , M.tipo_material "
    "             , M.NOME    FROM NORVA_MAT.ESTOQUE E        ,NORVA_MAT.ALMOXARIFADO A        "
    "  ,NORVA_MAT.ENDERECO_ALMOXARIFADO EA        ,NORVA_MAT.GRUPO G                 ,NORVA_MAT.MATERIAL "
    "M         WHERE E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO     AND E.ID_ENDERECO_ALMOXARIFADO "
    "= EA.ID_ENDERECO_ALMOXARIFADO(+)     AND E.CODIGO_MATERIAL = M.CODIGO_MATERIAL            "
    "  AND M.CODIGO_FAMILIA  = G.CODIGO_FAMILIA               AND M.CODIGO_GRUPO    = G.CODIGO_GRUPO "
    "                AND M.CODIGO_MATERIAL = :COD_MATERIAL                  AND G.ATIVO = 1    "
    "                                ";
// Appended only for a stock requisition (type item 0). It leaves out materials flagged for direct
// application, in both the exit check and the search.
constexpr const char* kSoEstoque = " AND nvl(M.APLICACAO_DIRETA,0) = 0";
// The warehouse typed, bound as a number in place of the quoted text.
constexpr const char* kNoAlmoxarifado = " AND E.CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO";
// The search takes the warehouse as text appended to the statement, because pesquisa receives a
// finished statement with no parameters.
constexpr const char* kPesquisaAlmoxarifado = " AND E.CODIGO_ALMOXARIFADO = ";
// Appended last by every builder, after all filter clauses.
constexpr const char* kOrdemNome = " ORDER BY M.NOME ";

// The material searches: from the warehouse's stock, or from every material the user may
// request; neither offers a material whose latest block entry is 'B'.
constexpr const char* kPesquisaPorEstoque =
    " SELECT /*PRG #1598*/                  M.CODIGO_MATERIAL \"Código\"                 ,M.NOME "
    "\"Descrição\"                     FROM NORVA_MAT.ESTOQUE E                        "
    ",NORVA_MAT.ALMOXARIFADO "
    "A                   ,NORVA_MAT.ENDERECO_ALMOXARIFADO EA                 ,NORVA_MAT.GRUPO G "
    "                         ,NORVA_MAT.GRUPO_USUARIO U                  ,NORVA_MAT.MATERIAL M "
    "                  WHERE E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO               AND "
    "E.ID_ENDERECO_ALMOXARIFADO "
    "= EA.ID_ENDERECO_ALMOXARIFADO(+)               AND E.CODIGO_MATERIAL = M.CODIGO_MATERIAL  "
    "                      AND M.CODIGO_FAMILIA  = G.CODIGO_FAMILIA                         AND "
    "M.CODIGO_GRUPO    = G.CODIGO_GRUPO                           AND M.CODIGO_GRUPO    = U.CODIGO_GRUPO "
    "                          AND U.CODIGO_FAMILIA  = G.CODIGO_FAMILIA                        "
    " AND G.CODIGO_GRUPO(+) = U.CODIGO_GRUPO                           AND U.USUARIO = TRIM(USER) "
    "                                      AND G.ATIVO = 1                                     "
    "             AND U.SOLICITA_COMPRA = 1                                        AND 'B' <>  "
    "NVL(( select h1.tipo from norva_mat.historico_bloqueio_material h1                        "
    "            where h1.data = (select max(h2.data)                                          "
    "             from norva_mat.historico_bloqueio_material h2                                "
    "                      where h2.codigo_material = M.codigo_material)                       "
    "               and h1.codigo_material = M.codigo_material ),'D') ";

// Used when Utiliza_Baixa_Solicit_Compra is not 1. The NVL default 'D' lets a material with no
// block history at all pass the 'B' test.
constexpr const char* kPesquisaPorMaterial =
    "SELECT /*PRG #1598*/                      M.CODIGO_MATERIAL \"Código\"                   ,M.NOME "
    "\"Descrição\"                      FROM NORVA_MAT.MATERIAL M                         ,NORVA_MAT.GRUPO "
    "G                            ,NORVA_MAT.GRUPO_USUARIO U                WHERE M.CODIGO_FAMILIA "
    " = G.CODIGO_FAMILIA                AND M.CODIGO_GRUPO    = G.CODIGO_GRUPO                 "
    " AND G.CODIGO_GRUPO    = U.CODIGO_GRUPO                  AND U.CODIGO_FAMILIA  = M.CODIGO_FAMILIA "
    "               AND U.USUARIO         = TRIM(USER)                      AND G.ATIVO        "
    "   = 1                               AND U.SOLICITA_COMPRA = 1                            "
    "   AND 'B' <>  NVL(( select h1.tipo from norva_mat.historico_bloqueio_material h1         "
    "                            where h1.data = (select max(h2.data)                          "
    "                              from norva_mat.historico_bloqueio_material h2               "
    "                                        where h2.codigo_material = M.codigo_material)     "
    "                                  and h1.codigo_material = M.codigo_material ),'D') ";

// Applies the search's group permission (active group, SOLICITA_COMPRA = 1 for the connected user)
// to one material. DBEdit2Exit only tests whether a row comes back.
constexpr const char* kValidacao[] = {
    "SELECT /*PRG #1597*/ M.codigo_familia, M.codigo_grupo, M.codigo_material, M.codigo_almoxarifado, nvl(M.aplicacao_direta,0)aplicacao_direta, M.tipo_material",
    "FROM NORVA_MAT.Material M, NORVA_MAT.GRUPO_USUARIO U, NORVA_MAT.GRUPO G",
    "WHERE M.CODIGO_FAMILIA  = G.CODIGO_FAMILIA",
    "AND M.CODIGO_GRUPO    = G.CODIGO_GRUPO",
    "AND G.CODIGO_GRUPO    = U.CODIGO_GRUPO",
    "AND U.CODIGO_FAMILIA  = M.CODIGO_FAMILIA",
    "AND U.USUARIO         = TRIM(USER)",
    "AND G.ATIVO           = 1",
    "AND U.SOLICITA_COMPRA = 1",
    "AND M.codigo_material = :cod_material",
};
// Counts the cost-object links of the material's family and group. In ContaPadrao a non-zero count
// makes a non-stock requisition keep its own account.
constexpr const char* kChecagem[] = {
    "SELECT /*PRG #1598*/ COUNT(*) CONTADOR",
    "FROM NORVA_MAT.GRUPO_OBJETO_EMPENHO",
    "WHERE CODIGO_FAMILIA = :familia",
    "AND   CODIGO_GRUPO = :grupo",
};
// Supplies the names that DBEdit2Exit copies into the record, plus EFETUA_COMPRA from the
// material's identification. All joins are inner joins, so a material lacking any of these rows
// returns no row at all.
constexpr const char* kPesquisaMaterial[] = {
    "SELECT /*PRG #1598*/ MATERIAL.CODIGO_MATERIAL,",
    "       MATERIAL.NOME MATERIAL,",
    "       MATERIAL.CODIGO_FAMILIA,",
    "       FAMILIA.NOME FAMILIA,",
    "       MATERIAL.CODIGO_GRUPO,",
    "       GRUPO.NOME GRUPO,",
    "       GRUPO.ATIVO GRUPO_ATIVO,",
    "       MATERIAL.CODIGO_UNIDADE_MEDIDA,",
    "       UNIDADE_MEDIDA.DESCRICAO UNIDADE_MEDIDA,",
    "       IDENTIFICACAO.COMPRA EFETUA_COMPRA",
    "FROM NORVA_MAT.MATERIAL,",
    "     NORVA_MAT.FAMILIA,",
    "     NORVA_MAT.GRUPO,",
    "     NORVA_MAT.UNIDADE_MEDIDA,",
    "     NORVA_MAT.IDENTIFICACAO",
    "WHERE (MATERIAL.CODIGO_FAMILIA = GRUPO.CODIGO_FAMILIA)",
    "AND   (MATERIAL.CODIGO_GRUPO = GRUPO.CODIGO_GRUPO)",
    "AND   (GRUPO.CODIGO_FAMILIA = FAMILIA.CODIGO_FAMILIA)",
    "AND   (MATERIAL.CODIGO_UNIDADE_MEDIDA = UNIDADE_MEDIDA.CODIGO_UNIDADE_MEDIDA)",
    "AND   (MATERIAL.CODIGO_IDENTIFICACAO = IDENTIFICACAO.CODIGO_IDENTIFICACAO)",
    "AND   (MATERIAL.CODIGO_MATERIAL=:material)",
};
// NVL makes a material without a lead time count as 0 days, so the forecast then equals the
// requisition date.
constexpr const char* kLeadTime[] = {
    "SELECT /*PRG #1598*/ NVL(LEAD_TIME,0) LEAD_TIME",
    "FROM NORVA_MAT.MATERIAL",
    "WHERE CODIGO_MATERIAL=:material",
};
// Only the first row is used; PrevisaoPeloLeadTime reads it by position.
constexpr const char* kUtilizaLeadTime = "SELECT /*PRG #1598*/ UTILIZA_LEAD_TIME FROM NORVA.CONFIG_NORVA";

// The stock panel's nine figures, by position.
constexpr const char* kPainelMaterial[] = {
    " select /*prg #1597*/ ",
    "        norva_mat.estoque_atual_almoxarifado(m.codigo_material,decode(:codigo_almoxarifado, 0, "
    "nvl(e.codigo_almoxarifado,m.codigo_almoxarifado), :codigo_almoxarifado), sysdate) \"estoque_atual\", ",
    "        nvl(e.estoque_minimo, m.estoque_minimo) estoque_minimo, ",
    "        nvl(e.estoque_maximo, m.estoque_maximo) estoque_maximo, ",
    "        norva_mat.saidas(m.codigo_material, trunc(sysdate, 'MONTH'), sysdate, a.codigo_empresa) "
    "consumo_mes_atual, ",
    "        norva_mat.saidas(m.codigo_material, add_months(trunc(sysdate, 'MONTH'), - 1), "
    "last_day(add_months(sysdate, - 1)), a.codigo_empresa) consumo_mes_anterior, ",
    "        nvl(norva_mat.pkg_solicitacao_compra.consumo_medio_trimestre(m.codigo_material, "
    ":data_solicitacao, a.codigo_empresa),0) consumo_medio_trimestral, ",
    "        nvl(norva_mat.pkg_solicitacao_compra.quantidade_solicitacao(m.codigo_material, ",
    "        decode(:codigo_almoxarifado, 0, nvl(e.codigo_almoxarifado,m.codigo_almoxarifado), "
    ":codigo_almoxarifado), :codigo_empresa, :data_solicitacao, :ano_solicitacao, :numero_solicitacao),0) "
    "qtde_solicitacao_pendente, ",
    "        nvl(norva_mat.pkg_ordem_compra.quantidade_pendente(m.codigo_material, :codigo_empresa),0) "
    "oc_pendente, ",
    "        nvl(norva_mat.pkg_solicitacao_compra.valor_ultima_compra(m.codigo_material,:data_solicitacao, "
    ":codigo_empresa),0) preco_ultima_compra ",
    "  from norva_mat.estoque e, ",
    "       norva_mat.material m, ",
    "       norva_mat.almoxarifado a ",
    "  where m.codigo_material = e.codigo_material(+) ",
    "    and m.codigo_almoxarifado = a.codigo_almoxarifado ",
    "    and m.codigo_material = :codigo_material ",
    "    and nvl(e.codigo_almoxarifado,m.codigo_almoxarifado) = decode(:codigo_almoxarifado, 0, "
    "m.codigo_almoxarifado, :codigo_almoxarifado) ",
    "    and e.ativo = 1 ",
};
// Two decimals with digit grouping. Formatted with the application's separators, a zero reads
// "0,00" or "0.00", which is why AtualizaPainelMaterial tests both.
constexpr const char* kFormatoPainel = "###,##0.00";

constexpr const char* kMaterialBloqueado =
    "Não é possível realizar esta operação com um material bloqueado !";
// Chosen over kMaterialNaoExistente when Utiliza_Baixa_Solicit_Compra is 1, the setting under
// which the material search is limited to a warehouse's stock.
constexpr const char* kMaterialForaDoAlmoxarifado =
    "Material não cadastrado para o almoxarifado informado ou não Existente !";
constexpr const char* kMaterialNaoExistente = "Material não Existente !";
constexpr const char* kSemPermissaoMaterial =
    "Usuário conectado não tem permissão para solicitar compra deste Material. Verificar permissão "
    "\"Solicitar Compra\" no cadastro de grupos de Família!";
constexpr const char* kNaoLiberadoParaCompra =
    "ATENÇÃO: De acordo com a identificação deste material, ele não está liberado para compra ! ";

// Columns of the edits and of the name texts.
constexpr int kCaptionLeft = 12, kCaptionWidth = 100, kEditLeft = 116, kRow = 27;

// Adds each fixed line, in order, as its own line of the query's text. It appends to any text
// already there, so each query is loaded once, either in the constructor or on a freshly made
// local query.
template <std::size_t N>
void setLines(db::Query& query, const char* const (&lines)[N]) {
    for (const char* line : lines) query.sql().add(line);
}

// Returns the new label by reference, so the constructor's member initializers can each hold the
// label they build.
forms::Label& rotulo(forms::Control& parent, const char* name, const char* text, int left, int editTop,
                     int width = kCaptionWidth) {
    auto& l = parent.add<forms::Label>(name);
    l.setCaption(text);
    l.setBounds(left, editTop + 3, width, 16);  // on the line of the edit beside it
    return l;
}

// Used for the DBEdit, DBDateEdit and DBMemo fields alike. The default height of 21 matches the
// search buttons placed beside the edits.
template <class T>
T& dataEdit(forms::Control& parent, const char* name, forms::DataSource& source, const char* field, int left,
            int top, int width, int height = 21) {
    auto& e = parent.add<T>(name);
    e.bind(&source, field);
    e.setBounds(left, top, width, height);
    e.setColor(forms::colors::Window);
    return e;
}

// A 23 by 21 button placed beside an edit. Its hint names F3, which teclaPesquisa turns into a
// click of the button.
forms::SpeedButton& searchButton(forms::Control& parent, const char* name, int left, int top) {
    auto& b = parent.add<forms::SpeedButton>(name);
    b.setBounds(left, top, 23, 21);
    b.setIcon("search");
    b.setHint("Pesquisa (F3)");
    return b;
}

// A name shown beside its code: bold navy, never typed.
forms::DBText& nameText(forms::Control& parent, const char* name, forms::DataSource& source,
                        const char* field, int left, int editTop, int width) {
    // Drops 3 pixels below the edit's top, as rotulo does, so the name sits on the edit's text
    // line.
    auto& t = parent.add<forms::DBText>(name);
    t.bind(&source, field);
    t.setBounds(left, editTop + 3, width, 16);
    t.setFontColor(forms::colors::Navy);
    t.setFontStyle({.bold = true, .italic = false, .underline = false});
    return t;
}

// A figure of the stock panel: right-aligned in a single-line border.
forms::Label& figure(forms::Control& parent, const char* name, int left, int top, int width) {
    // Holds only the text that AtualizaPainelMaterial writes into it; it is never bound to a
    // field.
    auto& f = parent.add<forms::Label>(name, forms::ControlKind::StaticText);
    f.setBounds(left, top, width, 20);
    f.setAlignment(forms::Alignment::Right);
    f.setShowBorder(true);
    return f;
}

forms::SpeedButton& attachmentButton(forms::Control& parent, const char* name, const char* icon,
                                     const char* hint, int top) {
    // The three buttons stack at x = 2 inside the 29-wide Panel2. Tops of 2, 29 and 56 leave 2
    // pixels between the 25-pixel buttons.
    auto& b = parent.add<forms::SpeedButton>(name);
    b.setBounds(2, top, 25, 25);
    b.setFlat(true);
    b.setIcon(icon);
    b.setHint(hint);
    return b;
}

// Casts each argument to its base pointer, so controls of different types can be walked as one
// list.
template <class... C>
std::vector<forms::Control*> controles(C&... c) {
    return {static_cast<forms::Control*>(&c)...};
}

// A configuration value or a column as a whole number; empty reads as 0.
int inteiro(const db::Variant& v) { return inteiroPequeno(v); }
// Wraps inteiroTruncado's result as a Variant so it can be bound as a query parameter.
db::Variant inteiroLongo(const db::Variant& v) { return db::Variant(inteiroTruncado(v)); }
// Counts null, empty text and a numeric zero all as empty; for example a value of 0 or 0.0 gives
// true.
bool vazioOuZero(const db::Variant& v) { return v.isNull() || v.asString().empty() || v.asFloat() == 0; }

// Closes a form query when the use of its rows ends, also on failure.
struct Fecha {
    // Closes the query both on construction and on destruction. Parameters are therefore bound to
    // a closed query, and the rows are released even when a check throws.
    db::Query& query;
    explicit Fecha(db::Query& q) : query(q) { query.close(); }
    ~Fecha() { query.close(); }
    // Copying is deleted so that only one guard closes a given query.
    Fecha(const Fecha&) = delete;
    Fecha& operator=(const Fecha&) = delete;
};

// A number of the record written into a statement's text: digits only, never typed text;
// empty as NULL, which matches no row.
std::string numeroSql(const db::Variant& v) {
    // A null becomes "NULL", and a comparison such as "CODIGO_EMPRESA = NULL" matches no row.
    if (v.isNull()) return "NULL";
    double d = 0;
    // A numeric Variant is taken as it is; text is parsed as a number instead.
    const bool number = v.isNumeric() ? (d = v.asFloat(), true) : db::tryParseFloat(v.asString(), d);
    // Text that is not a number, or an infinite or NaN value, throws a conversion error, so
    // nothing but a formatted number reaches the statement.
    if (!number || !std::isfinite(d)) db::throwConversion(db::Wanted::Number, v.asString());
    return db::formatFloat(d);
}

}  // namespace

// Members are built in declaration order, and each initializer adds its control to a container
// made by an earlier one (Panel1, the PageControl1 pages, the group boxes, Panel2). These members
// must therefore stay declared in this order.
TF_Detalhe_Solicitacao_Compra_Usuario::TF_Detalhe_Solicitacao_Compra_Usuario(
    TF_Solicitacao_Compra_Usuario& lista)
    : TF_DetailGrid2("F_Detalhe_Solicitacao_Compra_Usuario"),
      DS_Anexos(addComponent<forms::DataSource>("DS_Anexos", &Q_Anexos)),
      Panel1(add<forms::Panel>("Panel1")),
      lblTipo(rotulo(Panel1, "lblTipo", "Tipo Solicitação", kCaptionLeft, 6)),
      DBRadioGroupTipo(Panel1.add<forms::DBRadioGroup>("DBRadioGroupTipo")),
      lblEmpresa(rotulo(Panel1, "lblEmpresa", "Empresa", kCaptionLeft, 33)),
      DBEdit1(dataEdit<forms::DBEdit>(Panel1, "DBEdit1", lista.DS_MainTable, "CODIGO_EMPRESA", kEditLeft, 33,
                                      56)),
      b_Empresa(searchButton(Panel1, "b_Empresa", kEditLeft + 58, 33)),
      DBTxtEmpresa(
          nameText(Panel1, "DBTxtEmpresa", lista.DS_MainTable, "RAZAO_SOCIAL", kEditLeft + 88, 33, 560)),
      lblSolicitacao(rotulo(Panel1, "lblSolicitacao", "Solicitação", kCaptionLeft, 33 + kRow)),
      DBEdit8(dataEdit<forms::DBEdit>(Panel1, "DBEdit8", lista.DS_MainTable, "ANO_SOLICITACAO", kEditLeft,
                                      33 + kRow, 34)),
      DBEdit7(dataEdit<forms::DBEdit>(Panel1, "DBEdit7", lista.DS_MainTable, "NUMERO_SOLICITACAO",
                                      kEditLeft + 38, 33 + kRow, 80)),
      lblData(rotulo(Panel1, "lblData", "Data", kCaptionLeft, 33 + 2 * kRow)),
      DBDateEditData(dataEdit<forms::DBDateEdit>(Panel1, "DBDateEditData", lista.DS_MainTable, "DATA",
                                                 kEditLeft, 33 + 2 * kRow, 100)),
      PageControl1(add<forms::PageControl>("PageControl1")),
      TabSheet1(PageControl1.addPage("TabSheet1", "Geral")),
      Anexos(PageControl1.addPage("Anexos", "Anexos")),
      lblAlmoxarifado(rotulo(TabSheet1, "lblAlmoxarifado", "Almoxarifado", kCaptionLeft, 8)),
      DBEdit13(dataEdit<forms::DBEdit>(TabSheet1, "DBEdit13", lista.DS_MainTable, "CODIGO_ALMOXARIFADO",
                                       kEditLeft, 8, 56)),
      B_Almoxarifado(searchButton(TabSheet1, "B_Almoxarifado", kEditLeft + 58, 8)),
      DBTxtAlmoxarifado(nameText(TabSheet1, "DBTxtAlmoxarifado", lista.DS_MainTable, "NOME_ALMOXARIFADO",
                                 kEditLeft + 88, 8, 560)),
      lblMaterial(rotulo(TabSheet1, "lblMaterial", "Material", kCaptionLeft, 8 + kRow)),
      DBEdit2(dataEdit<forms::DBEdit>(TabSheet1, "DBEdit2", lista.DS_MainTable, "CODIGO_MATERIAL", kEditLeft,
                                      8 + kRow, 56)),
      SpeedButton6(searchButton(TabSheet1, "SpeedButton6", kEditLeft + 58, 8 + kRow)),
      DBTxtMaterial(nameText(TabSheet1, "DBTxtMaterial", lista.DS_MainTable, "MATERIAL", kEditLeft + 88,
                             8 + kRow, 560)),
      lblFamilia(rotulo(TabSheet1, "lblFamilia", "Família", kCaptionLeft, 8 + 2 * kRow - 4)),
      DBText2(
          nameText(TabSheet1, "DBText2", lista.DS_MainTable, "FAMILIA", kEditLeft, 8 + 2 * kRow - 4, 300)),
      lblGrupo(rotulo(TabSheet1, "lblGrupo", "Grupo", kEditLeft + 316, 8 + 2 * kRow - 4, 44)),
      DBText3(nameText(TabSheet1, "DBText3", lista.DS_MainTable, "GRUPO", kEditLeft + 362, 8 + 2 * kRow - 4,
                       320)),
      lblObservacao(rotulo(TabSheet1, "lblObservacao", "Observação", kCaptionLeft, 82)),
      DBMemo1(dataEdit<forms::DBMemo>(TabSheet1, "DBMemo1", lista.DS_MainTable, "OBSERVACAO", kEditLeft, 82,
                                      683, 74)),
      lblMarca(rotulo(TabSheet1, "lblMarca", "Marca", kCaptionLeft, 163)),
      DBEdit5(
          dataEdit<forms::DBEdit>(TabSheet1, "DBEdit5", lista.DS_MainTable, "MARCA", kEditLeft, 163, 250)),
      lblQtde(rotulo(TabSheet1, "lblQtde", "Qtde", kCaptionLeft, 163 + kRow)),
      DBEdit3(dataEdit<forms::DBEdit>(TabSheet1, "DBEdit3", lista.DS_MainTable, "QUANTIDADE", kEditLeft,
                                      163 + kRow, 80)),
      DBTxtQuantidade(nameText(TabSheet1, "DBTxtQuantidade", lista.DS_MainTable, "UNIDADE_MEDIDA",
                               kEditLeft + 88, 163 + kRow, 160)),
      lblPrevisao(rotulo(TabSheet1, "lblPrevisao", "Prev. Entrega", kCaptionLeft, 163 + 2 * kRow)),
      DBDateEditPrevisao(dataEdit<forms::DBDateEdit>(TabSheet1, "DBDateEditPrevisao", lista.DS_MainTable,
                                                     "PREVISAO_ENTREGA", kEditLeft, 163 + 2 * kRow, 100)),
      lblSolicitante(rotulo(TabSheet1, "lblSolicitante", "Solicitante", kCaptionLeft, 163 + 3 * kRow)),
      DBEdit11(dataEdit<forms::DBEdit>(TabSheet1, "DBEdit11", lista.DS_MainTable, "CODIGO_FUNCIONARIO",
                                       kEditLeft, 163 + 3 * kRow, 56)),
      b_usuario(searchButton(TabSheet1, "b_usuario", kEditLeft + 58, 163 + 3 * kRow)),
      DBTxtSolicitante(nameText(TabSheet1, "DBTxtSolicitante", lista.DS_MainTable, "NOME_FUNCIONARIO",
                                kEditLeft + 88, 163 + 3 * kRow, 250)),
      lblOrdemServico(rotulo(TabSheet1, "lblOrdemServico", "Ordem Serviço", kCaptionLeft, 163 + 4 * kRow)),
      edtOrdemServico(dataEdit<forms::DBEdit>(TabSheet1, "edtOrdemServico", lista.DS_MainTable,
                                              "SEQUENCIAL_ORDEM_SERVICO", kEditLeft, 163 + 4 * kRow, 56)),
      btnOrdemServico(searchButton(TabSheet1, "btnOrdemServico", kEditLeft + 58, 163 + 4 * kRow)),
      txtOrdemServico(rotulo(TabSheet1, "txtOrdemServico", "", kEditLeft + 88, 163 + 4 * kRow, 350)),
      lblUsoInterno(rotulo(TabSheet1, "lblUsoInterno", "Uso Interno", kCaptionLeft, 163 + 5 * kRow)),
      DBMemo2(dataEdit<forms::DBMemo>(TabSheet1, "DBMemo2", lista.DS_MainTable, "USO_INTERNO", kEditLeft,
                                      163 + 5 * kRow, 436, 44)),
      DBCheckBox1(TabSheet1.add<forms::DBCheckBox>("DBCheckBox1")),
      GroupBox1(TabSheet1.add<forms::GroupBox>("GroupBox1")),
      Label15(rotulo(GroupBox1, "Label15", "Empenho", kCaptionLeft - 8, 20)),
      DBEdit14(dataEdit<forms::DBEdit>(GroupBox1, "DBEdit14", lista.DS_MainTable, "CODIGO_EMPENHO",
                                       kEditLeft - 8, 20, 56)),
      SpeedButton5(searchButton(GroupBox1, "SpeedButton5", kEditLeft + 50, 20)),
      DBText1(
          nameText(GroupBox1, "DBText1", lista.DS_MainTable, "DESCRICAO_EMPENHO", kEditLeft + 80, 20, 580)),
      Label14(rotulo(GroupBox1, "Label14", "Objeto Custo", kCaptionLeft - 8, 20 + kRow)),
      DBEdit12(dataEdit<forms::DBEdit>(GroupBox1, "DBEdit12", lista.DS_MainTable,
                                       "CODIGO_OBJETO_CUSTO_ORCAMENTO", kEditLeft - 8, 20 + kRow, 56)),
      SpeedButton4(searchButton(GroupBox1, "SpeedButton4", kEditLeft + 50, 20 + kRow)),
      DBText4(nameText(GroupBox1, "DBText4", lista.DS_MainTable, "DESC_OBJETO_CUSTO_ORCAMENTO",
                       kEditLeft + 80, 20 + kRow, 580)),
      GroupBox2(TabSheet1.add<forms::GroupBox>("GroupBox2")),
      lblAtual(rotulo(GroupBox2, "lblAtual", "Atual", 8, 18, 56)),
      stEstoqueInicial(figure(GroupBox2, "stEstoqueInicial", 66, 18, 96)),
      lblMinimo(rotulo(GroupBox2, "lblMinimo", "Mínimo", 8, 18 + 24, 56)),
      stEstoqueMinimo(figure(GroupBox2, "stEstoqueMinimo", 66, 18 + 24, 96)),
      lblMaximo(rotulo(GroupBox2, "lblMaximo", "Máximo", 8, 18 + 48, 56)),
      stEstoqueMaximo(figure(GroupBox2, "stEstoqueMaximo", 66, 18 + 48, 96)),
      GroupBox3(TabSheet1.add<forms::GroupBox>("GroupBox3")),
      lblMesAtual(rotulo(GroupBox3, "lblMesAtual", "Mês atual", 8, 18, 104)),
      stConsumoAtual(figure(GroupBox3, "stConsumoAtual", 114, 18, 96)),
      lblMesAnterior(rotulo(GroupBox3, "lblMesAnterior", "Mês anterior", 8, 18 + 24, 104)),
      stConsumoAnterior(figure(GroupBox3, "stConsumoAnterior", 114, 18 + 24, 96)),
      lblConsumoMedio(rotulo(GroupBox3, "lblConsumoMedio", "Consumo Médio", 8, 18 + 48, 104)),
      stConsumoTrimestral(figure(GroupBox3, "stConsumoTrimestral", 114, 18 + 48, 96)),
      GroupBox4(TabSheet1.add<forms::GroupBox>("GroupBox4")),
      lblSolicitacoesPendentes(
          rotulo(GroupBox4, "lblSolicitacoesPendentes", "Solicitações Pendentes", 8, 12, 146)),
      stSolicitacoesPendentes(figure(GroupBox4, "stSolicitacoesPendentes", 156, 12, 96)),
      B_SolicitacoesPendentes(searchButton(GroupBox4, "B_SolicitacoesPendentes", 255, 12)),
      lblOrdensPendentes(rotulo(GroupBox4, "lblOrdensPendentes", "Ordens Pendentes", 8, 12 + 24, 146)),
      stOrdensPendentes(figure(GroupBox4, "stOrdensPendentes", 156, 12 + 24, 96)),
      lblPrecoUltimaCompra(
          rotulo(GroupBox4, "lblPrecoUltimaCompra", "Preço da última compra", 8, 12 + 48, 146)),
      stPrecoUltimaCompra(figure(GroupBox4, "stPrecoUltimaCompra", 156, 12 + 48, 96)),
      Panel2(Anexos.add<forms::Panel>("Panel2")),
      B_AdicionaAnexo(attachmentButton(Panel2, "B_AdicionaAnexo", "add", "Adiciona Anexo", 2)),
      B_ExcluiAnexo(attachmentButton(Panel2, "B_ExcluiAnexo", "remove", "Exclui Anexo", 29)),
      B_VisualizaAnexo(attachmentButton(Panel2, "B_VisualizaAnexo", "open", "Visualizar Anexo", 56)),
      cxGridAnexos(Anexos.add<forms::Panel>("cxGridAnexos")),
      cxGridAnexosDBTV(cxGridAnexos.add<forms::DataGrid>("cxGridAnexosDBTV", forms::ControlKind::GridView)),
      lista_(lista) {
    setCaption("Detalhe Solicitação de Compra");
    setClientSize(867, 649);
    // The build steps set the properties the initializers leave out: alignment, captions,
    // bindings, limits and the attachment grid's columns.
    buildHeader();
    buildGeral();
    buildClassificacao();
    buildEstoque();
    buildAnexos();
    buildConta();
    buildOrdemServico();

    // The exit handlers check a typed code, the KeyDown handlers turn F3 into the matching search
    // button's click, and the clicks open searches.
    DBRadioGroupTipo.onClick = [this](forms::Control& s) { DBRadioGroupTipoClick(s); };
    DBEdit1.onExit = [this](forms::Control& s) { DBEdit1Exit(s); };
    DBEdit13.onExit = [this](forms::Control& s) { DBEdit13Exit(s); };
    DBEdit11.onExit = [this](forms::Control& s) { DBEdit11Exit(s); };
    b_Empresa.onClick = [this](forms::Control& s) { b_EmpresaClick(s); };
    B_Almoxarifado.onClick = [this](forms::Control& s) { B_AlmoxarifadoClick(s); };
    b_usuario.onClick = [this](forms::Control& s) { b_usuarioClick(s); };
    DBEdit1.onKeyDown = [this](forms::Control& s, forms::KeyStroke& k) { DBEdit1KeyDown(s, k); };
    DBEdit13.onKeyDown = [this](forms::Control& s, forms::KeyStroke& k) { DBEdit13KeyDown(s, k); };
    DBEdit11.onKeyDown = [this](forms::Control& s, forms::KeyStroke& k) { DBEdit11KeyDown(s, k); };
    DBEdit14.onExit = [this](forms::Control& s) { DBEdit14Exit(s); };
    DBEdit12.onExit = [this](forms::Control& s) { DBEdit12Exit(s); };
    SpeedButton5.onClick = [this](forms::Control& s) { SpeedButton5Click(s); };
    SpeedButton4.onClick = [this](forms::Control& s) { SpeedButton4Click(s); };
    DBEdit14.onKeyDown = [this](forms::Control& s, forms::KeyStroke& k) { DBEdit14KeyDown(s, k); };
    DBEdit12.onKeyDown = [this](forms::Control& s, forms::KeyStroke& k) { DBEdit12KeyDown(s, k); };
    DBEdit2.onExit = [this](forms::Control& s) { DBEdit2Exit(s); };
    DBEdit2.onKeyDown = [this](forms::Control& s, forms::KeyStroke& k) { DBEdit2KeyDown(s, k); };
    SpeedButton6.onClick = [this](forms::Control& s) { SpeedButton6Click(s); };
    B_SolicitacoesPendentes.onClick = [this](forms::Control& s) { B_SolicitacoesPendentesClick(s); };
    // The fixed statements are loaded once here. Later uses only bind parameters and reopen the
    // queries through Fecha.
    Q_Numero_Solicitacao.sql().add(kNumeroSolicitacao);
    setLines(q_validacao, kValidacao);
    setLines(Q_Checagem, kChecagem);
    setLines(Q_Pesquisa_Material, kPesquisaMaterial);
    setLines(Q_Lead_Time, kLeadTime);
}

TF_Detalhe_Solicitacao_Compra_Usuario::~TF_Detalhe_Solicitacao_Compra_Usuario() {
    // Detaches DS_Anexos from Q_Anexos, so the data source no longer points at the query while the
    // members are torn down.
    DS_Anexos.setDataset(nullptr);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::buildHeader() {
    Panel1.setAlign(forms::Align::Top);
    Panel1.setHeight(108);
    DBRadioGroupTipo.bind(&lista_.DS_MainTable, "TIPO");
    DBRadioGroupTipo.setCaption("Tipo Solicitação");
    DBRadioGroupTipo.setItems({"Estoque", "Aplicação Direta"});
    // TIPO stores "1" for Estoque (item 0) and "2" for Aplicação Direta (item 1). The rest of the
    // window tests itemIndex() 0 for stock and writes "2" to force direct application.
    DBRadioGroupTipo.setValues({"1", "2"});
    DBRadioGroupTipo.setColumns(2);
    DBRadioGroupTipo.setShowBorder(false);
    DBRadioGroupTipo.setTabStop(false);
    // Placed 4 pixels left of the edit column, on the same row as lblTipo.
    DBRadioGroupTipo.setBounds(kEditLeft - 4, 4, 280, 24);
    DBRadioGroupTipo.bind(&lista_.DS_MainTable, "TIPO");  // shows the record's type with the items in place
}

void TF_Detalhe_Solicitacao_Compra_Usuario::buildGeral() {
    PageControl1.setAlign(forms::Align::Client);
    // The columns' widths: a longer text is cut as it is typed, never refused at the save.
    DBMemo1.setMaxLength(1024);
    DBEdit5.setMaxLength(60);
    DBMemo2.setMaxLength(250);
    DBCheckBox1.bind(&lista_.DS_MainTable, "PRIORIDADE");
    DBCheckBox1.setCaption("Prioridade Compra?");
    // PRIORIDADE stores "1" when the box is checked and "0" when it is not.
    DBCheckBox1.setValues("1", "0");
    // DBMemo2 starts at 298 and is 44 high, so the box sits 7 pixels below the memo, at 349.
    DBCheckBox1.setBounds(kEditLeft, 163 + 5 * kRow + 51, 160, 17);
    txtOrdemServico.setFontColor(forms::colors::Navy);
    txtOrdemServico.setFontStyle({.bold = true, .italic = false, .underline = false});
}

void TF_Detalhe_Solicitacao_Compra_Usuario::buildClassificacao() {
    GroupBox1.setCaption("Classificação Consumo");
    // AjustaClassificacao subtracts this box's height, 79, from the window's height when it hides
    // the box.
    GroupBox1.setBounds(8, 372, 844, 79);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::buildEstoque() {
    GroupBox2.setCaption("Estoque");
    GroupBox2.setBounds(460, 160, 170, 92);
    // The stock and consumption figures are only shown, never edited.
    GroupBox2.setEnabled(false);
    GroupBox3.setCaption("Consumo");
    GroupBox3.setBounds(636, 160, 216, 92);
    GroupBox3.setEnabled(false);
    GroupBox4.setBounds(566, 256, 286, 86);
    B_SolicitacoesPendentes.setHint("Solicitações Pendentes");
    B_SolicitacoesPendentes.setIcon("details");
    B_SolicitacoesPendentes.setVisible(false);  // shown for a pending figure other than zero
}

void TF_Detalhe_Solicitacao_Compra_Usuario::buildAnexos() {
    Panel2.setAlign(forms::Align::Right);
    Panel2.setWidth(29);
    cxGridAnexos.setAlign(forms::Align::Client);
    setLines(Q_Anexos, kAnexos);
    // Attachment edits are held inside Q_Anexos until they are written. FormClose discards any
    // that are still pending when the window closes.
    Q_Anexos.cachedUpdates = true;
    forms::DataGrid& grid = cxGridAnexosDBTV;
    grid.setAlign(forms::Align::Client);
    grid.bind(&DS_Anexos);
    grid.setEditing(true);
    // A cell edit is posted to Q_Anexos as soon as the cell is left, so it joins the cached
    // updates without a separate post.
    grid.setImmediatePost(true);
    grid.setGoToNextCellOnEnter(true);
    struct Coluna {
        const char* field;
        const char* caption;
        int width;
        bool editable;
        int maxLength;  // the column's width in the table: a longer text is not typed
    };
    // Only the description and the supplier flag can be edited in the grid.
    const Coluna colunas[] = {{"OBSERVACAO", "Descrição", 290, true, 400},
                              {"NOME_ARQUIVO", "Nome Arquivo", 146, false, 0},
                              {"ENVIAR_FORNECEDOR", "Envia p/ Fornecedor", 124, true, 0},
                              {"USUARIO", "Usuário", 101, false, 0},
                              {"DATA", "Data", 79, false, 0}};
    for (const Coluna& c : colunas) {
        forms::GridColumn& col =
            grid.addColumn(std::string("cxGridAnexosDBTV") + c.field, c.caption, c.field, c.width);
        col.setHeaderAlignment(forms::Alignment::Center);
        col.setEditable(c.editable);
        col.setMaxLength(c.maxLength);
        // Only ENVIAR_FORNECEDOR is shown as a check box.
        col.setCheckBox(std::string_view(c.field) == "ENVIAR_FORNECEDOR");
    }
    buildAnexosComandos();
}

// ---- the record ----

db::Query& TF_Detalhe_Solicitacao_Compra_Usuario::tabela() const {
    // Every read and write of the record through campo goes to this query: MainTable when it is
    // set, otherwise the list's MainTable.
    return MainTable ? *MainTable : lista_.MainTable;
}

db::Field& TF_Detalhe_Solicitacao_Compra_Usuario::campo(std::string_view nome) const {
    return tabela().fieldByName(nome);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::recusa(forms::Control& controle, forms::MessageKind kind,
                                                   const std::string& texto) {
    // Hands the refusal to framework::refuse together with the record's database. The callback
    // shows the message and moves focus to the field. texto is copied into the callback, while
    // controle is held by reference.
    framework::refuse(tabela().database(), texto, [this, &controle, kind, texto] {
        forms::application().messageBox(kind, texto);
        // While the window opens the field is given the first focus instead.
        if (!abrindo_ && controle.canFocus()) controle.setFocus();
    });
}

db::Variant TF_Detalhe_Solicitacao_Compra_Usuario::pesquisa(const std::string& sql) {
    // Throws a usage error when no search dialog exists. Every caller treats a null result as
    // "nothing chosen" and returns.
    if (!F_PesquisaGlobal5) db::throwUsage("The search dialog is not available");
    return F_PesquisaGlobal5->Open(sql, 1, 2, 3, pgWordSearch, "");
}

void TF_Detalhe_Solicitacao_Compra_Usuario::teclaPesquisa(forms::KeyStroke& key, forms::SpeedButton& botao) {
    // F3 acts only while the button is enabled, so a field locked by a process number, by
    // replication or by approval cannot be changed through its search.
    if (key.code == forms::vk::F3 && botao.enabled()) botao.click();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit1KeyDown(forms::Control&, forms::KeyStroke& key) {
    teclaPesquisa(key, b_Empresa);
}
void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit13KeyDown(forms::Control&, forms::KeyStroke& key) {
    teclaPesquisa(key, B_Almoxarifado);
}
void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit11KeyDown(forms::Control&, forms::KeyStroke& key) {
    teclaPesquisa(key, b_usuario);
}

// ---- opening ----

void TF_Detalhe_Solicitacao_Compra_Usuario::FormShow(forms::Form& sender) {
    forgetFocus();  // the field focused on the last record leaves without its check
    // Cleared on every show; BloqueiosRegistroGravado sets it again only for an approved record.
    aprovado_ = false;
    PageControl1.setActivePage(&TabSheet1);
    // The configuration is read on every show, so a changed setting applies from the next opening.
    // A missing value reads as 0.
    plano_contas_unificado = inteiro(ValorConfiguracao("plano_contas_unificado"));
    Utiliza_Baixa_Solicit_Compra = inteiro(ValorConfiguracao("Utiliza_Baixa_Solicit_Compra"));

    // Everything is unlocked first and the record's own locks are applied below, so the locks of a
    // previously shown record do not carry over.
    HabilitaEdicao(Panel1, true);
    HabilitaEdicao(PageControl1, true);
    B_Grava.setEnabled(true);
    // "Novo" needs inserts to be allowed and PodeGravar to pass. Adding an attachment needs only
    // PodeGravar.
    B_Novo.setEnabled(!NO_Insert && PodeGravar());
    B_AdicionaAnexo.setEnabled(PodeGravar());
    B_ExcluiAnexo.setEnabled(!NO_Delete);
    for (forms::Control* c : controles(DBEdit2, DBEdit3, SpeedButton6, DBEdit1, b_Empresa))
        c->setEnabled(true);
    for (forms::DBEdit* e : {&DBEdit2, &DBEdit3, &DBEdit1}) e->setColor(forms::colors::Window);
    GroupBox1.setVisible(true);

    HabilitaEmpenho();
    const db::Variant material = campo("CODIGO_MATERIAL").value();
    // A record with no material shows all zeros in the stock panel.
    AtualizaPainelMaterial(material.isNull() ? 0 : material.asFloat());
    // The order's description is shown only when the sequence is not null, empty or 0.
    txtOrdemServico.setCaption(vazioOuZero(campo("SEQUENCIAL_ORDEM_SERVICO").value())
                                   ? std::string()
                                   : campo("DESCRICAO_ORDEM_SERVICO").asString());

    const db::DatasetState estado = tabela().state();
    if (estado == db::DatasetState::Insert) {
        FirstTabField = &DBRadioGroupTipo;
        // Names for the defaults of a new requisition; a refused one is shown and the window
        // still opens, on the refused field.
        abrindo_ = true;
        // Runs DBEdit1Exit and then DBEdit11Exit through member pointers, so a new record gets the
        // names of its default company and requester. A db::Abort from either is caught.
        // FirstTabField moves only to the first refused edit: when both are refused, it stays on
        // DBEdit1.
        for (auto [edit, saida] :
             {std::pair{&DBEdit1, &TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit1Exit},
              std::pair{&DBEdit11, &TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit11Exit}}) {
            try {
                (this->*saida)(*edit);
            } catch (const db::Abort&) {
                if (FirstTabField == &DBRadioGroupTipo) FirstTabField = edit;
            } catch (...) {
                abrindo_ = false;
                throw;
            }
        }
        abrindo_ = false;
    } else {
        // Records that are already saved get their locks instead of the default checks.
        BloqueiosRegistroGravado(estado);
    }

    // A configuration value of 0 makes the date read-only and silver; any other value leaves it
    // editable.
    const bool dataFixa = inteiro(ValorConfiguracao("DATA_SOLICITACAO_COMPRA")) == 0;
    DBDateEditData.setReadOnly(dataFixa);
    DBDateEditData.setColor(dataFixa ? forms::colors::Silver : forms::colors::Window);

    // Runs after the type is known: the classification box, the window height and the order's
    // fields all depend on the type's item.
    AjustaClassificacao(DBRadioGroupTipo.itemIndex());
    DisponibilidadeOrdemServico();
    // Opens the attachments for this record's key before the base FormShow runs.
    AbreAnexos();
    TF_DetailGrid2::FormShow(sender);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::BloqueiosRegistroGravado(db::DatasetState estado) {
    // Only with the unified chart of accounts does the saved record's account go through
    // verifica_conta_contabil; a null account is passed as 0.
    if (plano_contas_unificado == 1) {
        const db::Variant conta = campo("CODIGO_EMPENHO").value();
        verifica_conta_contabil(conta.isNull() ? 0 : conta.asFloat());
    }
    // A saved requisition cannot change its type, so tabbing starts at the date.
    DBRadioGroupTipo.setEnabled(false);
    FirstTabField = &DBDateEditData;
    // Only a record in Edit state gets the locks below.
    if (estado != db::DatasetState::Edit) return;
    // The key cannot be edited once the record is saved.
    DBEdit7.setReadOnly(true);
    DBEdit8.setReadOnly(true);
    // Once a process number is set, the material, its search and the quantity are locked and shown
    // in the menu colour.
    if (!vazioOuZero(campo("NUMERO_PROCESSO").value())) {
        for (forms::Control* c : controles(DBEdit2, DBEdit3, SpeedButton6)) c->setEnabled(false);
        DBEdit2.setColor(forms::colors::Menu);
        DBEdit3.setColor(forms::colors::Menu);
    }
    // With data replication set to 1 the company is locked.
    if (inteiro(ValorConfiguracao("utiliza_replicacao_dados")) == 1) {
        DBEdit1.setEnabled(false);
        b_Empresa.setEnabled(false);
        DBEdit1.setColor(forms::colors::Menu);
    }
    // APROVADO "S" marks the requisition as approved.
    if (campo("APROVADO").asString() == "S") {
        // Read-only, and no command saves it: "Novo" saves the record first.
        aprovado_ = true;
        HabilitaEdicao(Panel1, false);
        HabilitaEdicao(PageControl1, false);
        B_Grava.setEnabled(false);
        B_Novo.setEnabled(false);
    }
}

// With the unified chart of accounts a stock requisition (item 0) hides the classification box and
// the window shrinks by its height, so the height becomes kAltura − 79. Any other item shows the
// box at full height.
void TF_Detalhe_Solicitacao_Compra_Usuario::AjustaClassificacao(int itemIndex) {
    if (plano_contas_unificado == 1) {
        Label15.setCaption("Conta Contábil");
        const bool estoque = itemIndex == 0;
        GroupBox1.setVisible(!estoque);
        setHeight(estoque ? kAltura - GroupBox1.height() : kAltura);
    } else {
        // Without the unified chart the box is always shown and its first field is labelled
        // "Empenho".
        Label15.setCaption("Empenho");
        GroupBox1.setVisible(true);
        setHeight(kAltura);
    }
}

// An approved requisition keeps the order's search disabled too: the window is read-only.
void TF_Detalhe_Solicitacao_Compra_Usuario::DisponibilidadeOrdemServico() {
    const int tipo = DBRadioGroupTipo.itemIndex();
    // A type index other than 0 or 1 leaves the order's controls as they are.
    if (tipo == 0) {
        edtOrdemServico.setEnabled(false);
        btnOrdemServico.setEnabled(false);
        edtOrdemServico.setColor(forms::colors::ButtonFace);
        // The order is cleared only while the record is being edited, so just showing a stock
        // requisition never changes it.
        if (tabela().editing()) {
            campo("SEQUENCIAL_ORDEM_SERVICO").clear();
            txtOrdemServico.setCaption("");
        }
    } else if (tipo == 1) {
        edtOrdemServico.setEnabled(true);
        btnOrdemServico.setEnabled(!aprovado_);
        edtOrdemServico.setColor(forms::colors::Window);
    }
}

void TF_Detalhe_Solicitacao_Compra_Usuario::AbreAnexos() {
    // GravaAnexoPendente runs while Q_Anexos still holds the previous record's rows, before they
    // are closed.
    GravaAnexoPendente();
    Q_Anexos.close();
    // A new record with a null key binds nulls, which match no attachment row.
    Q_Anexos.paramByName("ano_solicitacao") = campo("ANO_SOLICITACAO").value();
    Q_Anexos.paramByName("numero_solicitacao") = campo("NUMERO_SOLICITACAO").value();
    Q_Anexos.open();
}

// ---- type ----

void TF_Detalhe_Solicitacao_Compra_Usuario::DBRadioGroupTipoClick(forms::Control&) {
    // The direct-application check runs first because it can switch TIPO. The classification, the
    // account and the material checks then run for the resulting type; the material's stock filter
    // depends on it.
    VerificaAplicacaoDireta();
    AjustaClassificacao(DBRadioGroupTipo.itemIndex());
    if (GroupBox1.visible()) DBEdit14Exit(DBEdit14);
    DBEdit2Exit(DBEdit2);
    // When the account is empty and the box is shown, the cost object is cleared too.
    if (campo("CODIGO_EMPENHO").isNull() && GroupBox1.visible())
        campo("CODIGO_OBJETO_CUSTO_ORCAMENTO").clear();
    DisponibilidadeOrdemServico();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::VerificaAplicacaoDireta() {
    db::Query q(db::kDataBase);
    q.sql().add(kAplicacaoDireta);
    const db::Variant material = campo("CODIGO_MATERIAL").value();
    // A record without a material is checked as material 0.
    q.paramByName("cod_material") = material.isNull() ? db::Variant(0.0) : db::Variant(material.asFloat());
    q.open();
    // No material row leaves the type as it is.
    if (q.eof()) return;
    const bool direta = inteiro(q.fieldByName("APLICACAO_DIRETA").value()) == 1;
    const bool servico = q.fieldByName("TIPO_MATERIAL").asString() == "S";
    // Only a stock requisition for a direct-application material that is not a service ("S") is
    // switched. For example, APLICACAO_DIRETA 1, a TIPO_MATERIAL other than "S" and item 0 set
    // TIPO to "2" and show the warning.
    if (!direta || servico || DBRadioGroupTipo.itemIndex() != 0) return;
    campo("TIPO").setAsString("2");
    recusa(DBRadioGroupTipo, forms::MessageKind::Warning, kTipoDeveSerDireta);
}

// ---- company ----

void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit1Exit(forms::Control&) {
    // A blank code is not checked, and the company name is left as it is.
    if (db::trimBlanks(DBEdit1.text()).empty()) return;
    const db::Variant empresa = campo("CODIGO_EMPRESA").value();
    bool permitida = false;
    {
        db::Query q(db::kDataBase);
        q.sql().add(kPermissaoEmpresa);
        q.paramByName("p_codigo_empresa") = empresa;
        q.open();
        permitida = !q.eof();
    }
    if (permitida) {
        campo("RAZAO_SOCIAL")
            .setValue(BuscaValor("NORVA_FIS.EMPRESA", "Razao_social", "Codigo_Empresa", empresa));
        return;
    }
    // The name is cleared before the refusal, so no name remains beside a refused company.
    campo("RAZAO_SOCIAL").clear();
    recusa(DBEdit1, forms::MessageKind::Warning, kEmpresaSemPermissao);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::b_EmpresaClick(forms::Control&) {
    // Focus moves to the code first. The check below is then called directly rather than waiting
    // for the edit's exit.
    if (DBEdit1.canFocus()) DBEdit1.setFocus();
    const db::Variant escolhida = pesquisa(kPesquisaEmpresa);
    if (escolhida.isNull()) return;
    campo("CODIGO_EMPRESA").setValue(escolhida);
    DBEdit1Exit(DBEdit1);
}

// ---- warehouse ----

void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit13Exit(forms::Control&) {
    // A blank warehouse clears its name and is not checked.
    if (db::trimBlanks(DBEdit13.text()).empty()) {
        campo("NOME_ALMOXARIFADO").clear();
        return;
    }
    db::Variant nome;
    bool achou = false;
    {
        db::Query q(db::kDataBase);
        q.sql().add(kAlmoxarifado);
        q.paramByName("CODIGO_EMPRESA") = campo("CODIGO_EMPRESA").value();
        // The check uses the typed text, converted to a whole number, rather than the field's
        // stored value.
        q.paramByName("CODIGO_ALMOXARIFADO") = forms::typedWholeNumber(DBEdit13.text());
        q.open();
        achou = !q.eof();
        if (achou) nome = q.fieldByName("NOME").value();
    }
    // When no warehouse is found, nome stays null, so the line below clears the name.
    if (!achou) recusa(DBEdit13, forms::MessageKind::Warning, kAlmoxarifadoInvalido);
    campo("NOME_ALMOXARIFADO").setValue(nome);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::B_AlmoxarifadoClick(forms::Control&) {
    // The company is written into the statement as a number through numeroSql. With no company the
    // condition reads "= NULL" and the search lists nothing.
    const std::string sql =
        kPesquisaAlmoxarifadoAntes + numeroSql(campo("CODIGO_EMPRESA").value()) + kPesquisaAlmoxarifadoDepois;
    const db::Variant escolhido = pesquisa(sql);
    if (escolhido.isNull()) return;
    campo("CODIGO_ALMOXARIFADO").setValue(escolhido);
    DBEdit13Exit(DBEdit13);
}

// ---- requester ----

void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit11Exit(forms::Control&) {
    // A blank requester clears the name and is not checked.
    if (db::trimBlanks(DBEdit11.text()).empty()) {
        campo("NOME_FUNCIONARIO").clear();
        return;
    }
    // The typed text, converted to a whole number, is used for both the check and the name lookup.
    const db::Variant funcionario = forms::typedWholeNumber(DBEdit11.text());
    bool existe = false;
    {
        db::Query q(db::kDataBase);
        setLines(q, kFuncionario);
        q.paramByName("funcionario") = funcionario;
        q.open();
        existe = !q.eof();
    }
    if (!existe) {
        campo("NOME_FUNCIONARIO").clear();
        recusa(DBEdit11, forms::MessageKind::Error, kFuncionarioInexistente);
    }
    campo("NOME_FUNCIONARIO")
        .setValue(BuscaValor("NORVA_RH.FUNCIONARIO", "nome", "codigo_funcionario", funcionario));
}

void TF_Detalhe_Solicitacao_Compra_Usuario::b_usuarioClick(forms::Control&) {
    // Focus moves to the code first; the check is then called directly after the choice.
    if (DBEdit11.canFocus()) DBEdit11.setFocus();
    const db::Variant escolhido = pesquisa(kPesquisaFuncionario);
    if (escolhido.isNull()) return;
    campo("CODIGO_FUNCIONARIO").setValue(escolhido);
    DBEdit11Exit(DBEdit11);
}

// ---- new record and closing ----

void TF_Detalhe_Solicitacao_Compra_Usuario::B_NovoClick(forms::Control& sender) {
    TF_DetailGrid2::B_NovoClick(sender);
    // The base command runs first; the window then returns to the "Geral" page.
    PageControl1.setActivePage(&TabSheet1);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::FormClose(forms::Form& sender, forms::CloseAction& action) {
    TF_DetailGrid2::FormClose(sender, action);
    // A cell still being edited is posted, so it becomes a pending update before the test below.
    if (Q_Anexos.editing()) Q_Anexos.post();
    // A file row's change refused while the window was open stays as typed there, and goes with it.
    if (action != forms::CloseAction::None && Q_Anexos.updatesPending()) Q_Anexos.cancelUpdates();
}

// ---- material ----

double TF_Detalhe_Solicitacao_Compra_Usuario::ValorOuZero(const db::Variant& valor) {
    // Null reads as 0 for parameters, figures and tests.
    return valor.isNull() ? 0.0 : valor.asFloat();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit2Exit(forms::Control&) {
    // A blank material clears its name and, on a new record only, the delivery forecast.
    if (db::trimBlanks(DBEdit2.text()).empty()) {
        campo("MATERIAL").clear();
        if (tabela().state() == db::DatasetState::Insert) campo("PREVISAO_ENTREGA").clear();
        return;
    }
    // The blocked check uses the field's stored material code, not the typed text.
    if (lista_.Material_Bloqueado(ValorOuZero(campo("CODIGO_MATERIAL").value())))
        recusa(DBEdit2, forms::MessageKind::Error, kMaterialBloqueado);

    // The stock and permission checks below use the typed text as a decimal.
    const db::Variant digitado = forms::typedDecimal(DBEdit2.text());
    const bool estoque = DBRadioGroupTipo.itemIndex() == 0;
    db::Variant familia, grupo;
    bool emEstoque = false;
    {
        const db::Variant almoxarifado = forms::typedWholeNumber(DBEdit13.text());
        // The statement is built as base, then the stock filter, then the warehouse filter, then
        // the order. For a stock requisition with warehouse 5 typed, it ends "... AND
        // nvl(M.APLICACAO_DIRETA,0) = 0 AND E.CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO ORDER BY
        // M.NOME".
        std::string sql = kEstoqueMaterial;
        if (estoque) sql += kSoEstoque;
        if (!almoxarifado.isNull()) sql += kNoAlmoxarifado;
        sql += kOrdemNome;
        db::Query q(db::kDataBase);
        q.sql().add(sql);
        q.paramByName("cod_material") = digitado;
        // The parameter is bound only when its clause was appended.
        if (!almoxarifado.isNull()) q.paramByName("CODIGO_ALMOXARIFADO") = almoxarifado;
        q.open();
        emEstoque = !q.eof();
        // Only the first row's family and group are kept. DISTINCT still allows one row per
        // warehouse, and the rows are ordered by name.
        if (emEstoque) {
            familia = q.fieldByName("codigo_familia").value();
            grupo = q.fieldByName("codigo_grupo").value();
        }
    }
    // The message depends on Utiliza_Baixa_Solicit_Compra, the same setting that limits the search
    // to a warehouse's stock.
    if (!emEstoque)
        recusa(DBEdit2, forms::MessageKind::Error,
               Utiliza_Baixa_Solicit_Compra == 1 ? kMaterialForaDoAlmoxarifado : kMaterialNaoExistente);

    bool permitido = false;
    {
        // The guard closes q_validacao before its parameter is bound and again when this block
        // ends.
        Fecha fecha{q_validacao};
        q_validacao.paramByName("cod_material") = digitado;
        q_validacao.open();
        permitido = !q_validacao.eof();
    }
    if (!permitido) recusa(DBEdit2, forms::MessageKind::Error, kSemPermissaoMaterial);

    // When the material was not found in stock, the family and group passed here are null.
    ContaPadrao(familia, grupo);
    DBEdit12Exit(DBEdit12);

    db::Variant efetuaCompra;
    {
        Fecha fecha{Q_Pesquisa_Material};
        // The material code is bound truncated to a whole number.
        Q_Pesquisa_Material.paramByName("material") = inteiroLongo(campo("CODIGO_MATERIAL").value());
        Q_Pesquisa_Material.open();
        const bool achou = !Q_Pesquisa_Material.eof();
        // The four names are copied when the material is found and cleared when it is not.
        for (const char* nome : {"MATERIAL", "FAMILIA", "GRUPO", "UNIDADE_MEDIDA"})
            campo(nome).setValue(achou ? Q_Pesquisa_Material.fieldByName(nome).value() : db::Variant());
        if (achou) efetuaCompra = Q_Pesquisa_Material.fieldByName("EFETUA_COMPRA").value();
    }
    // A null or zero EFETUA_COMPRA, including the case where no row was found, is refused.
    if (ValorOuZero(efetuaCompra) == 0) recusa(DBEdit2, forms::MessageKind::Error, kNaoLiberadoParaCompra);

    AtualizaPainelMaterial(ValorOuZero(campo("CODIGO_MATERIAL").value()));
    // Only a new record gets a computed forecast; a saved record keeps its own.
    if (tabela().state() == db::DatasetState::Insert) PrevisaoPeloLeadTime();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::ContaPadrao(const db::Variant& familia,
                                                        const db::Variant& grupo) {
    // Picks a default account for the material's family and group: the only valid one, or, for a
    // stock requisition, the first one.
    double contador = 0;
    {
        Fecha fecha{Q_Checagem};
        Q_Checagem.paramByName("familia") = familia;
        Q_Checagem.paramByName("grupo") = grupo;
        Q_Checagem.open();
        if (!Q_Checagem.eof()) contador = ValorOuZero(Q_Checagem.fieldByName("CONTADOR").value());
    }
    const bool estoque = DBRadioGroupTipo.itemIndex() == 0;
    // When cost-object links exist and the requisition is not for stock, the record keeps its
    // account.
    if (contador != 0 && !estoque) return;
    db::Variant primeira;
    bool usar = false;
    {
        // The statement is prepared before the guard, which closes the query before its parameters
        // are bound.
        PreparaVerificaContaContabil(Q_Verifica_conta_contabil, FormaVerificaConta::Lista);
        Fecha fecha{Q_Verifica_conta_contabil};
        Q_Verifica_conta_contabil.paramByName("CODIGO_EMPRESA") =
            inteiroLongo(campo("CODIGO_EMPRESA").value());
        Q_Verifica_conta_contabil.paramByName("CODIGO_GRUPO") = grupo;
        Q_Verifica_conta_contabil.paramByName("CODIGO_FAMILIA") = familia;
        Q_Verifica_conta_contabil.open();
        // With no valid account, the record's account is left as it is.
        if (Q_Verifica_conta_contabil.eof()) return;
        // The first account's code, read from the column named "CÓDIGO".
        primeira = Q_Verifica_conta_contabil.fieldByName("CÓDIGO").value();
        Q_Verifica_conta_contabil.next();
        // Several valid accounts: a stock requisition takes the first, any other keeps its own.
        usar = Q_Verifica_conta_contabil.eof() || estoque;
    }
    if (!usar) return;
    // The account is written and then checked by its own exit handler, as if it had been typed.
    campo("CODIGO_EMPENHO").setValue(primeira);
    DBEdit14Exit(DBEdit14);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::PrevisaoPeloLeadTime() {
    bool usaLeadTime = false;
    {
        db::Query q(db::kDataBase);
        q.sql().add(kUtilizaLeadTime);
        q.open();
        // Lead times apply only when the configuration's first value is 1. No configuration row
        // counts as off.
        usaLeadTime = !q.eof() && ValorOuZero(q.field(0).value()) == 1;
    }
    // With lead times off, the forecast is cleared and left for the user to type.
    if (!usaLeadTime) {
        DBDateEditPrevisao.setEnabled(true);
        campo("PREVISAO_ENTREGA").clear();
        return;
    }
    double dias = 0;
    {
        Fecha fecha{Q_Lead_Time};
        Q_Lead_Time.paramByName("material") = campo("CODIGO_MATERIAL").value();
        Q_Lead_Time.open();
        // A material without a row counts as 0 days.
        if (!Q_Lead_Time.eof()) dias = ValorOuZero(Q_Lead_Time.fieldByName("LEAD_TIME").value());
    }
    const db::Variant data = campo("DATA").value();
    // The forecast is the requisition date plus the lead time, in days. For a lead time of 15, the
    // forecast lands 15 days after DATA; a null DATA gives a null forecast.
    campo("PREVISAO_ENTREGA")
        .setValue(data.isNull() ? db::Variant() : db::Variant(db::DateTime(data.asDateTime().days() + dias)));
    // A computed forecast cannot be typed over.
    DBDateEditPrevisao.setEnabled(false);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit2KeyDown(forms::Control&, forms::KeyStroke& key) {
    teclaPesquisa(key, SpeedButton6);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::SpeedButton6Click(forms::Control&) {
    if (DBEdit2.canFocus()) DBEdit2.setFocus();
    const bool estoque = DBRadioGroupTipo.itemIndex() == 0;
    // With Utiliza_Baixa_Solicit_Compra set to 1 the search lists the stock of the warehouse;
    // otherwise it lists every material the user may request.
    std::string sql = Utiliza_Baixa_Solicit_Compra == 1 ? kPesquisaPorEstoque : kPesquisaPorMaterial;
    if (estoque) sql += kSoEstoque;
    if (Utiliza_Baixa_Solicit_Compra == 1) {
        // The warehouse goes into the text as a number; an empty one matches no stock row.
        const db::Variant almoxarifado = forms::typedWholeNumber(DBEdit13.text());
        sql +=
            kPesquisaAlmoxarifado + (almoxarifado.isNull() ? std::string("NULL") : almoxarifado.asString());
    }
    // The order clause goes last, after the stock and warehouse filters.
    sql += kOrdemNome;
    const db::Variant escolhido = pesquisa(sql);
    if (escolhido.isNull()) return;
    // The chosen code is written and then checked through the same exit handler as a typed one.
    campo("CODIGO_MATERIAL").setValue(escolhido);
    DBEdit2Exit(DBEdit2);
}

// ---- stock panel ----

void TF_Detalhe_Solicitacao_Compra_Usuario::AtualizaPainelMaterial(double codigo_material) {
    forms::Label* const caixas[] = {&stEstoqueInicial,        &stEstoqueMinimo,   &stEstoqueMaximo,
                                    &stConsumoAtual,          &stConsumoAnterior, &stConsumoTrimestral,
                                    &stSolicitacoesPendentes, &stOrdensPendentes, &stPrecoUltimaCompra};
    // A code of 0 or below sets every figure to the literal "0.00", whatever the separators are.
    if (codigo_material <= 0) {
        for (forms::Label* caixa : caixas) caixa->setCaption("0.00");
    } else {
        std::array<double, std::size(caixas)> valores{};  // no row: nine zeros
        {
            db::Query q(db::kDataBase);
            setLines(q, kPainelMaterial);
            // An empty warehouse is bound as 0. The statement's decode then falls back to the
            // stock row's warehouse or to the material's own.
            q.paramByName("codigo_almoxarifado") = ValorOuZero(campo("CODIGO_ALMOXARIFADO").value());
            q.paramByName("codigo_material") = codigo_material;
            q.paramByName("data_solicitacao") = campo("DATA").value();
            q.paramByName("codigo_empresa") = campo("CODIGO_EMPRESA").value();
            q.paramByName("ano_solicitacao") = campo("ANO_SOLICITACAO").value();
            q.paramByName("numero_solicitacao") = campo("NUMERO_SOLICITACAO").value();
            q.open();
            // Only the first row is read. Its nine fields are taken by position, in the same order
            // as caixas.
            if (!q.eof())
                for (std::size_t i = 0; i < valores.size(); ++i)
                    valores[i] = ValorOuZero(q.field(static_cast<int>(i)).value());
        }
        const forms::NumberSeparators& separadores = forms::application().numberSeparators;
        for (std::size_t i = 0; i < valores.size(); ++i)
            caixas[i]->setCaption(forms::formatNumber(valores[i], kFormatoPainel, separadores));
    }
    const std::string pendentes = stSolicitacoesPendentes.caption();
    // The details button is shown only when the pending figure is not zero, with either decimal
    // separator.
    B_SolicitacoesPendentes.setVisible(pendentes != "0,00" && pendentes != "0.00");
}

void TF_Detalhe_Solicitacao_Compra_Usuario::B_SolicitacoesPendentesClick(forms::Control&) {
    // Released when it closes, and also when filling it fails.
    auto pendentes = forms::createForm<TF_SolicitacoesPendentes>();
    const db::Variant data = campo("DATA").value();
    // Null codes are passed as 0 and a null date as an empty DateTime.
    pendentes->atualiza_Grid(
        ValorOuZero(campo("CODIGO_MATERIAL").value()), ValorOuZero(campo("CODIGO_EMPRESA").value()),
        ValorOuZero(campo("CODIGO_ALMOXARIFADO").value()), data.isNull() ? db::DateTime() : data.asDateTime(),
        ValorOuZero(campo("ANO_SOLICITACAO").value()), ValorOuZero(campo("NUMERO_SOLICITACAO").value()));
    // Opens the window modally, filled with the pending requisitions for this material, company
    // and warehouse.
    pendentes->showModal();
}
