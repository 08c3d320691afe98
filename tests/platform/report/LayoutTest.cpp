/*
 * Drives the paginator through the list report built in SetUp and checks the pages it produces:
 * where header, column header, detail and footer runs land, how records flow across page breaks,
 * and which fills, rules and pictures are emitted. Each test adjusts the shared report or query,
 * prints, then inspects text runs picked by column or by exact text. The constants fix the body
 * between the bottom of the two headers and the top of the footer, so most expected positions are
 * sums of band heights plus multiples of the 17 pixel detail line. Layout refusals surface as
 * db::Error.
 */
#include <gtest/gtest.h>

#include "ReportFixture.h"
#include "platform/db/Error.h"

using namespace report;
using reporttest::column;
using reporttest::findRun;
using reporttest::textRuns;
using reporttest::words;

namespace {

constexpr int kBodyTop = 86;      // page header 66 + column header 20
constexpr int kFooterTop = 1013;  // 1046 - 33
// 927 pixels of body hold 54 whole lines of 17 with 9 left over, so 120 records split 54, 54 and
// 12 over three pages.
constexpr int kRowsPerPage = 54;  // (1013 - 86) / 17

// The list report's shape: page header with the title right-aligned to the band, a silver
// column header strip, a 17 pixel detail line, a footer with a top rule and the page number.
class ListLayout : public reporttest::ReportTest {
  protected:
    void SetUp() override {
        ReportTest::SetUp();
        // The detail band repeats once per record of this query; tests that leave it empty or set
        // it to null get headers and footer only.
        report.dataset = &query;
        auto& header = report.addBand(BandType::PageHeader, "QRBand2", 66);
        auto& title = header.add<Label>("QRLabel1");
        title.caption = "Listagem Teste";  // 14 characters of 8.4 pixels at 14 pt: 118 wide
        title.font.pointSize = 14;
        title.top = 40;
        title.autoSize = true;
        // Right alignment to the band places the right edge on the band's 718 pixel width, so the
        // 118 pixel title starts at 600.
        title.alignToBand = true;
        title.alignment = Alignment::Right;

        auto& columns = report.addBand(BandType::ColumnHeader, "ColumnHeaderBand1", 20);
        // Opaque with a colour, so the band emits a silver Fill over its whole 0,66,718,20 box on
        // every page.
        columns.transparent = false;
        columns.color = colors::Silver;
        addColumn(columns, "Código", 20, 100);
        addColumn(columns, "Nome", 130, 200);

        auto& detail = report.addBand(BandType::Detail, "DetailBand1", 17);
        addData(detail, "CODIGO", 20, 100, Alignment::Right);
        addData(detail, "NOME", 130, 200, Alignment::Left);

        auto& footer = report.addBand(BandType::PageFooter, "QRBand4", 33);
        // The top frame is drawn as a horizontal Line across the band at the footer's top, y 1013.
        footer.frame.top = true;
        auto& label = footer.add<Label>("QRLabel6");
        label.caption = "Página:";
        label.left = 624;
        label.top = 4;
        auto& number = footer.add<SystemData>("QRSysData2");
        number.data = SystemDataKind::PageNumber;
        number.top = 4;
        number.autoSize = true;
        // Autosized and right-aligned, so a one-digit page number ends at 718 and begins at 712,
        // the column the first test reads.
        number.alignToBand = true;
        number.alignment = Alignment::Right;
    }

    static void addColumn(Band& band, const std::string& caption, int left, int width) {
        auto& label = band.add<Label>("Titulo" + caption);
        label.caption = caption;
        label.left = left;
        label.width = width;
        label.font.bold = true;
    }
    static void addData(Band& band, const std::string& field, int left, int width, Alignment alignment) {
        auto& data = band.add<DataText>("Dado" + field);
        data.fieldName = field;
        data.left = left;
        data.width = width;
        data.alignment = alignment;
    }

