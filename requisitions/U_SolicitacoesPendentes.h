/*
 * Declares the pending-requisitions form: a query, the data source over it, a panel holding a grid
 * with five columns, and the call that reruns the query.
 */
#pragma once

#include "framework/C_Consult_Form5.h"
#include "platform/db/Query.h"
#include "platform/forms/DataSource.h"
#include "platform/forms/Grid.h"

// The requisitions of a material still waiting to be bought, with their total.
class TF_SolicitacoesPendentes : public TF_Consult_Form5 {
  public:
    TF_SolicitacoesPendentes();

    // Declared before every reference member, so it is built before the data source that takes its
    // address.
    db::Query Q_SolicitacoesPendentes{db::kDataBase};
    forms::DataSource& DS_SolicitacoesPendentes;
    forms::Panel& cxGrid1;
    forms::DataGrid& cxGrid1DBTableView1;
    forms::GridColumn& cxGrid1DBTableView1CODIGO_EMPRESA;
    forms::GridColumn& cxGrid1DBTableView1DATA;
    forms::GridColumn& cxGrid1DBTableView1ANO_SOLICITACAO;
    forms::GridColumn& cxGrid1DBTableView1NUMERO_SOLICITACAO;
    forms::GridColumn& cxGrid1DBTableView1QUANTIDADE;

    void atualiza_Grid(double p_codigo_material, double p_codigo_empresa, double p_codigo_almoxarifado,
                       db::DateTime p_data_base, double p_ano_solicitacao, double p_numero_solicitacao);
    void Q_SolicitacoesPendentesAfterOpen(db::Dataset& dataSet);
};
