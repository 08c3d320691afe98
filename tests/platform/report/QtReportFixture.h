/*
 * Turns an exported PDF back into text and builds the list report that the PDF tests print.
 * `pdfPages` runs `pdftotext -layout` through a pipe, collects all of its output and splits it
 * into one string per page; `linesOf` then cuts a page into lines for regex checks. `ListReport`
 * extends `ReportTest`: its SetUp first lets the base create the table and query, then binds
 * `report` to that query and builds a header, a silver column-title strip, a three-column detail
 * band and a footer. Tests fill the table, export to `pdf` and read it back with these helpers.
 */
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ReportFixture.h"

namespace reporttest {

// The text of a PDF as `pdftotext -layout` reads it, one entry per page.
inline std::vector<std::string> pdfPages(const std::filesystem::path& pdf) {
    // The path is quoted so that it reaches pdftotext as one shell word even with spaces; the
    // trailing "-" sends the text to standard output, which the pipe reads.
    std::string command = "pdftotext -layout '" + pdf.string() + "' -";
    // With pclose as the deleter, the pipe is closed and the child process reaped on every way out
    // of the function, including the throw below.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    // popen fails here only when the shell cannot be started. A pdftotext that runs and fails
    // yields empty output instead, and so zero pages.
    if (!pipe) throw std::runtime_error("pdftotext could not be started");
    std::string text;
    char buffer[4096];
    // Reads in 4096-byte chunks until fread returns 0 at end of output.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) text.append(buffer, n);
    std::vector<std::string> pages;
    std::stringstream in(text);
    // pdftotext ends every page with a form feed, so splitting on '\f' gives one piece per page
    // plus whatever follows the last feed.
    for (std::string page; std::getline(in, page, '\f');) pages.push_back(page);
    // The piece after the last form feed holds at most spaces and newlines. Dropping it makes a
    // 10-page PDF give exactly 10 entries.
    if (!pages.empty() && pages.back().find_first_not_of(" \n") == std::string::npos) pages.pop_back();
    return pages;
}

// getline strips each '\n', so a blank line becomes an empty entry and an empty page gives no
// entries.
inline std::vector<std::string> linesOf(const std::string& page) {
    std::vector<std::string> lines;
    std::stringstream in(page);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A list report of NORVA_MAT.ITEM as the list screens print it: header with the title, a
// silver strip of bold column titles, one line per item, footer with issue time and page.
class ListReport : public ReportTest {
  protected:
    void SetUp() override {
        ReportTest::SetUp();
        // The output goes into the fixture's directory `dir_`, so each test writes its own file.
        pdf = dir_ / "listagem.pdf";
        using namespace report;
        // The title becomes the PDF document title, which the landscape test finds in pdfinfo's
        // output.
        report.title = "Visualização";
        report.dataset = &query;
        auto& header = report.addBand(BandType::PageHeader, "QRBand2", 66);
        auto& title = header.add<Label>("QRLabel1");
        title.caption = "Listagem de Itens";
        title.font.pointSize = 14;
        title.top = 40;
        title.autoSize = true;
        // With no left set, autoSize plus right alignment to the band keeps the title flush with
        // the band's right edge in either orientation.
        title.alignToBand = true;
        title.alignment = Alignment::Right;
        auto& columns = report.addBand(BandType::ColumnHeader, "ColumnHeaderBand1", 20);
        // The band must be opaque for the silver colour to be painted behind the bold titles.
        columns.transparent = false;
        columns.color = colors::Silver;
        auto& detail = report.addBand(BandType::Detail, "DetailBand1", 17);
        // The columns at 20+100, 130+200 and 340+100 do not overlap, since 120 < 130 and 330 <
        // 340. pdftotext therefore keeps them apart as "Código  Nome  Preço".
        addColumn(columns, detail, "Código", "CODIGO", 20, 100, Alignment::Right);
        addColumn(columns, detail, "Nome", "NOME", 130, 200, Alignment::Left);
        addColumn(columns, detail, "Preço", "PRECO", 340, 100, Alignment::Right);

        auto& footer = report.addBand(BandType::PageFooter, "QRBand4", 33);
        footer.frame.top = true;
        auto& banner = footer.add<Label>("QRLabel4");
        banner.caption = "Norva Requisições";
        banner.left = 0, banner.top = 4, banner.width = 300;
        auto& issued = footer.add<Label>("QRLabel5");
        issued.caption = "Emissão:";
        issued.left = 393, issued.top = 4;
        // The DateTime item prints the issue time handed to the export, which is why the tests
        // pass a fixed time.
        auto& when = footer.add<SystemData>("QRSysData1");
        when.data = SystemDataKind::DateTime;
        when.left = 451, when.top = 4, when.width = 150;
        auto& pageLabel = footer.add<Label>("QRLabel6");
        pageLabel.caption = "Página:";
        pageLabel.left = 624, pageLabel.top = 4;
        auto& number = footer.add<SystemData>("QRSysData2");
        number.data = SystemDataKind::PageNumber;
        number.top = 4;
        number.autoSize = true;
        // Only the page number is right-aligned to the band; the other footer items keep fixed
        // lefts.
        number.alignToBand = true;
        number.alignment = Alignment::Right;
    }

    // Puts a bold title in the column strip and a data field in the detail band with the same
    // left, width and alignment, so each value sits under its title. The names "Titulo"+field and
    // "Dado"+field let tests fetch the items, e.g. "DadoNOME".
    static void addColumn(report::Band& columns, report::Band& detail, const std::string& caption,
                          const std::string& field, int left, int width, report::Alignment alignment) {
        auto& label = columns.add<report::Label>("Titulo" + field);
        label.caption = caption;
        label.left = left, label.width = width;
        label.font.bold = true;
        label.alignment = alignment;
        auto& data = detail.add<report::DataText>("Dado" + field);
        data.fieldName = field;
        data.left = left, data.width = width;
        data.alignment = alignment;
    }

    // `report.dataset` points at the fixture's `query`, so both live exactly as long as the test.
    report::Report report;
    std::filesystem::path pdf;
};

}  // namespace reporttest
