// A 12-column list report over 10,000 rows written to PDF, the way the list screens print:
// "pages_per_s" is the whole run (layout, drawing, PDF writing) and "peak_MB" the process's
// peak resident set (getrusage). The layout-only case shows what the Qt drawing costs.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QGuiApplication>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/sqlite/Statement.h"
#include "platform/report/Paginator.h"
#include "platform/report/Report.h"
#include "platform/report/qt/QtTextMeasurer.h"
#include "platform/report/qt/ReportOutput.h"

namespace {

// The fixture inserts this many rows, so each export lays out and prints 10,000 detail bands.
constexpr int kRows = 10000;
constexpr int kColumns = 12;
constexpr int kColumnWidth = 75;  // 12 columns from 20 with 10 between: 1030, a landscape page

// Integers, texts, decimals and dates in turn.
void bindCell(sqlite3_stmt* st, int r, int c) {
    // Column c takes one of four types by c % 4: columns 0, 4 and 8 are integers, 1, 5 and 9
    // texts, 2, 6 and 10 decimals, and 3, 7 and 11 dates. SQLite parameters count from 1, hence c
    // + 1.
    switch (c % 4) {
        case 0: sqlite3_bind_int64(st, c + 1, r * 13 + c); break;
        case 1: {
            // r % 997 repeats the same 997 texts down the table. SQLITE_TRANSIENT makes SQLite
            // copy the text before this local string is destroyed.
            std::string text = "Material " + std::to_string(r % 997);
            sqlite3_bind_text(st, c + 1, text.c_str(), -1, SQLITE_TRANSIENT);
            break;
        }
        case 2: sqlite3_bind_double(st, c + 1, r * 1.25 + c); break;
        // Rises by 1 every 50 rows, from 45000 at row 0 to 45199.98 at row 9999.
        default: sqlite3_bind_double(st, c + 1, 45000 + r / 50.0); break;
    }
}

// The function-local static builds the table on the first call only, and both benchmarks share it.
// The four types are listed in the same order as bindCell's four cases.
benchsupport::WideTable& fixture() {
    static benchsupport::WideTable f("norva-bench-report", "NORVA_MAT.LISTA", kColumns,
                                     {"NUMBER(10)", "VARCHAR2(40)", "NUMBER(15,2)", "DATE"}, kRows, bindCell);
    return f;
}

// The list report's bands and positions, landscape for twelve columns.
void buildList(report::Report& report, db::Dataset& dataset) {
    using namespace report;
    report.title = "Visualização";
    report.dataset = &dataset;
    report.page.orientation = Orientation::Landscape;
    auto& header = report.addBand(BandType::PageHeader, "QRBand2", 66);
    auto& title = header.add<Label>("QRLabel1");
    title.caption = "Listagem de Materiais";
    title.font.pointSize = 14;
    title.top = 40, title.autoSize = true, title.alignToBand = true, title.alignment = Alignment::Right;
    auto& columns = report.addBand(BandType::ColumnHeader, "ColumnHeaderBand1", 20);
    columns.transparent = false;
    columns.color = colors::Silver;
    auto& detail = report.addBand(BandType::Detail, "DetailBand1", 17);
    for (int c = 0; c < kColumns; ++c) {
        // Column c starts at 20 + 85c, so column 0 starts at 20 and column 11 at 955, whose 75
        // points end at 1030.
        int left = 20 + c * (kColumnWidth + 10);
        // Columns 1, 5 and 9, the text columns bindCell fills, align left; the numbers and dates
        // align right.
        Alignment alignment = c % 4 == 1 ? Alignment::Left : Alignment::Right;
        auto& label = columns.add<Label>("Titulo" + std::to_string(c));
        label.caption = "Coluna " + std::to_string(c + 1);
        label.left = left, label.width = kColumnWidth, label.font.bold = true, label.alignment = alignment;
        auto& data = detail.add<DataText>("Dado" + std::to_string(c));
        // Binds the detail texts to columns C0 to C11; the query orders by the first of these.
        data.fieldName =
            std::string("C").append(std::to_string(c));  // not "C" + ...: a false -Wrestrict of GCC 12 at -O3
        data.left = left, data.width = kColumnWidth, data.alignment = alignment;
    }
    auto& footer = report.addBand(BandType::PageFooter, "QRBand4", 33);
    footer.frame.top = true;
    footer.add<Label>("QRLabel4").caption = "Norva Requisições";
    auto& issued = footer.add<SystemData>("QRSysData1");
    // 451 + 328 = 779, so with width 150 the field ends at 929, inside the 1030 used by the
    // columns.
    issued.left = 451 + 328, issued.top = 4, issued.width = 150;
    auto& number = footer.add<SystemData>("QRSysData2");
    number.data = SystemDataKind::PageNumber;
    number.top = 4, number.autoSize = true, number.alignToBand = true, number.alignment = Alignment::Right;
}

// Takes the pages paginate produces and only adds up their primitives, so nothing is drawn or
// written. The total is passed to DoNotOptimize so the layout work is not dropped.
class CountingSink : public report::PageSink {
  public:
    void beginDocument(const report::DocumentInfo&) override {}
    void addPage(const report::Page& page) override {
        primitives += static_cast<long>(page.primitives.size());
    }
    void endDocument() override {}
    long primitives = 0;
};

void BM_ListReportToPdf(benchmark::State& state) {
    // Builds the table before the query and report exist, outside the timed loop.
    fixture();
    db::Query query;
    query.sql() << "SELECT * FROM NORVA_MAT.LISTA ORDER BY C0";
    report::Report report;
    // The report keeps a pointer to the query, so the query must outlive it. It is declared first,
    // so it is destroyed last.
    buildList(report, query);
    // Every iteration overwrites this same file, and its size is read after the last one.
    const std::string path = (fixture().dir / "lista.pdf").string();
    long pages = 0;
    for (auto _ : state) pages += report::exportPdf(report, path);
    // exportPdf returns the page count of one run, so this is the average number of pages per
    // export.
    state.counters["pages"] = static_cast<double>(pages) / static_cast<double>(state.iterations());
    state.counters["pages_per_s"] =
        benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
    state.counters["pdf_MB"] = static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
    // getrusage's peak never falls, so this includes the fixture and every earlier step.
    state.counters["peak_MB"] = benchsupport::peakMiB();
}
BENCHMARK(BM_ListReportToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ListReportLayoutOnly(benchmark::State& state) {
    fixture();
    db::Query query;
    query.sql() << "SELECT * FROM NORVA_MAT.LISTA ORDER BY C0";
    report::Report report;
    buildList(report, query);
    // Measures text through Qt, which needs the QGuiApplication created in main.
    report::QtTextMeasurer measurer;
    long pages = 0;
    for (auto _ : state) {
        // A fresh sink each iteration, so its count covers a single pagination.
        CountingSink sink;
        pages += report::paginate(report, measurer, sink);
        benchmark::DoNotOptimize(sink.primitives);
    }
    state.counters["pages_per_s"] =
        benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
    // A process-wide peak. If the PDF benchmark runs first, its peak carries into this figure.
    state.counters["peak_MB"] = benchsupport::peakMiB();
}
BENCHMARK(BM_ListReportLayoutOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // "offscreen" lets the Qt application start without a display. A platform already set in the
    // environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must exist before any benchmark runs, since both use Qt text measurement.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Returns 1 instead of running when the command line has arguments the library does not know.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
