#pragma once

#include <QPrinter>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "platform/db/DateTime.h"
#include "platform/report/Report.h"

class QAction;
class QPrintPreviewDialog;
class QWidget;

namespace report {

// The print preview of a report: maximised, the whole page in view, a "save as PDF" action
// first on the toolbar; printing goes through the dialog's own print action.
class ReportPreview {
  public:
    explicit ReportPreview(Report& report, QWidget* parent = nullptr);
    ~ReportPreview();
    ReportPreview(const ReportPreview&) = delete;
    ReportPreview& operator=(const ReportPreview&) = delete;

    // Shows the preview modally. Raises what laying the report out raised.
    void exec();
    // Shows it without waiting (tests, scripted runs).
    void show();

    // Writes the report as PDF, with the same issue time as the preview. Returns the pages.
    int savePdf(const std::string& path);
    // Asks where to save the PDF; an empty answer cancels. By default a file dialog.
    std::function<std::string(const std::string& suggestedName)> askPdfFileName;

    QPrintPreviewDialog& dialog() { return *dialog_; }
    QAction& savePdfAction() { return *savePdfAction_; }
    QPrinter& printer() { return printer_; }

  private:
    void paint(QPrinter* printer);
    void saveAsked();
    std::string suggestedFileName() const;

    Report& report_;
    db::DateTime printTime_;
    QPrinter printer_;
    std::unique_ptr<QPrintPreviewDialog> dialog_;
    QAction* savePdfAction_ = nullptr;  // owned by the dialog
    std::exception_ptr failure_;
};

// The list form's print command: preview the report modally.
void previewReport(Report& report, QWidget* parent = nullptr);

}  // namespace report
