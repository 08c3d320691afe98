#include <gtest/gtest.h>

#include "ReportFixture.h"

using namespace report;
using reporttest::column;
using reporttest::findRun;
using reporttest::words;

namespace {

// The shape of the accounting-inconsistency report: 6.35 mm margins with 19.05 at the bottom
// (745 by 1026 pixels), one header band holding title, labels, a rule and the column heads, a
// detail line whose description grows with its text, a footer with a rule and the page number.
constexpr int kHeader = 90;
constexpr int kFooterTop = 1026 - 30;
constexpr int kDescriptionX = 130;

class GrowingText : public reporttest::ReportTest {
  protected:
    void SetUp() override {
        ReportTest::SetUp();
        report.page.margins = Margins{6.35, 6.35, 6.35, 19.05};
        report.dataset = &query;
        auto& header = report.addBand(BandType::PageHeader, "Header", kHeader);
        auto& title = header.add<Label>("ppTitulo");
        title.caption = "Relação Inconsistências Contabilização";
        title.font.bold = true;
        title.autoSize = true;
        auto& company = header.add<Label>("pplbEmpresa");
        company.font.italic = true;
        company.caption = "Empresa 1";
        company.top = 20;
        auto& rule = header.add<Shape>("ppLinha");
        rule.top = 55, rule.width = 745, rule.height = 10;
        header.add<Label>("ppCabDescricao").caption = "Descrição";
        header.get<Label>("ppCabDescricao").left = kDescriptionX;
        header.get<Label>("ppCabDescricao").top = 70;

        auto& detail = report.addBand(BandType::Detail, "Detail", 17);
        auto& code = detail.add<DataText>("ppCodigo");
        code.fieldName = "CODIGO";
        code.width = 60;
        auto& description = detail.add<DataText>("ppDescricao");
        description.fieldName = "OBS";
        description.left = kDescriptionX;
        description.width = 120;  // 20 characters: four words a line
        description.stretch = true;

        auto& footer = report.addBand(BandType::PageFooter, "Footer", 30);
        footer.frame.top = true;
        auto& page = footer.add<SystemData>("ppPagina");
        page.data = SystemDataKind::PageNumber;
        page.text = "Pag.: ";
        page.top = 8;
        page.autoSize = true;
        page.alignToBand = true;
        page.alignment = Alignment::Right;
    }

    // Body runs (between header and footer) of one column.
    static std::vector<const TextRun*> body(const Page& page, int x) {
        std::vector<const TextRun*> out;
        for (const auto* run : column(page, x))
            if (run->box.y >= kHeader) out.push_back(run);
        return out;
    }

    Report report;
};

TEST_F(GrowingText, TheDescriptionGrowsTheLineAndPushesTheNextRecordDown) {
    addItem(1, "um", words(10));  // three lines: 48 pixels
    addItem(2, "dois", "curta");
    auto pages = print(report);
    ASSERT_EQ(pages.size(), 1u);
    auto lines = body(pages[0], kDescriptionX);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]->text, "w001 w002 w003 w004");
    EXPECT_EQ(lines[1]->text, "w005 w006 w007 w008");
    EXPECT_EQ(lines[2]->text, "w009 w010");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(lines[i]->box.y, kHeader + 16 * i);
    auto codes = body(pages[0], 0);
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[1]->text, "2");
    EXPECT_EQ(codes[1]->box.y, kHeader + 48);
    EXPECT_EQ(lines[3]->box.y, kHeader + 48);
}

TEST_F(GrowingText, ARecordThatFitsOnAPageMovesWholeToTheNext) {
    for (int i = 1; i <= 20; ++i) addItem(i, "x", words(40));  // ten lines: 160 pixels each
    auto pages = print(report);
    ASSERT_EQ(pages.size(), 4u);  // five of 160 in the 906 between header and footer
    for (const auto& page : pages) {
        auto codes = body(page, 0);
        ASSERT_EQ(codes.size(), 5u);
        auto lines = body(page, kDescriptionX);
        ASSERT_EQ(lines.size(), 50u);
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(codes[k]->box.y, kHeader + 160 * k);
            EXPECT_EQ(lines[10 * k]->text, "w001 w002 w003 w004");
            EXPECT_EQ(lines[10 * k + 9]->text, "w037 w038 w039 w040");
        }
    }
}

