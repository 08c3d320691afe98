/*
 * Lays out the page that every list report starts from: an A4 portrait page whose header holds the
 * logo, the title and a rule, and whose footer holds the banner, the issue date and the page
 * number. The report's and the header band's before-print events both lead to carregaLogotipo,
 * which loads the company logo into the header's image box at most once per report.
 */
#include "U_Relatorio_Default5.h"

#include "session/SessionRoutines.h"

TF_Relatorio_Default5::TF_Relatorio_Default5()
    : QRBand2(QuickRep.addBand(report::BandType::PageHeader, "QRBand2", 56)),
      QRImage1(QRBand2.add<report::Image>("QRImage1", 4, 2, 145, 47)),
      QRLabel1(QRBand2.add<report::Label>("QRLabel1", 0, 26, 300, 23)),
      QRShape2(QRBand2.add<report::Shape>("QRShape2", 0, 52, QRBand2.width(), 4)),
      QRBand4(QuickRep.addBand(report::BandType::PageFooter, "QRBand4", 33)),
      QRLabel4(QRBand4.add<report::Label>("QRLabel4", 0, 8, 380, 17)),
      QRLabel5(QRBand4.add<report::Label>("QRLabel5", 388, 8, 56, 17)),
      QRSysData1(QRBand4.add<report::SystemData>("QRSysData1", 446, 8, 150, 17)),
      QRLabel6(QRBand4.add<report::Label>("QRLabel6", 624, 8, 48, 17)),
      QRSysData2(QRBand4.add<report::SystemData>("QRSysData2", 672, 8, 46, 17)),
      ShapeRodape(QRBand4.add<report::Shape>("ShapeRodape", 0, 0, QRBand4.width(), 4)) {
    QuickRep.page.paper = report::PaperSize::A4;
    QuickRep.page.orientation = report::Orientation::Portrait;
    QuickRep.page.margins = {10, 10, 10, 10};
    QuickRep.title = "Visualização";
    QuickRep.pageHeaderOnFirstPage = true;
    QuickRep.pageFooterOnLastPage = true;
    // An empty dataset still prints a page with its header and footer.
    QuickRep.printIfEmpty = true;

    QRImage1.stretch = true;
    QRLabel1.caption = "Título do Relatório";
    QRLabel1.font.pointSize = 14;
    QRLabel1.alignment = report::Alignment::Right;
    QRLabel1.alignToBand = true;
    QRLabel1.autoSize = true;  // a long title grows to the left instead of being cut
    QRLabel4.caption = kProductBanner;
    QRLabel5.caption = "Emissão:";
    QRSysData1.data = report::SystemDataKind::DateTime;
    QRLabel6.caption = "Página:";
    QRSysData2.data = report::SystemDataKind::PageNumber;
    QRSysData2.alignment = report::Alignment::Right;
    QRSysData2.alignToBand = true;

    QuickRep.beforePrint = [this](report::Report&) { QuickRepBeforePrint(); };
    QRBand2.beforePrint = [this](report::Band&, bool&) { QRBand2BeforePrint(); };
}

void TF_Relatorio_Default5::QuickRepBeforePrint() { carregaLogotipo(); }

void TF_Relatorio_Default5::QRBand2BeforePrint() { carregaLogotipo(); }

// Once per report, at the first of the two events; a company without a logo, or any failure,
// leaves the box empty.
void TF_Relatorio_Default5::carregaLogotipo() {
    // A disabled image box is left alone, and a nonzero tag marks the logo as already tried.
    if (!QRImage1.enabled || QRImage1.tag != 0) return;
    // The tag is set before the load, so a failed load is not retried at the next event.
    QRImage1.tag = 1;
    try {
        if (auto logo = LogotipoEmpresa())
            QRImage1.setPicture(report::ImageBytes(logo->begin(), logo->end()));
        else
            QRImage1.clear();
    } catch (...) {
        QRImage1.clear();
    }
}
