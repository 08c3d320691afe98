#pragma once

#include <string>

#include "platform/report/Report.h"

// The base page of the list reports: the company logo and the title in the page header; the
// product banner, the date and time of the run and the page number in the page footer.
class TF_Relatorio_Default5 {
  public:
    TF_Relatorio_Default5();
    virtual ~TF_Relatorio_Default5() = default;
    TF_Relatorio_Default5(const TF_Relatorio_Default5&) = delete;
    TF_Relatorio_Default5& operator=(const TF_Relatorio_Default5&) = delete;

    const std::string Name = "F_Relatorio_Default5";
    report::Report QuickRep;
    report::Band& QRBand2;  // page header
    report::Image& QRImage1;
    report::Label& QRLabel1;
    report::Shape& QRShape2;
    report::Band& QRBand4;  // page footer
    report::Label& QRLabel4;
    report::Label& QRLabel5;
    report::SystemData& QRSysData1;
    report::Label& QRLabel6;
    report::SystemData& QRSysData2;
    report::Shape& ShapeRodape;

    void QuickRepBeforePrint();
    void QRBand2BeforePrint();

    static constexpr const char* kProductBanner = "Norva ERP — Compras: Solicitação de Compra Usuário";

  private:
    void carregaLogotipo();
};
