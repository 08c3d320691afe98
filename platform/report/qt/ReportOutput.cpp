/*
 * Pairs a Qt text measurer with a page renderer on a PDF writer or on a printer, and lets paginate
 * drive both. Each entry returns paginate's page count.
 */
#include "ReportOutput.h"

#include <QFile>
#include <QPdfWriter>
#include <QPrinter>

#include "QtPageRenderer.h"
#include "QtTextMeasurer.h"
#include "platform/report/Paginator.h"

namespace report {

int exportPdf(Report& report, const std::string& path, db::DateTime printTime) {
    const QString fileName = QString::fromStdString(path);
    try {
        QPdfWriter writer(fileName);
        writer.setTitle(QString::fromStdString(report.title));
        writer.setCreator(QStringLiteral("Norva"));
        QtTextMeasurer measurer;
        QtPageRenderer renderer(writer);
        return paginate(report, measurer, renderer, printTime);
    } catch (...) {
        // Writer, renderer and measurer are already destroyed here, so the file is closed before
        // it is removed and the failure is rethrown.
        QFile::remove(fileName);
        throw;
    }
}

int printReport(Report& report, QPrinter& printer, db::DateTime printTime) {
    QtTextMeasurer measurer;
    QtPageRenderer renderer(printer);
    return paginate(report, measurer, renderer, printTime);
}

}  // namespace report
