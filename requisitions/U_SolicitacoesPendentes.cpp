/*
 * Lists the purchase requisitions of one material still waiting to be bought, in a read-only grid
 * whose footer sums the quantity. The constructor builds the grid, binds it through
 * DS_SolicitacoesPendentes to Q_SolicitacoesPendentes and loads the statement into the query once.
 * After that, atualiza_Grid fills the parameters and reopens the query as often as needed. Each
 * open fires the afterOpen handler, which sets the display format of the quantity field. Which
 * half of the statement returns rows depends on the setting utiliza_baixa_solicit_compra being 1
 * or 0.
 */
#include "U_SolicitacoesPendentes.h"

namespace {

// Requisitions of the material approved or awaiting approval and not yet taken by a purchase
// item; with write-offs in use, net of the ones written off by the base date.
constexpr const char* kPendentes[] = {
    "SELECT *",
    "FROM(",
    "SELECT s.codigo_empresa,",
    "s.numero_solicitacao,",
    "s.ano_solicitacao,",
    "s.data,",
    "sum(nvl(s.quantidade_sem_baixar,0)) - sum(nvl(s.quantidade_baixada,0)) quantidade",
    "FROM(",
    "SELECT DISTINCT s.codigo_empresa,",
    "s.numero_solicitacao,",
    "s.ano_solicitacao,",
    "s.data,",
    "s.quantidade quantidade_sem_baixar,",
    "0 quantidade_baixada",
    "FROM norva_mat.solicitacao_compra s,",
    "norva_mat.estoque e,",
    "norva_mat.material m,",
    "norva.config_norva c",
    "WHERE s.codigo_material = :p_codigo_material",
    "AND e.codigo_material = m.codigo_material(+)",
    "AND m.codigo_material = s.codigo_material",
    "AND s.codigo_empresa = DECODE(:p_codigo_empresa,0,s.codigo_empresa,:p_codigo_empresa)",
    "AND s.codigo_almoxarifado = DECODE(:p_codigo_almoxarifado, 0, s.codigo_almoxarifado, :p_codigo_almoxarifado)",
    "AND trunc(s.data) <= :p_data_base",
    "AND c.utiliza_baixa_solicit_compra = 1",
    "AND s.aprovado in ('S','P')",
    "AND s.id_item_compra is null",
    "UNION ALL",
    "SELECT DISTINCT s.codigo_empresa,",
    "s.numero_solicitacao,",
    "s.ano_solicitacao,",
    "s.data,",
    "0 quantidade_sem_baixar,",
    "s.quantidade quantidade_baixada",
    "FROM norva_mat.solicitacao_compra s,",
    "norva_mat.estoque e,",
    "norva_mat.material m,",
    "norva.config_norva c",
    "WHERE s.codigo_material = :p_codigo_material",
    "AND e.codigo_material = m.codigo_material(+)",
    "AND m.codigo_material = s.codigo_material",
    "AND s.codigo_empresa = DECODE(:p_codigo_empresa,0,s.codigo_empresa,:p_codigo_empresa)",
    "AND s.codigo_almoxarifado = DECODE(:p_codigo_almoxarifado,0,s.codigo_almoxarifado,:p_codigo_almoxarifado)",
    "AND s.data_baixa IS NOT NULL",
    "AND trunc(s.data_baixa) <= :p_data_base",
    "AND c.utiliza_baixa_solicit_compra = 1",
    "AND s.aprovado in ('S','P')",
    "AND s.id_item_compra is null",
    ")s",
    "GROUP BY s.codigo_empresa,",
    "s.numero_solicitacao,",
    "s.ano_solicitacao,",
    "s.data",
    "UNION ALL",
    "SELECT DISTINCT s.codigo_empresa,",
    "s.numero_solicitacao,",
    "s.ano_solicitacao,",
    "s.data,",
    "s.quantidade",
    "FROM norva_mat.solicitacao_compra s,",
    "norva.config_norva c",
    "WHERE s.codigo_material = :p_codigo_material",
    "AND trunc(s.data) <= :p_data_base",
    "AND s.codigo_empresa = DECODE(:p_codigo_empresa,0,s.codigo_empresa,:p_codigo_empresa)",
    "AND s.codigo_almoxarifado = DECODE(:p_codigo_almoxarifado, 0, s.codigo_almoxarifado, :p_codigo_almoxarifado)",
    "AND NOT EXISTS (SELECT 1 FROM norva_mat.ordem_compra o",
    "WHERE o.ano_ordem_compra    = s.ano_processo",
    "AND o.numero_ordem_compra = s.numero_processo)",
    "AND NOT EXISTS (SELECT * FROM norva_mat.solicitacao_compra",
    "WHERE s.ano_solicitacao = :p_ano_solicitacao",
    "AND s.numero_solicitacao = :p_numero_solicitacao)",
    "AND c.utiliza_baixa_solicit_compra = 0",
    "AND s.aprovado in ('S','P')",
    "AND s.id_item_compra is null",
    ")",
    // Only the companies the user may see: a company of 0 means "any" above.
    "WHERE NORVA.PERMISSAO_EMPRESA(codigo_empresa) = 1",
    "ORDER BY codigo_empresa,",
    "data,",
    "numero_solicitacao,",
    "ano_solicitacao",
};

// Adds a column with a centred header that the user cannot edit. It returns the column so the
// constructor can bind a reference member to it.
forms::GridColumn& column(forms::DataGrid& grid, const char* name, const char* caption, const char* field,
                          int width) {
    forms::GridColumn& c = grid.addColumn(name, caption, field, width);
    c.setHeaderAlignment(forms::Alignment::Center);
    c.setEditable(false);
    return c;
}

}  // namespace

