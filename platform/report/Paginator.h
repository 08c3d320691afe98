#pragma once

#include "PageSink.h"
#include "Report.h"
#include "TextMeasurer.h"
#include "platform/db/DateTime.h"

namespace report {

// Lays the report out page by page and hands each page to the sink as soon as it is complete:
// page header (every page), title (first page), column header (every page), one detail band per
// record of the dataset from its first record to its last, summary, page footer (bottom of every
// page). When an element prints the page count the report is laid out twice, counting first.
// The dataset's cursor is back where it was afterwards. Returns the number of pages (0 only
// when the report has no records and must not print empty).
int paginate(Report& report, const TextMeasurer& measurer, PageSink& sink,
             db::DateTime printTime = db::DateTime::now());

}  // namespace report
