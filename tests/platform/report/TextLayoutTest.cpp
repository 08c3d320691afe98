/*
 * Table-driven checks of two pure computations: wrapText splitting text into lines that fit a
 * width, and PageSetup's printable area for a given orientation and margins.
 */
#include <gtest/gtest.h>

#include "platform/report/PageSetup.h"
#include "platform/report/TextWrap.h"

using namespace report;

struct WrapCase {
    const char* text;
    double width;
    std::vector<std::string> lines;
};

// 10 pt with the fixed-pitch measurer: 6 pixels per character.
TEST(TextWrap, BreaksAtLineBreaksThenWordsThenInsideLongWords) {
    // Width 120 allows 20 characters and 60 allows 10. A word longer than the line is cut inside,
    // and its rest joins the following words ("klmnop fim"). "\r\n", "\r" and "\n" each count as
    // one break. A blank line is kept as "". Width 24 allows four characters, and "ação" counts as
    // four characters despite its six bytes.
    const WrapCase cases[] = {
        {"", 120, {""}},
        {"w001 w002 w003 w004 w005", 120, {"w001 w002 w003 w004", "w005"}},
        {"abcdefghijklmnopqrstuvwxyz", 60, {"abcdefghij", "klmnopqrst", "uvwxyz"}},
        {"curta abcdefghijklmnop fim", 60, {"curta", "abcdefghij", "klmnop fim"}},
        {"um\r\ndois\rtres\nquatro", 600, {"um", "dois", "tres", "quatro"}},
        {"linha\r\n\r\nfim", 600, {"linha", "", "fim"}},
        {"a\xC3\xA7\xC3\xA3o \xC3\xA9", 24, {"a\xC3\xA7\xC3\xA3o", "\xC3\xA9"}},  // characters, not bytes
        {"a  b", 600, {"a  b"}},
        {"abc", 0, {"a", "b", "c"}},  // always progresses
    };
    FixedPitchMeasurer measurer;
    Font font;
    for (const auto& c : cases) EXPECT_EQ(wrapText(c.text, c.width, font, measurer), c.lines) << c.text;
}

struct PageCase {
    Orientation orientation;
    Margins margins;
    int width, height;
};

// The figures match an A4 sheet at 96 pixels per inch with truncation. For example, 210 mm less 20
// mm of margins is 190 / 25.4 * 96 = 718.1, giving 718; 297 mm less 20 mm gives 1046.9, giving
// 1046.
TEST(PageSetup, PrintableAreaInWholePixelsAt96PerInch) {
    const PageCase cases[] = {
        {Orientation::Portrait, {10, 10, 10, 10}, 718, 1046},
        {Orientation::Landscape, {10, 10, 10, 10}, 1046, 718},
        {Orientation::Portrait, {6.35, 6.35, 6.35, 19.05}, 745, 1026},
    };
    for (const auto& c : cases) {
        PageSetup page;
        page.orientation = c.orientation;
        page.margins = c.margins;
        EXPECT_EQ(page.printableWidth(), c.width);
        EXPECT_EQ(page.printableHeight(), c.height);
    }
    PageSetup portrait, landscape;
    landscape.orientation = Orientation::Landscape;
    EXPECT_EQ(landscape.printableWidth() - portrait.printableWidth(), 328);  // the footer items' shift
}