// Members are initialized in their declaration order in the header: the query, then the data
// source over it, the panel, the grid inside the panel and the five columns inside the grid. Each
// column call needs cxGrid1DBTableView1 already built, so moving a column member above the grid in
// the header would hand column() an unbuilt grid.
TF_SolicitacoesPendentes::TF_SolicitacoesPendentes()
    : TF_Consult_Form5("F_SolicitacoesPendentes"),
      DS_SolicitacoesPendentes(
          addComponent<forms::DataSource>("DS_SolicitacoesPendentes", &Q_SolicitacoesPendentes)),
      cxGrid1(add<forms::Panel>("cxGrid1")),
      cxGrid1DBTableView1(cxGrid1.add<forms::DataGrid>("cxGrid1DBTableView1", forms::ControlKind::GridView)),
      cxGrid1DBTableView1CODIGO_EMPRESA(
          column(cxGrid1DBTableView1, "cxGrid1DBTableView1CODIGO_EMPRESA", "Empresa", "CODIGO_EMPRESA", 94)),
      cxGrid1DBTableView1DATA(column(cxGrid1DBTableView1, "cxGrid1DBTableView1DATA", "Data", "DATA", 110)),
      cxGrid1DBTableView1ANO_SOLICITACAO(
          column(cxGrid1DBTableView1, "cxGrid1DBTableView1ANO_SOLICITACAO", "Ano", "ANO_SOLICITACAO", 143)),
      cxGrid1DBTableView1NUMERO_SOLICITACAO(column(
          cxGrid1DBTableView1, "cxGrid1DBTableView1NUMERO_SOLICITACAO", "Número", "NUMERO_SOLICITACAO", 145)),
      cxGrid1DBTableView1QUANTIDADE(
          column(cxGrid1DBTableView1, "cxGrid1DBTableView1QUANTIDADE", "Quantidade", "QUANTIDADE", 161)) {
    setCaption("Solicitações Pendentes");
    setSize(690, 402);  // the outer size, frame included
    // Only the base window's close button remains on the toolbar.
    B_Localiza.setVisible(false);
    b_detalhe.setVisible(false);
    b_imprime.setVisible(false);
    // Both the panel and the grid fill the area of their parent, so the grid follows the size of
    // the window.
    cxGrid1.setAlign(forms::Align::Client);
    cxGrid1DBTableView1.setAlign(forms::Align::Client);
    cxGrid1DBTableView1.bind(&DS_SolicitacoesPendentes);
    // Editing is turned off for the whole grid here as well as for each column in column().
    cxGrid1DBTableView1.setEditing(false);
    cxGrid1DBTableView1.setShowFooter(true);
    // The footer sums the quantity column over the rows the query returned, shown in this format
    // string.
    cxGrid1DBTableView1QUANTIDADE.setFooter(forms::FooterSummary{forms::SummaryKind::Sum, " ,0.00;- ,0.00"});
    // The statement is appended line by line, only once per form; atualiza_Grid changes
    // parameters, never the text.
    for (const char* line : kPendentes) Q_SolicitacoesPendentes.sql().add(line);
    // Runs after every open, so the field format set in Q_SolicitacoesPendentesAfterOpen is
    // applied again each time atualiza_Grid reopens the query.
    Q_SolicitacoesPendentes.afterOpen = [this](db::Dataset& d) { Q_SolicitacoesPendentesAfterOpen(d); };
}

// Closes the query, sets every parameter the statement names and opens it again to run with them.
// A company or storeroom of 0 matches every value through DECODE: with p_codigo_empresa 0 the test
// becomes s.codigo_empresa = s.codigo_empresa, true for each row. With write-offs in use, a
// requisition of 10 units written off by the base date yields 10 - 10 = 0 and stays listed with
// quantity 0. One not yet written off yields 10 - 0 = 10.
void TF_SolicitacoesPendentes::atualiza_Grid(double p_codigo_material, double p_codigo_empresa,
                                             double p_codigo_almoxarifado, db::DateTime p_data_base,
                                             double p_ano_solicitacao, double p_numero_solicitacao) {
    Q_SolicitacoesPendentes.close();
    Q_SolicitacoesPendentes.paramByName("p_codigo_material") = p_codigo_material;
    Q_SolicitacoesPendentes.paramByName("p_codigo_empresa") = p_codigo_empresa;
    Q_SolicitacoesPendentes.paramByName("p_codigo_almoxarifado") = p_codigo_almoxarifado;
    // Only the date part is passed. The statement compares it with trunc of the requisition and
    // write-off dates, so every requisition of the base day itself is included.
    Q_SolicitacoesPendentes.paramByName("p_data_base") = p_data_base.date();
    Q_SolicitacoesPendentes.paramByName("p_ano_solicitacao") = p_ano_solicitacao;
    Q_SolicitacoesPendentes.paramByName("p_numero_solicitacao") = p_numero_solicitacao;
    Q_SolicitacoesPendentes.open();
}

void TF_SolicitacoesPendentes::Q_SolicitacoesPendentesAfterOpen(db::Dataset& dataSet) {
    // Shows the quantity with grouped thousands and two decimals, as in 1,234.50.
    dataSet.fieldByName("quantidade").displayFormat = "###,##0.00";
}
