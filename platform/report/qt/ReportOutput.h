#pragma once

#include <string>

#include "platform/db/DateTime.h"
#include "platform/report/Report.h"

class QPrinter;

namespace report {

// Lays the report out and writes it as a PDF file, page by page. Returns the number of pages.
// A failure leaves no partial file behind. Needs a QGuiApplication.
int exportPdf(Report& report, const std::string& path, db::DateTime printTime = db::DateTime::now());

// Lays the report out and sends it to the printer as it is set up. Returns the number of pages.
int printReport(Report& report, QPrinter& printer, db::DateTime printTime = db::DateTime::now());

}  // namespace report
