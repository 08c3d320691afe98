/*
 * Builds the window and printed report that list the accounting posting's inconsistencies. Both
 * read the same query on the posting's inconsistency table, sorted by date and species. The grid
 * shows the description cut to 250 characters, while the report prints the full description in a
 * stretching field. The company name and period are read in FormCreate and copied into the
 * report's header labels just before printing. The report's columns are laid out from kColunas,
 * and each column's head and data text share one left position and width.
 */
#include "errordialog/U_ProcessarContabilizacaoInconsistencia.h"

#include "platform/db/Error.h"
#include "platform/forms/Application.h"
#include "session/SessionRoutines.h"

namespace {

// Every label is 17 pixels high; only the left, top and width vary.
report::Label& label(report::Band& band, const char* name, const char* caption, int left, int top,
                     int width) {
    auto& l = band.add<report::Label>(name, left, top, width, 17);
    l.caption = caption;
    return l;
}

// A horizontal rule that spans the band's whole width and is 4 pixels high.
report::Shape& rule(report::Band& band, const char* name, int top) {
    auto& s = band.add<report::Shape>(name, 0, top, band.width(), 4);
    s.shape = report::ShapeKind::HorizontalLine;
    return s;
}

// Printed columns: head, field, left, width (pixels at 96 dpi on the 745-pixel band).
struct Coluna {
    // The field name is used only for the first five columns. The sixth is printed by ppDBText6.
    const char* titulo;
    const char* campo;
    int left, width;
};
// The columns end exactly at the band's width (450 + 295 = 745), with gaps of 2 or 4 pixels
// between neighbours.
constexpr Coluna kColunas[] = {
    {"Empresa", "CODIGO_EMPRESA", 0, 56}, {"Data", "DATA", 58, 68},
    {"Chave", "CHAVE", 128, 90},          {"Espécie", "ESPECIE", 222, 110},
    {"Documento", "DOCUMENTO", 336, 110}, {"Descrição", "DESCRICAO_ERRO", 450, 295}};

// Every grid column gets a centred header and cannot be edited.
forms::GridColumn& coluna(forms::DataGrid& grid, const char* name, const char* caption, const char* field,
                          int width) {
    auto& c = grid.addColumn(name, caption, field, width);
    c.setHeaderAlignment(forms::Alignment::Center);
    c.setEditable(false);
    return c;
}

}  // namespace

