/*
 * Builds TF_Listagem5 list reports from grids and checks how the report lays them out. Each grid
 * is bound through `source` to `query`, which reads a one-row item table that SetUp creates. The
 * report's header band then holds one label per printed column, and its detail band holds one data
 * field per printed column, which is what the tests read back. The tests cover column placement,
 * turning to landscape, hidden columns and alignment for each grid kind, a grid without a dataset,
 * the logo, and a 500-row PDF checked page by page.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "../platform/db/TestDatabase.h"
#include "lookup/U_Listagem5.h"
#include "platform/forms/Form.h"
#include "platform/forms/Grid.h"
#include "platform/report/qt/ReportOutput.h"

// A list report built from grids of each kind over a small table.
class ListagemTest : public testdb::DatabaseTest {
  protected:
    // The query is opened before any test binds a grid to it; the 500-row test refills the table
    // and so has to close and reopen it.
    void SetUp() override {
        DatabaseTest::SetUp();
        exec(
            "CREATE TABLE NORVA_MAT.ITEM (CODIGO NUMBER(10), NOME VARCHAR2(60), PRECO NUMBER(15,2), DATA DATE)");
        exec("INSERT INTO NORVA_MAT.ITEM VALUES (1, 'Parafuso', 1.5, 45000)");
        query.sql().add("SELECT * FROM NORVA_MAT.ITEM");
        query.open();
    }

    // Adds a grid of the given kind to the form, bound to `source`, with one column per (field,
    // width) pair. The counter `grids` keeps control and column names unique when a test adds
    // several grids to one form; for example, a second call makes "Grid2" with columns such as
    // "col2NOME". Column captions are "Título " plus the field name, which is what the
    // expectations compare against.
    forms::DataGrid& grid(forms::ControlKind kind,
                          std::initializer_list<std::pair<const char*, int>> columns) {
        auto& g = form->add<forms::DataGrid>("Grid" + std::to_string(++grids), kind);
        g.bind(&source);
        for (auto [field, width] : columns)
            g.addColumn("col" + std::to_string(grids) + field, std::string("Título ") + field, field, width);
        return g;
    }

    // Returns caption, left and width of each header-band element in band order. Every element is
    // cast to report::Label, so this relies on the header band holding labels only.
    std::vector<std::tuple<std::string, int, int>> placed(TF_Listagem5& r) {
        std::vector<std::tuple<std::string, int, int>> out;
        for (const auto& e : r.ColumnHeaderBand1.elements()) {
            auto& label = static_cast<report::Label&>(*e);
            out.emplace_back(label.caption, label.left, label.width);
        }
        return out;
    }

    // Members are initialized in declaration order, so `query` and `form` already exist when
    // `source` takes their addresses.
    db::Query query;
    forms::FormPtr<forms::Form> form = forms::createForm<forms::Form>("F_Lista");
    forms::DataSource source{form.get(), "DS_MainTable", &query};
    int grids = 0;
};

// Worked layout: 20, then 20 + 100 + 10 = 130, then 130 + 200 + 10 = 340.
TEST_F(ListagemTest, ColumnsStartAt20WithTenPixelsBetweenThem) {
    TF_Listagem5 r;
    r.CriaRelatorio(grid(forms::ControlKind::GridView, {{"CODIGO", 100}, {"NOME", 200}, {"PRECO", 150}}));
    EXPECT_EQ(placed(r),
              (std::vector<std::tuple<std::string, int, int>>{
                  {"Título CODIGO", 20, 100}, {"Título NOME", 130, 200}, {"Título PRECO", 340, 150}}));
    ASSERT_EQ(r.DetailBand1.elements().size(), 3u);
    // Element 2 is the third printed column, PRECO, whose data field has the same left edge as its
    // header label.
    auto& data = static_cast<report::DataText&>(*r.DetailBand1.elements()[2]);
    EXPECT_EQ(data.fieldName, "PRECO");
    EXPECT_EQ(data.left, 340);
    EXPECT_EQ(r.QuickRep.page.orientation, report::Orientation::Portrait);
    EXPECT_EQ(r.QuickRep.dataset, &query);
}

TEST_F(ListagemTest, TurnsLandscapeOnceAndLeavesOutWhatStillDoesNotFit) {
    TF_Listagem5 r;
    // These positions are read before CriaRelatorio so that the shift can be checked against them;
    // the expected shift is 328, which is 1046 − 718, the width gained by turning to landscape.
    int label5 = r.QRLabel5.left, sys2 = r.QRSysData2.left;
    // 20..420, 430..830 passes 718: landscape (1046); 840..2040 never fits; 840..1040 fits.
    r.CriaRelatorio(
        grid(forms::ControlKind::DataGrid, {{"CODIGO", 400}, {"NOME", 400}, {"PRECO", 1200}, {"DATA", 200}}));
    EXPECT_EQ(r.QuickRep.page.orientation, report::Orientation::Landscape);
    EXPECT_EQ(r.DetailBand1.width(), 1046);
    EXPECT_EQ(r.QRLabel5.left, label5 + 328);
    EXPECT_EQ(r.QRSysData2.left, sys2 + 328);
    EXPECT_EQ(placed(r),
              (std::vector<std::tuple<std::string, int, int>>{
                  {"Título CODIGO", 20, 400}, {"Título NOME", 430, 400}, {"Título DATA", 840, 200}}));
}

// In every case column 1 (CODIGO) is hidden. Only the banded kind leaves it out of the report; the
// other two kinds still print two columns. Text is aligned left only for the DataGrid kind.
TEST_F(ListagemTest, HiddenColumnsAndAlignmentDependOnTheKindOfGrid) {
    struct Case {
        forms::ControlKind kind;
        size_t columns;
        report::Alignment text, number;
    };
    for (const Case& c :
         {Case{forms::ControlKind::DataGrid, 2, report::Alignment::Left, report::Alignment::Right},
          Case{forms::ControlKind::GridView, 2, report::Alignment::Right, report::Alignment::Right},
          Case{forms::ControlKind::BandedGridView, 1, report::Alignment::Right, report::Alignment::Right}}) {
        auto& g = grid(c.kind, {{"NOME", 100}, {"CODIGO", 50}});
        g.column(1).setVisible(false);
        TF_Listagem5 r;
        r.CriaRelatorio(g);
        ASSERT_EQ(r.DetailBand1.elements().size(), c.columns) << forms::kindName(c.kind);
        EXPECT_EQ(static_cast<report::DataText&>(*r.DetailBand1.elements()[0]).alignment, c.text);
        // The number column's alignment can be checked only when the hidden column was printed.
        if (c.columns == 2) {
            EXPECT_EQ(static_cast<report::DataText&>(*r.DetailBand1.elements()[1]).alignment, c.number);
        }
    }
}

// The grid is never bound to `source`, so the report gets no header labels and no dataset.
TEST_F(ListagemTest, AGridWithoutDatasetGivesNoColumns) {
    auto& g = form->add<forms::DataGrid>("GridSolto", forms::ControlKind::GridView);
    g.addColumn("c", "C", "CODIGO", 50);
    TF_Listagem5 r;
    r.CriaRelatorio(g);
    EXPECT_TRUE(r.ColumnHeaderBand1.elements().empty());
    EXPECT_EQ(r.QuickRep.dataset, nullptr);
}

// A plain TEST with no fixture and no database. The tag going from 0 to 1 shows that the logo load
// was attempted, and the empty image shows that the failure left the box blank.
TEST(RelatorioDefault5, TheLogoLoadsOnceAndAMissingOneLeavesTheBoxEmpty) {
    TF_Listagem5 r;
    EXPECT_EQ(r.QRImage1.tag, 0);
    r.QuickRepBeforePrint();  // no database at all: the logo fails quietly
    EXPECT_EQ(r.QRImage1.tag, 1);
    EXPECT_TRUE(r.QRImage1.empty());
    EXPECT_EQ(r.QRLabel1.caption, "Título do Relatório");
    EXPECT_EQ(r.QRBand2.height, 66);
    EXPECT_FALSE(r.QRShape2.enabled);
}

// The recursive insert fills 500 rows, and the query is reopened so it sees them. The PDF is
// turned into text by pdftotext with -layout, read through a pipe, and split into pages at form
// feeds.
TEST_F(ListagemTest, FiveHundredRowsPrintWithTitlesAndPageNumbersOnEveryPage) {
    exec("DELETE FROM NORVA_MAT.ITEM");
    exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
        "INSERT INTO NORVA_MAT.ITEM SELECT i, 'Item ' || i, i * 1.25, 45000 + i FROM n");
    query.close();
    query.open();
    TF_Listagem5 r;
    r.CriaRelatorio(grid(forms::ControlKind::GridView, {{"CODIGO", 80}, {"NOME", 200}, {"PRECO", 100}}));
    r.QRLabel1.caption = "Listagem Itens";
    auto pdf =
        std::filesystem::temp_directory_path() / ("norva-listagem-" + std::to_string(getpid()) + ".pdf");
    report::exportPdf(r.QuickRep, pdf.string());
    std::string cmd = "pdftotext -layout " + pdf.string() + " -";
    // pclose is the deleter, so the pipe is closed on every exit, including a failing ASSERT.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    std::string text;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, pipe.get())) > 0;) text.append(buf, n);
    std::filesystem::remove(pdf);
    std::vector<std::string> pages;
    // Each chunk between form feeds is one page. The chunk after the last form feed is blank and
    // is skipped because find_first_not_of finds nothing before `ff`. On the last pass `ff` is the
    // text size, so `start` passes the end and the loop stops.
    for (size_t start = 0, ff; start <= text.size(); start = ff + 1) {
        ff = text.find('\f', start);
        if (ff == std::string::npos) ff = text.size();
        if (text.find_first_not_of(" \n", start) < ff) pages.push_back(text.substr(start, ff - start));
    }
    // 500 rows at 54 per page is 9.26, which rounds up to 10 pages.
    ASSERT_EQ(pages.size(), 10u);  // 54 lines of 17 pixels fit under the header bands
    int rows = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
        EXPECT_NE(pages[p].find("Listagem Itens"), std::string::npos) << p;
        EXPECT_NE(pages[p].find("Título NOME"), std::string::npos) << p;
        EXPECT_NE(pages[p].find("Página:"), std::string::npos) << p;
        // The page number must end a line, e.g. "3\n" on the third page. Each "Item " hit is
        // counted and the search resumes 5 characters later, so the total across pages must be
        // exactly 500.
        EXPECT_NE(pages[p].find(std::to_string(p + 1) + "\n"), std::string::npos) << p;
        for (size_t at = 0; (at = pages[p].find("Item ", at)) != std::string::npos; at += 5) ++rows;
    }
    EXPECT_EQ(rows, 500);
}
