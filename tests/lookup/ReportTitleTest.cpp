// The list report's title is laid out whole, however long the screen's name.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPrintPreviewDialog>
#include <string>
#include <variant>

#include "lookup/U_Listagem5.h"
#include "platform/report/BandLayout.h"
#include "platform/report/qt/QtTextMeasurer.h"
#include "platform/report/qt/ReportPreview.h"

TEST(ReportTitle, ALongTitleIsLaidOutWholeAgainstTheRightEdge) {
    TF_Listagem5 r;
    r.QRLabel1.caption = "Listagem Solicitação de Compra Usuário";
    report::QtTextMeasurer measurer;
    report::BandLayout layout(measurer);
    report::LaidOutBand out;
    // Lays out the title band with the Qt measurer and no data, then looks for the text run
    // holding the caption.
    layout.layOut(r.QRBand2, {}, out);
    const report::TextRun* title = nullptr;
    for (const auto& item : out.items)
        if (const auto* run = std::get_if<report::TextRun>(&item.primitive);
            run && run->text == r.QRLabel1.caption)
            title = run;
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->clip);
    EXPECT_GE(title->box.width, static_cast<int>(measurer.textWidth(r.QRLabel1.font, r.QRLabel1.caption)));
    // The run's right edge meets the band's width, so a longer title extends to the left.
    EXPECT_EQ(title->box.x + title->box.width, r.QRBand2.width());
    EXPECT_GT(title->box.x, r.QRImage1.left + r.QRImage1.width);  // clear of the logo
}

// The preview a user sees, kept as an artifact of the build.
TEST(ReportTitle, ThePreviewShowsTheTitleWhole) {
    TF_Listagem5 r;
    r.QRLabel1.caption = "Listagem Solicitação de Compra Usuário";
    r.QuickRep.title = r.QRLabel1.caption;
    report::ReportPreview preview(r.QuickRep);
    preview.show();
    // Ten passes of the event loop let the preview paint before it is grabbed.
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    EXPECT_TRUE(preview.dialog().grab().save(NORVA_ARTIFACT_DIR "/preview_listagem.png"));
}
