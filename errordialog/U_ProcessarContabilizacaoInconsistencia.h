#pragma once

#include <functional>
#include <string>

#include "framework/C_Form5.h"
#include "platform/db/Query.h"
#include "platform/forms/DataSource.h"
#include "platform/forms/Grid.h"
#include "platform/report/Report.h"

namespace sessiondetail {
// The query is built before the window and freed after it, so the window's data source never
// outlives the rows it shows.
struct InconsistenciaQuery {
    db::Query query{db::kDataBase};
};
}  // namespace sessiondetail

// The inconsistencies of the online accounting posting, opened by the error dialog only: a grid
// of the rows and their printed report.
class TF_ProcessarContabilizacaoInconsistencia : private sessiondetail::InconsistenciaQuery,
                                                 public TF_Single_Form5 {
  public:
    TF_ProcessarContabilizacaoInconsistencia();

    db::Query& Q_Inconsistencia;
    forms::DataSource& DS_Inconsistencia;
    forms::Bevel& ToolButton1;  // divider
    forms::SpeedButton& B_Imprime;
    forms::DataGrid& cxGrid1;

    report::Report Relatorio;
    report::Band& ppHeaderBand1;
    report::Label& ppLabel1;  // title
    report::Label& ppLabel2;  // "Empresa:"
    report::Label& pplbEmpresa;
    report::Label& ppLabel3;  // "Período:"
    report::Label& pplbPeriodo;
    report::Shape& ppLine1;
    report::Band& ppDetailBand1;
    report::DataText& ppDBText6;  // DESCRICAO_ERRO, growing with its text
    report::Band& ppFooterBand1;

    std::string sEmpresaContabil, sPeriodoContabil;

    void FormCreate(forms::Form& sender) override;
    void FormShow(forms::Form& sender) override;
    void B_ImprimeClick(forms::Control& sender);
    void RelatorioBeforePrint();

    static constexpr const char* kNomeProduto = "Norva ERP";
};
