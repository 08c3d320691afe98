/*
 * Builds the list report from a grid. The constructor reshapes the default page and adds a column
 * header band and a detail band. CriaRelatorio walks the grid's columns, and adicionaColuna places
 * each one left to right as a bold title over a data field. A column that would pass the band's
 * right edge turns the page landscape once, and is dropped if it still does not fit.
 * ImprimeListagem builds and titles the report, then previews it.
 */
#include "U_Listagem5.h"

#include <memory>

#include "platform/forms/Application.h"
#include "platform/forms/Grid.h"

namespace {

// A missing field or a blob stays left and numbers always go right; texts and dates go right
// except on the plain data grid.
bool rightAligned(const forms::DataGrid& grid, const db::Dataset& dataset, const std::string& fieldName) {
    auto* field = const_cast<db::Dataset&>(dataset).findField(fieldName);
    if (!field) return false;
    switch (field->kind()) {
        case db::FieldKind::Integer:
        case db::FieldKind::Float: return true;
        case db::FieldKind::Text:
        case db::FieldKind::DateTime: return grid.kind() != forms::ControlKind::DataGrid;
        case db::FieldKind::Blob: return false;
    }
    return false;
}

}  // namespace

// The header band grows to hold the taller logo with the title below it, and the header and footer
// rules give way to the footer's top frame. The issue label and its date move 5 to the right (388
// to 393, 446 to 451).
TF_Listagem5::TF_Listagem5()
    : ColumnHeaderBand1(QuickRep.addBand(report::BandType::ColumnHeader, "ColumnHeaderBand1", 20)),
      DetailBand1(QuickRep.addBand(report::BandType::Detail, "DetailBand1", 17)) {
    QRBand2.height = 66;
    QRLabel1.top = 40;
    QRImage1.height = 61;
    QRShape2.enabled = false;
    QRBand4.frame.top = true;
    for (report::TextElement* e :
         {static_cast<report::TextElement*>(&QRLabel4), static_cast<report::TextElement*>(&QRLabel5),
          static_cast<report::TextElement*>(&QRSysData1), static_cast<report::TextElement*>(&QRLabel6),
          static_cast<report::TextElement*>(&QRSysData2)})
        e->top = 4;
    QRLabel5.left = 393;
    QRSysData1.left = 451;
    ShapeRodape.enabled = false;
    ColumnHeaderBand1.transparent = false;
    ColumnHeaderBand1.color = report::colors::Silver;
    DetailBand1.transparent = false;
    DetailBand1.color = report::colors::White;
}

void TF_Listagem5::CriaRelatorio(const forms::DataGrid& grid) {
    QuickRep.dataset = grid.dataset();
    // A grid with no dataset gives a report with only the page header and footer.
    if (!QuickRep.dataset) return;
    bool onlyVisible = grid.kind() == forms::ControlKind::BandedGridView;
    for (int i = 0; i < grid.columnCount(); ++i) {
        const forms::GridColumn& c = grid.column(i);
        if (onlyVisible && !c.visible()) continue;
        adicionaColuna(c.caption(), c.fieldName(), c.width(),
                       rightAligned(grid, *QuickRep.dataset, c.fieldName()));
    }
}

void TF_Listagem5::adicionaColuna(const std::string& caption, const std::string& fieldName, int width,
                                  bool right) {
    auto alignment = right ? report::Alignment::Right : report::Alignment::Left;
    // The counter keeps component names unique, even for columns dropped below.
    ++column_;
    // The new label counts with its size at creation: 10 wide at the band's left edge.
    report::Label& title = ColumnHeaderBand1.add<report::Label>("QRLabelColuna" + std::to_string(column_));
    title.left = 0;
    title.width = 10;
    // Each title starts 10 past the rightmost element. The first starts at 20, and after a first
    // column 80 wide (20 to 100) the next starts at 110.
    title.left = ColumnHeaderBand1.rightmostEdge() + 10;
    title.autoSize = false;
    title.caption = caption;
    title.width = width;
    title.font.bold = true;
    title.alignment = alignment;
    title.transparent = true;

    report::DataText& data = DetailBand1.add<report::DataText>("QRDBTextColuna" + std::to_string(column_));
    data.autoSize = false;
    data.fieldName = fieldName;
    data.left = title.left;
    data.width = title.width;
    data.alignment = alignment;

    if (data.right() > DetailBand1.width() && QuickRep.page.orientation == report::Orientation::Portrait)
        viraPaisagem();
    // If the column is still too wide after the turn, both elements go, though a later, narrower
    // column may still fit.
    if (data.right() > DetailBand1.width()) {
        ColumnHeaderBand1.remove(title);
        DetailBand1.remove(data);
    }
}

void TF_Listagem5::viraPaisagem() {
    QuickRep.page.orientation = report::Orientation::Landscape;
    for (report::Element* e :
         {static_cast<report::Element*>(&QRLabel5), static_cast<report::Element*>(&QRSysData1),
          static_cast<report::Element*>(&QRLabel6), static_cast<report::Element*>(&QRSysData2)})
        e->left += kLandscapeShift;
}

void ImprimeListagem(const forms::DataGrid& grid, const std::string& title) {
    auto report = std::make_unique<TF_Listagem5>();
    report->CriaRelatorio(grid);
    report->QRLabel1.caption = title;
    report->QuickRep.title = title;
    forms::application().preview(report->QuickRep, title);
}