    // Keeps only runs inside the body, dropping the column title above kBodyTop and any footer
    // text at the same x.
    static std::vector<std::string> detailTexts(const Page& page, int x) {
        std::vector<std::string> out;
        for (const auto* run : column(page, x))
            if (run->box.y >= kBodyTop && run->box.y < kFooterTop) out.push_back(run->text);
        return out;
    }

    Report report;
};

TEST_F(ListLayout, HeadersAndFooterRepeatOnEveryPageAndRecordsFlowInOrder) {
    addItems(120);
    auto pages = print(report);
    ASSERT_EQ(pages.size(), 3u);
    int expectedCode = 1;
    // expectedCode carries across pages, so a record dropped or repeated at a break shifts every
    // later code.
    for (size_t p = 0; p < pages.size(); ++p) {
        const Page& page = pages[p];
        EXPECT_EQ(page.number, static_cast<int>(p) + 1);
        auto* title = findRun(page, "Listagem Teste");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->box, (Rect{600, 40, 118, 23}));  // right edge on the band's 718
        ASSERT_NE(findRun(page, "Código"), nullptr);
        EXPECT_EQ(findRun(page, "Código")->box.y, 66);
        ASSERT_NE(findRun(page, "Página:"), nullptr);
        EXPECT_EQ(findRun(page, "Página:")->box.y, kFooterTop + 4);
        auto number = column(page, 712);  // right-aligned to the band: one character wide
        ASSERT_EQ(number.size(), 1u);
        EXPECT_EQ(number[0]->text, std::to_string(p + 1));
        EXPECT_EQ(number[0]->box.y, kFooterTop + 4);

        auto codes = column(page, 20);
        int row = 0;
        for (const auto* run : codes) {
            if (run->box.y < kBodyTop) continue;  // the column title
            EXPECT_EQ(run->text, std::to_string(expectedCode++));
            EXPECT_EQ(run->box.y, kBodyTop + 17 * row++);
            EXPECT_EQ(run->alignment, Alignment::Right);
        }
        // The first two pages are full; the third gets 120 - 108 = 12 rows.
        EXPECT_EQ(row, p < 2 ? kRowsPerPage : 120 - 2 * kRowsPerPage);

        bool silverStrip = false, footerRule = false;
        for (const auto& primitive : page.primitives) {
            if (auto* fill = std::get_if<Fill>(&primitive))
                silverStrip |= fill->box == Rect{0, 66, 718, 20} && fill->color == colors::Silver;
            if (auto* line = std::get_if<Line>(&primitive))
                footerRule |=
                    line->y1 == kFooterTop && line->y2 == kFooterTop && line->x1 == 0 && line->x2 == 718;
        }
        EXPECT_TRUE(silverStrip);
        EXPECT_TRUE(footerRule);
    }
    EXPECT_EQ(expectedCode, 121);
}

TEST_F(ListLayout, EmptyOrMissingDatasetStillPrintsOnePageOfHeadersAndFooter) {
    for (bool withDataset : {true, false}) {
        // Both an empty query and no dataset at all still lay out one page, since printIfEmpty is
        // left at its default.
        report.dataset = withDataset ? &query : nullptr;
        auto pages = print(report);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_NE(findRun(pages[0], "Listagem Teste"), nullptr);
        EXPECT_NE(findRun(pages[0], "Código"), nullptr);
        EXPECT_NE(findRun(pages[0], "Nome"), nullptr);
        EXPECT_NE(findRun(pages[0], "Página:"), nullptr);
        EXPECT_NE(findRun(pages[0], "1"), nullptr);
        EXPECT_TRUE(detailTexts(pages[0], 20).empty());
    }
}

TEST_F(ListLayout, EmptyDatasetPrintsNothingWhenAskedNotTo) {
    report.printIfEmpty = false;
    PageCollector sink;
    // The sink is primed with a title; with nothing printed, paginate must not begin a document on
    // it, so the title survives.
    sink.beginDocument(DocumentInfo{"untouched", {}, 0});
    EXPECT_EQ(paginate(report, measurer, sink), 0);
    EXPECT_EQ(sink.info().title, "untouched");
    EXPECT_TRUE(sink.pages().empty());
}