TEST_F(GrowingText, ARecordTallerThanAPageContinuesOnTheNextWithHeadersAndFooter) {
    addItem(1, "x", "curta");
    addItem(2, "x", words(400));  // 100 lines: 1600 pixels
    addItem(3, "x", "fim");
    auto pages = print(report);
    ASSERT_EQ(pages.size(), 2u);

    // Page 1: record 2 starts at 107 and fills up to the footer with whole lines: 55 of them.
    auto first = body(pages[0], kDescriptionX);
    ASSERT_EQ(first.size(), 56u);  // "curta" + 55
    EXPECT_EQ(first[1]->box.y, kHeader + 17);
    EXPECT_EQ(first[1]->text, "w001 w002 w003 w004");
    EXPECT_LE(first.back()->box.bottom(), kFooterTop);

    // Page 2: the other 45 lines from the top of the body, then record 3 under them.
    auto second = body(pages[1], kDescriptionX);
    ASSERT_EQ(second.size(), 46u);
    EXPECT_EQ(second[0]->box.y, kHeader);
    EXPECT_EQ(second[0]->text, "w221 w222 w223 w224");
    EXPECT_EQ(second[44]->text, "w397 w398 w399 w400");
    EXPECT_EQ(second[45]->text, "fim");
    EXPECT_EQ(second[45]->box.y, kHeader + 1600 - 880);

    // Every word once, in order, across the pages.
    std::string joined;
    for (size_t i = 1; i < first.size(); ++i) joined += first[i]->text + " ";
    for (size_t i = 0; i + 1 < second.size(); ++i) joined += second[i]->text + " ";
    EXPECT_EQ(joined, words(400) + " ");

    for (const auto& page : pages) {
        EXPECT_NE(findRun(page, "Relação Inconsistências Contabilização"), nullptr);
        EXPECT_NE(findRun(page, "Pag.: " + std::to_string(page.number)), nullptr);
        for (const auto* run : reporttest::textRuns(page)) {
            if (run->box.y >= kHeader && run->box.y < kFooterTop) {
                EXPECT_LE(run->box.bottom(), kFooterTop);
            }
        }
    }
}

TEST_F(GrowingText, BandFillAndSideFramesAreCutAtThePageBreak) {
    auto& detail = *report.band(BandType::Detail);
    detail.transparent = false;
    detail.color = colors::Silver;
    detail.frame.left = true;
    addItem(1, "x", words(400));
    auto pages = print(report);
    ASSERT_EQ(pages.size(), 2u);
    auto fillOf = [](const Page& page) {
        for (const auto& p : page.primitives)
            if (auto* fill = std::get_if<Fill>(&p); fill && fill->color == colors::Silver) return fill->box;
        return Rect{};
    };
    // Page 1 takes whole lines up to 896 below the header (56 lines), page 2 the other 704.
    EXPECT_EQ(fillOf(pages[0]), (Rect{0, kHeader, 745, 896}));
    EXPECT_EQ(fillOf(pages[1]), (Rect{0, kHeader, 745, 1600 - 896}));
    for (const auto& page : pages) {
        int sideLines = 0;
        for (const auto& p : page.primitives)
            if (auto* line = std::get_if<Line>(&p); line && line->x1 == 0 && line->x2 == 0) {
                ++sideLines;
                EXPECT_GE(line->y1, kHeader);
                EXPECT_LE(line->y2, kFooterTop);
            }
        EXPECT_EQ(sideLines, 1);
    }
}

}  // namespace