// Q_Inconsistencia is the base form's query under another name, and DS_Inconsistencia feeds the
// grid from it. In the header band, labels sit at 4, 36 and 56 and the rule at 76. The column
// heads at 84 are 17 high and end at 101, inside the band's 104.
TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia()
    : TF_Single_Form5("F_ProcessarContabilizacaoInconsistencia"),
      Q_Inconsistencia(query),
      DS_Inconsistencia(addComponent<forms::DataSource>("DS_Inconsistencia", &query)),
      ToolButton1(ToolBar1.add<forms::Bevel>("ToolButton1")),
      B_Imprime(framework::addToolButton(ToolBar1, "B_Imprime", "&Imprime", "Imprimir o relatório")),
      cxGrid1(add<forms::DataGrid>("cxGrid1", forms::ControlKind::GridView)),
      ppHeaderBand1(Relatorio.addBand(report::BandType::PageHeader, "ppHeaderBand1", 104)),
      ppLabel1(ppHeaderBand1.add<report::Label>("ppLabel1", 0, 4, 745, 24)),
      ppLabel2(label(ppHeaderBand1, "ppLabel2", "Empresa:", 0, 36, 60)),
      pplbEmpresa(label(ppHeaderBand1, "pplbEmpresa", "", 62, 36, 400)),
      ppLabel3(label(ppHeaderBand1, "ppLabel3", "Período:", 0, 56, 60)),
      pplbPeriodo(label(ppHeaderBand1, "pplbPeriodo", "", 62, 56, 400)),
      ppLine1(rule(ppHeaderBand1, "ppLine1", 76)),
      ppDetailBand1(Relatorio.addBand(report::BandType::Detail, "ppDetailBand1", 21)),
      ppDBText6(ppDetailBand1.add<report::DataText>("ppDBText6", kColunas[5].left, 2, kColunas[5].width, 17)),
      ppFooterBand1(Relatorio.addBand(report::BandType::PageFooter, "ppFooterBand1", 29)) {
    // The `descricao` alias holds the first 250 characters for the grid, while DESCRICAO_ERRO
    // remains available in full for the report.
    Q_Inconsistencia.sql().add("select i.*,");
    Q_Inconsistencia.sql().add("substr(i.descricao_erro, 1, 250) descricao");
    Q_Inconsistencia.sql().add("from norva_fis.inconsistencia_contabilizacao i");
    Q_Inconsistencia.sql().add("order by i.data,");
    Q_Inconsistencia.sql().add("i.especie");

    setCaption("Inconsistências Contábeis");
    setClientSize(885, 560);
    setBorderStyle(forms::BorderStyle::Sizeable);
    setMinimizeButton(true);
    setMaximizeButton(true);

    ToolButton1.setSize(8, 26);
    B_Imprime.onClick = [this](forms::Control& sender) { B_ImprimeClick(sender); };

    // The grid fills the client area and is read-only.
    cxGrid1.setAlign(forms::Align::Client);
    cxGrid1.bind(&DS_Inconsistencia);
    cxGrid1.setEditing(false);
    cxGrid1.setShowFooter(true);
    // Grid widths: 76 + 74 + 69 + 126 + 146 = 491 for the first five columns. The description
    // starts at 885 - 491 - 24 = 370 and then fills the rest.
    auto& empresa = coluna(cxGrid1, "cxGrid1DBTableView1CODIGO_EMPRESA", "Empresa", "CODIGO_EMPRESA", 76);
    // The footer shows a count of the listed rows under the company column.
    empresa.setFooter(forms::FooterSummary{forms::SummaryKind::Count, "Total:,0"});
    coluna(cxGrid1, "cxGrid1DBTableView1DATA", "Data", "DATA", 74);
    coluna(cxGrid1, "cxGrid1DBTableView1CHAVE", "Chave", "CHAVE", 69);
    coluna(cxGrid1, "cxGrid1DBTableView1ESPECIE", "Espécie", "ESPECIE", 126);
    coluna(cxGrid1, "cxGrid1DBTableView1DOCUMENTO", "Documento", "DOCUMENTO", 146);
    // The rest of the window's width, also when the window is resized.
    auto& descricao =
        coluna(cxGrid1, "cxGrid1DBTableView1DESCRICAO", "Descrição", "DESCRICAO", 885 - 491 - 24);
    descricao.setFillsRest(true);

    // The page layout determines how the 745-pixel bands are printed on paper.
    Relatorio.page.paper = report::PaperSize::A4;
    Relatorio.page.orientation = report::Orientation::Portrait;
    Relatorio.page.margins = {6.35, 6.35, 6.35, 19.05};
    Relatorio.title = "Relação Inconsistências Contabilização";
    // The report walks the same query as the grid, so it prints the rows as they are sorted and
    // open when printing starts.
    Relatorio.dataset = &Q_Inconsistencia;
    // The header labels are filled only when printing begins, not in the constructor.
    Relatorio.beforePrint = [this](report::Report&) { RelatorioBeforePrint(); };

    ppLabel1.caption = "Relação Inconsistências Contabilização";
    ppLabel1.font.family = "Arial";
    ppLabel1.font.bold = true;
    ppLabel1.font.pointSize = 14;
    ppLabel1.alignment = report::Alignment::Center;
    pplbEmpresa.font.italic = true;
    pplbPeriodo.font.italic = true;
    // n numbers the created controls 1..6, matching the positions in kColunas.
    int n = 1;
    for (const Coluna& c : kColunas) {
        auto& head = label(ppHeaderBand1, ("ppLabelColuna" + std::to_string(n)).c_str(), c.titulo, c.left, 84,
                           c.width);
        head.font.bold = true;
        // The sixth column's data text already exists as ppDBText6, so the loop adds only its
        // head.
        if (n < 6) {
            auto& text = ppDetailBand1.add<report::DataText>(("ppDBText" + std::to_string(n)).c_str(), c.left,
                                                             2, c.width, 17);
            text.fieldName = c.campo;
        }
        ++n;
    }
    // Stretching lets long descriptions grow the detail row instead of being cut at 17 pixels.
    ppDBText6.fieldName = "DESCRICAO_ERRO";
    ppDBText6.stretch = true;

    // In the footer band, the rule at 0 and the labels at 8 (17 high, ending at 25) fit its 29
    // pixels.
    rule(ppFooterBand1, "ppLine2", 0);
    label(ppFooterBand1, "ppLabelProduto", kNomeProduto, 0, 8, 380);
    label(ppFooterBand1, "ppLabelEmissao", "Emissão:", 430, 8, 56);
    // Prints the date, and ppSystemVariable2 prints the page number, right-aligned, up to the
    // band's edge (685 + 60 = 745).
    auto& data = ppFooterBand1.add<report::SystemData>("ppSystemVariable1", 488, 8, 90, 17);
    data.data = report::SystemDataKind::Date;
    label(ppFooterBand1, "ppLabelPagina", "Pag.:", 640, 8, 40);
    auto& pagina = ppFooterBand1.add<report::SystemData>("ppSystemVariable2", 685, 8, 60, 17);
    pagina.data = report::SystemDataKind::PageNumber;
    pagina.alignment = report::Alignment::Right;
}

// The base form's creation steps run first, and then the header values are filled in.
void TF_ProcessarContabilizacaoInconsistencia::FormCreate(forms::Form& sender) {
    TF_Single_Form5::FormCreate(sender);
    // Both ends of the period are the same server date, so the text reads as that date, then " a
    // ", then the date again.
    sEmpresaContabil = NomeEmpresa(EmpresaAtual().asFloat());
    // The server clock is read twice, as the period's two ends.
    sPeriodoContabil = DataHoraServidor().toDateString() + " a " + DataHoraServidor().toDateString();
}

// Adds nothing to the base form's show handling.
void TF_ProcessarContabilizacaoInconsistencia::FormShow(forms::Form& sender) {
    TF_Single_Form5::FormShow(sender);
}

// Prints the report with its title as the print job's name.
void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(forms::Control&) {
    forms::application().print(Relatorio, Relatorio.title);
}

// Copies the strings that FormCreate stored into the header labels.
void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint() {
    pplbEmpresa.caption = sEmpresaContabil;
    pplbPeriodo.caption = sPeriodoContabil;
}