TEST_F(ListLayout, PageOfPagesCountsTheDocumentFirst) {
    addItems(120);
    auto& footer = *report.band(BandType::PageFooter);
    footer.get<SystemData>("QRSysData2").data = SystemDataKind::PageOfPages;
    footer.get<SystemData>("QRSysData2").pageOfPagesFormat = "{page} de {pages}";
    int runs = 0;
    // Page of pages needs the total before the first footer is drawn, yet the report hook must
    // still fire only once for the run.
    report.beforePrint = [&](Report&) { ++runs; };
    auto pages = print(report);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(info.pageCount, 3);
    EXPECT_EQ(runs, 1);
    for (int p = 0; p < 3; ++p) {
        auto* text = findRun(pages[p], std::to_string(p + 1) + " de 3");
        ASSERT_NE(text, nullptr);
        // The longer page-of-pages text still ends on the band's right edge.
        EXPECT_EQ(text->box.right(), 718);
    }
}

TEST_F(ListLayout, SystemDataPrintsTheRunsDateAndTime) {
    auto& footer = *report.band(BandType::PageFooter);
    auto& issued = footer.add<SystemData>("QRSysData1");
    // DateTime prints date and time of day; Date below prints the date alone after its text
    // prefix, as the expected strings show.
    issued.data = SystemDataKind::DateTime;
    issued.left = 451;
    auto& date = footer.add<SystemData>("Data");
    date.data = SystemDataKind::Date;
    date.text = "Emitido em ";
    auto pages = print(report);
    EXPECT_NE(findRun(pages[0], "05/03/2024 14:07:09"), nullptr);
    EXPECT_NE(findRun(pages[0], "Emitido em 05/03/2024"), nullptr);
}

TEST_F(ListLayout, TitleOnTheFirstPageOnlyAndSummaryMovesWhenItDoesNotFit) {
    addItems(52);
    auto& titleBand = report.addBand(BandType::Title, "Titulo", 30);
    titleBand.add<Label>("Cabecalho").caption = "Primeira página";
    auto& summary = report.addBand(BandType::Summary, "Resumo", 40);
    summary.add<Label>("Fim").caption = "Fim da listagem";
    auto pages = print(report);
    ASSERT_EQ(pages.size(), 2u);  // 52 rows from 116 end at 1000; 40 more do not fit under 1013
    EXPECT_EQ(findRun(pages[0], "Primeira página")->box.y, 66);
    // The 30 pixel title band pushes the column header from 66 to 96 and the first record from 86
    // to 116.
    EXPECT_EQ(findRun(pages[0], "Código")->box.y, 96);
    auto codes = column(pages[0], 20);  // the column title at 96, then the records from 116
    ASSERT_EQ(codes.size(), 53u);
    EXPECT_EQ(codes[1]->box.y, 116);
    EXPECT_EQ(codes[52]->box.y, 116 + 51 * 17);
    // The title prints only on page 1, so page 2's column header returns to 66 and the summary
    // starts at the body top.
    EXPECT_EQ(findRun(pages[1], "Primeira página"), nullptr);
    EXPECT_EQ(findRun(pages[1], "Código")->box.y, 66);
    ASSERT_NE(findRun(pages[1], "Fim da listagem"), nullptr);
    EXPECT_EQ(findRun(pages[1], "Fim da listagem")->box.y, kBodyTop);
}

TEST_F(ListLayout, BeforePrintOfABandCanSkipIt) {
    addItems(120);
    report.band(BandType::Detail)->beforePrint = [&](Band&, bool& print) {
        // Only odd codes print: 60 of 120, 54 on page 1 and 6 on page 2, with code 3 in the second
        // row right after code 1.
        print = query.fieldByName("CODIGO").asInteger() % 2 == 1;
    };
    auto pages = print(report);
    ASSERT_EQ(pages.size(), 2u);
    auto first = detailTexts(pages[0], 20);
    ASSERT_EQ(first.size(), 54u);
    EXPECT_EQ(first[1], "3");
    EXPECT_EQ(detailTexts(pages[1], 20).size(), 6u);
}

