/*
 * Wraps a QPrintPreviewDialog around a high-resolution printer that the preview owns. The dialog
 * asks for pages through paintRequested, and paint lays the report out afresh with a print time
 * fixed at construction, so every repaint and a saved PDF show the same issue time. A save action
 * placed first on the toolbar asks for a file name through the replaceable askPdfFileName and
 * writes the PDF with exportPdf. A failure while painting is stored, the dialog is closed on the
 * next event-loop turn, and exec rethrows it.
 */
#include "ReportPreview.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include "QtPageRenderer.h"
#include "QtTextMeasurer.h"
#include "ReportOutput.h"
#include "platform/report/Paginator.h"

namespace report {

ReportPreview::ReportPreview(Report& report, QWidget* parent)
    : report_(report), printTime_(db::DateTime::now()), printer_(QPrinter::HighResolution) {
    printer_.setFullPage(true);
    printer_.setDocName(QString::fromStdString(report.title));
    // Only the orientation is set here; the paper size comes from the layout that
    // QtPageRenderer::beginDocument sets on the device.
    printer_.setPageOrientation(report.page.orientation == Orientation::Portrait ? QPageLayout::Portrait
                                                                                 : QPageLayout::Landscape);
    // The dialog holds the printer's address. printer_ is declared before dialog_, so it is
    // destroyed after it.
    dialog_ = std::make_unique<QPrintPreviewDialog>(&printer_, parent);
    if (!report.title.empty()) dialog_->setWindowTitle(QString::fromStdString(report.title));
    QObject::connect(dialog_.get(), &QPrintPreviewDialog::paintRequested, [this](QPrinter* p) { paint(p); });

    savePdfAction_ = new QAction(dialog_->style()->standardIcon(QStyle::SP_DialogSaveButton),
                                 QStringLiteral("Salvar PDF"), dialog_.get());
    savePdfAction_->setObjectName(QStringLiteral("savePdfAction"));
    savePdfAction_->setToolTip(QStringLiteral("Salvar o relatório em PDF"));
    QObject::connect(savePdfAction_, &QAction::triggered, [this] { saveAsked(); });
    // With no toolbar found, the action exists but is not shown; with an empty toolbar, a null
    // `first` appends it.
    if (auto* toolbar = dialog_->findChild<QToolBar*>()) {
        QAction* first = toolbar->actions().isEmpty() ? nullptr : toolbar->actions().first();
        toolbar->insertAction(first, savePdfAction_);
        toolbar->insertSeparator(first);
    }
    askPdfFileName = [this](const std::string& suggested) {
        QString name =
            QFileDialog::getSaveFileName(dialog_.get(), QStringLiteral("Salvar PDF"),
                                         QString::fromStdString(suggested), QStringLiteral("PDF (*.pdf)"));
        // "compras" becomes "compras.pdf" and "Compras.PDF" is left alone. An empty answer, which
        // means a cancelled dialog, stays empty.
        if (!name.isEmpty() && !name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
            name += QStringLiteral(".pdf");
        return name.toStdString();
    };
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::paint(QPrinter* printer) {
    // Nothing may escape into Qt's event loop: keep the failure, close, and raise it from exec().
    try {
        QtTextMeasurer measurer;
        QtPageRenderer renderer(*printer);
        paginate(report_, measurer, renderer, printTime_);
    } catch (...) {
        // Only the first failure is kept; later failing repaints do not replace it.
        if (!failure_) failure_ = std::current_exception();
        // The zero-delay timer rejects the dialog after this paint request has returned, not
        // inside it.
        QTimer::singleShot(0, dialog_.get(), [this] { dialog_->reject(); });
    }
}

void ReportPreview::show() {
    dialog_->setWindowState(dialog_->windowState() | Qt::WindowMaximized);
    dialog_->show();
    // The dialog's fit-page action is found by object name; without it, the zoom stays as the
    // dialog set it.
    if (auto* fitPage = dialog_->findChild<QAction*>(QStringLiteral("fitPageAction"))) fitPage->trigger();
}

void ReportPreview::exec() {
    dialog_->setWindowState(dialog_->windowState() | Qt::WindowMaximized);
    if (auto* fitPage = dialog_->findChild<QAction*>(QStringLiteral("fitPageAction"))) fitPage->trigger();
    dialog_->exec();
    // exchange empties failure_ so a later exec does not raise the same failure again.
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

int ReportPreview::savePdf(const std::string& path) { return exportPdf(report_, path, printTime_); }

std::string ReportPreview::suggestedFileName() const {
    std::string name = report_.title.empty() ? std::string("relatorio") : report_.title;
    // Characters not allowed in file names become underscores, so "A/B: C" becomes "A_B_ C". The
    // file is suggested in the home folder.
    for (char& c : name)
        if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
            c == '|')
            c = '_';
    return QDir(QDir::homePath()).filePath(QString::fromStdString(name + ".pdf")).toStdString();
}

void ReportPreview::saveAsked() {
    // With no askPdfFileName set, saving does nothing.
    std::string path = askPdfFileName ? askPdfFileName(suggestedFileName()) : std::string();
    if (path.empty()) return;
    try {
        savePdf(path);
    } catch (const std::exception& e) {
        QMessageBox::critical(dialog_.get(), QStringLiteral("Salvar PDF"), QString::fromUtf8(e.what()));
    }
}

void previewReport(Report& report, QWidget* parent) {
    ReportPreview preview(report, parent);
    preview.exec();
}

}  // namespace report
