/*
 * Runs the Qt preview over the list report fixture and checks the dialog it builds: maximised,
 * titled, zoomed to fit the page, with the page count and orientation of the laid out report.
 * Saving to PDF goes through the askPdfFileName hook, so the test supplies the file path instead
 * of a file dialog, and an empty answer must write nothing. Layout errors raised while the preview
 * runs propagate out of exec.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTimer>
#include <QToolBar>

#include "QtReportFixture.h"
#include "platform/db/Error.h"
#include "platform/report/qt/ReportPreview.h"

namespace {

class Preview : public reporttest::ListReport {};

TEST_F(Preview, OpensMaximisedWithTheWholePageInViewAndSavesPdf) {
    addItems(120);
    report::ReportPreview preview(report);
    preview.show();
    // Lets the shown dialog handle its pending events so the window state and the preview widget's
    // pages are in place before they are read.
    QApplication::processEvents();
    QPrintPreviewDialog& dialog = preview.dialog();
    EXPECT_TRUE(dialog.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(dialog.windowTitle(), QString("Visualização"));
    auto* widget = dialog.findChild<QPrintPreviewWidget*>();
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->zoomMode(), QPrintPreviewWidget::FitInView);
    EXPECT_EQ(widget->pageCount(), 3);
    EXPECT_EQ(widget->orientation(), QPageLayout::Portrait);

    // Saving to PDF is the first action of the toolbar.
    auto* toolbar = dialog.findChild<QToolBar*>();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->actions().first(), &preview.savePdfAction());
    std::string suggested;
    // Replaces the file prompt: records the suggested name and answers with the fixture's PDF
    // path.
    preview.askPdfFileName = [&](const std::string& name) {
        suggested = name;
        return pdf.string();
    };
    preview.savePdfAction().trigger();
    EXPECT_TRUE(suggested.ends_with("Visualização.pdf")) << suggested;
    auto pages = reporttest::pdfPages(pdf);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_NE(pages[2].find("Item 120"), std::string::npos);

    // Cancelling the file question writes nothing.
    std::filesystem::remove(pdf);
    preview.askPdfFileName = [](const std::string&) { return std::string(); };
    preview.savePdfAction().trigger();
    EXPECT_FALSE(std::filesystem::exists(pdf));
    dialog.close();
}

TEST_F(Preview, LandscapeReportPreviewsInLandscape) {
    report.page.orientation = report::Orientation::Landscape;
    report::ReportPreview preview(report);
    preview.show();
    QApplication::processEvents();
    auto* widget = preview.dialog().findChild<QPrintPreviewWidget*>();
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->orientation(), QPageLayout::Landscape);
    // With no records the report still prints one page of headers and footer.
    EXPECT_EQ(widget->pageCount(), 1);
    preview.dialog().close();
}

TEST_F(Preview, ALayoutErrorClosesThePreviewAndIsRaised) {
    addItems(3);
    report.band(report::BandType::Detail)->get<report::DataText>("DadoNOME").fieldName = "NADA";
    report::ReportPreview preview(report);
    // If exec does not throw, the timer rejects the dialog after ten seconds so the test fails
    // instead of blocking.
    QTimer::singleShot(10000, &preview.dialog(), [&] { preview.dialog().reject(); });  // never hang
    EXPECT_THROW(preview.exec(), db::Error);
}

}  // namespace