TEST_F(ListLayout, TextWiderThanItsBoxIsClippedAndDisabledElementsDoNotPrint) {
    addItem(1, "Nome comprido demais para a caixa", "");
    // At 6 pixels per character a 60 pixel box holds 10, so the 33 character name is marked clip
    // while the short code is not.
    report.band(BandType::Detail)->get<DataText>("DadoNOME").width = 60;  // 10 characters
    // A disabled element yields no run at all, not an empty one.
    report.band(BandType::PageHeader)->get<Label>("QRLabel1").enabled = false;
    auto pages = print(report);
    auto* name = findRun(pages[0], "Nome comprido demais para a caixa");
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->clip);
    EXPECT_FALSE(findRun(pages[0], "1")->clip);
    EXPECT_EQ(findRun(pages[0], "Listagem Teste"), nullptr);
}

TEST_F(ListLayout, OpensAClosedDatasetAndPutsTheCursorBack) {
    addItems(20);
    // The first print must open the query and leave it open; the second starts on record 7 and
    // must put the cursor back there after walking every record.
    print(report);
    EXPECT_TRUE(query.active());
    query.moveTo(7);
    print(report);
    EXPECT_EQ(query.recNo(), 7);
}

TEST_F(ListLayout, AnElementBoundToAFieldTheDatasetLacksIsRefusedByName) {
    // DESCRICAO is not a field of the query, so printing throws and the message names both the
    // element and the missing field.
    report.band(BandType::Detail)->get<DataText>("DadoNOME").fieldName = "DESCRICAO";
    try {
        print(report);
        FAIL() << "printed with an unknown field";
    } catch (const db::Error& e) {
        EXPECT_NE(std::string(e.what()).find("DadoNOME"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("DESCRICAO"), std::string::npos) << e.what();
    }
}

TEST_F(ListLayout, ALogoIsHeldOnceForEveryPage) {
    addItems(120);
    auto& logo = report.band(BandType::PageHeader)->add<Image>("QRImage1");
    logo.left = 4, logo.top = 2, logo.width = 145, logo.height = 61;
    logo.stretch = true;
    auto pages = print(report);
    // With no picture set the image element draws nothing.
    for (const auto& page : pages)
        for (const auto& p : page.primitives)
            EXPECT_FALSE(std::holds_alternative<Picture>(p)) << "empty logo drawn";

    logo.setPicture({0x89, 'P', 'N', 'G'});
    pages = print(report);
    const ImageBytes* held = logo.picture().get();
    for (const auto& page : pages) {
        int pictures = 0;
        for (const auto& p : page.primitives) {
            if (auto* picture = std::get_if<Picture>(&p)) {
                ++pictures;
                // Every page's Picture points at the element's own bytes, so one image is shared
                // by all pages rather than held per page.
                EXPECT_EQ(picture->data.get(), held);
                EXPECT_EQ(picture->box, (Rect{4, 2, 145, 61}));
                EXPECT_TRUE(picture->stretch);
            }
        }
        EXPECT_EQ(pictures, 1);
    }
}

TEST_F(ListLayout, ASecondBandOfATypeIsRefused) {
    // SetUp already added the Detail band, so a second Detail is rejected.
    EXPECT_THROW(report.addBand(BandType::Detail, "Outro", 17), db::Error);
}

TEST_F(ListLayout, NoRoomBetweenHeadersAndFooterIsAnErrorNotEndlessPages) {
    addItems(1);
    // Header 1000 plus column header 20 ends at 1086, below the footer top at 1013, leaving no
    // room for a row; layout throws instead of adding pages forever.
    report.band(BandType::PageHeader)->height = 1000;
    EXPECT_THROW(print(report), db::Error);
}

}  // namespace
