/*
 * Tests the Qt output path end to end, using the ListReport fixture. Each test exports with
 * report::exportPdf or prints with report::printReport through a QPrinter writing a PDF file. It
 * then reads the file back with the pdftotext, pdfinfo and pdfimages command-line tools and checks
 * the text with regexes. The cases cover pagination across many pages, an empty dataset, landscape
 * paper with an image, the printer path, and a failed run that must leave no file.
 */
#include <gtest/gtest.h>

#include <QPrinter>
#include <regex>

#include "QtReportFixture.h"
#include "platform/db/Error.h"
#include "platform/report/qt/ReportOutput.h"

using reporttest::linesOf;
using reporttest::pdfPages;

namespace {

// An empty subclass gives these tests their own suite name over the ListReport fixture.
class ReportPdf : public reporttest::ListReport {};

TEST_F(ReportPdf, FiveHundredRowsWithHeadersTitlesAndPageNumbersOnEveryPage) {
    addItems(500);
    // A fixed issue time makes the footer text known in advance.
    int pages = report::exportPdf(report, pdf.string(), db::DateTime::fromParts(2024, 3, 5, 14, 7, 9));
    // 500 rows at 54 per page: nine full pages hold 486 rows, and the remaining 14 need a tenth
    // page.
    EXPECT_EQ(pages, 10);  // 54 lines a page
    auto text = pdfPages(pdf);
    ASSERT_EQ(text.size(), 10u);

    // With layout preserved, a detail line reads as code, "Item n" and price separated by spaces,
    // e.g. "3  Item 3  4.5".
    const std::regex row(R"(^\s*(\d+)\s+Item (\d+)\s+([\d.]+)\s*$)");
    const std::regex pageNumber(R"(Página:\s+(\d+)\s*$)");
    int expected = 1;
    for (size_t p = 0; p < text.size(); ++p) {
        const std::string& page = text[p];
        SCOPED_TRACE("page " + std::to_string(p + 1));
        EXPECT_NE(page.find("Listagem de Itens"), std::string::npos);
        auto lines = linesOf(page);
        bool titles = false, footer = false;
        int rows = 0;
        for (const auto& line : lines) {
            std::smatch m;
            if (line.find("Código") != std::string::npos) {
                titles = std::regex_search(line, std::regex(R"(Código\s+Nome\s+Preço)"));
                // Requiring zero rows so far checks that the column titles come before the first
                // record of every page.
                EXPECT_EQ(rows, 0) << "column titles under a record";
            } else if (std::regex_match(line, m, row)) {
                EXPECT_EQ(std::stoi(m[1]), expected);
                EXPECT_EQ(std::stoi(m[2]), expected);
                // The price is compared with db::formatFloat's output for n * 1.5, so the test
                // uses the same number formatting as the report.
                EXPECT_EQ(m[3].str(), db::formatFloat(expected * 1.5));
                ++expected;
                ++rows;
            } else if (std::regex_search(line, m, pageNumber)) {
                footer = true;
                // The printed page number must equal the 1-based page index.
                EXPECT_EQ(std::stoi(m[1]), static_cast<int>(p) + 1);
                EXPECT_NE(line.find("Norva Requisições"), std::string::npos);
                EXPECT_NE(line.find("Emissão:"), std::string::npos);
                EXPECT_NE(line.find("05/03/2024 14:07:09"), std::string::npos);
            }
        }
        EXPECT_TRUE(titles);
        EXPECT_TRUE(footer);
        // Every page but the last holds 54 rows; the last holds 500 - 9 * 54 = 14.
        EXPECT_EQ(rows, p + 1 < text.size() ? 54 : 500 - 9 * 54);
    }
    // `expected` advances once per matched row across all pages. Ending at 501 means rows 1 to 500
    // appeared in order, with none skipped or repeated.
    EXPECT_EQ(expected, 501);
    // Setting NORVA_KEEP_PDF to a path keeps a copy of the PDF for inspection by eye.
    if (const char* keep = std::getenv("NORVA_KEEP_PDF")) std::filesystem::copy_file(pdf, keep);
}

TEST_F(ReportPdf, EmptyDatasetGivesOnePageWithHeadersAndFooter) {
    // No rows at all still give one page with the header, the column titles and the footer. This
    // export uses the overload without an issue time.
    ASSERT_EQ(report::exportPdf(report, pdf.string()), 1);
    auto text = pdfPages(pdf);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_NE(text[0].find("Listagem de Itens"), std::string::npos);
    EXPECT_TRUE(std::regex_search(text[0], std::regex(R"(Código\s+Nome\s+Preço)")));
    EXPECT_TRUE(std::regex_search(text[0], std::regex(R"(Página:\s+1)")));
}

TEST_F(ReportPdf, LandscapePageAndLogoReachThePdf) {
    addItems(3);
    report.page.orientation = report::Orientation::Landscape;
    // A 2 x 2 red BMP: the renderer decodes it from its bytes.
    report::ImageBytes bmp = {'B', 'M', 70,   0,    0, 0,   0,    0,    0, 0, 54,  0, 0, 0,   40, 0, 0,  0,
                              2,   0,   0,    0,    2, 0,   0,    0,    1, 0, 24,  0, 0, 0,   0,  0, 16, 0,
                              0,   0,   0x13, 0x0B, 0, 0,   0x13, 0x0B, 0, 0, 0,   0, 0, 0,   0,  0, 0,  0,
                              0,   0,   255,  0,    0, 255, 0,    0,    0, 0, 255, 0, 0, 255, 0,  0};
    // band() returns the existing header band, so the logo is added beside the title.
    auto& logo = report.band(report::BandType::PageHeader)->add<report::Image>("QRImage1");
    logo.left = 4, logo.top = 2, logo.width = 145, logo.height = 61;
    logo.stretch = true;
    logo.setPicture(bmp);
    // Three rows fit on one page even in landscape.
    ASSERT_EQ(report::exportPdf(report, pdf.string()), 1);

    std::string info;
    {
        // pdfinfo's output is collected in the same way as pdftotext's.
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("pdfinfo '" + pdf.string() + "'").c_str(), "r"),
                                                   pclose);
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) info.append(buffer, n);
    }
    // An A4 sheet turned sideways is about 842 x 595 points. The regex allows 841 or 842 and
    // fractional parts to absorb rounding.
    EXPECT_TRUE(std::regex_search(info, std::regex(R"(Page size:\s+84[12](\.\d+)? x 595(\.\d+)? pts)")))
        << info;
    EXPECT_NE(info.find("Visualização"), std::string::npos) << info;  // the document title

    std::string images;
    {
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(
            popen(("pdfimages -list '" + pdf.string() + "'").c_str(), "r"), pclose);
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) images.append(buffer, n);
    }
    // In pdfimages -list the first columns are page, image number, type, width and height. The row
    // "1 0 image 2 2" shows the image kept its 2 x 2 pixels rather than being resampled to the 145
    // x 61 box.
    EXPECT_TRUE(std::regex_search(images, std::regex(R"(\n\s*1\s+0\s+image\s+2\s+2\s)"))) << images;
}

TEST_F(ReportPdf, PrintingGoesThroughAPrinterLikeAnyOther) {
    addItems(60);
    // Sending the printer's output to a PDF file lets the printing path be read back like an
    // export.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);  // the printer's output captured as a file
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    // 60 rows give 54 on the first page and 6 on the second, so row 60 and "Página: 2" appear on
    // page two.
    ASSERT_EQ(report::printReport(report, printer), 2);
    auto text = pdfPages(pdf);
    ASSERT_EQ(text.size(), 2u);
    EXPECT_TRUE(std::regex_search(text[1], std::regex(R"(Página:\s+2)")));
    EXPECT_TRUE(std::regex_search(text[1], std::regex(R"(\n\s*60\s+Item 60\s)")));
}

TEST_F(ReportPdf, AFailedRunLeavesNoFileBehind) {
    addItems(3);
    // No column named NADA exists in the query, so filling the detail band fails while the export
    // runs.
    report.band(report::BandType::Detail)->get<report::DataText>("DadoNOME").fieldName = "NADA";
    EXPECT_THROW(report::exportPdf(report, pdf.string()), db::Error);
    // The export must remove its output after the error, not leave a partial PDF.
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

}  // namespace
