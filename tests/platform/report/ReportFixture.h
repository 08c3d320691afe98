#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/report/Page.h"
#include "platform/report/PageSink.h"
#include "platform/report/Paginator.h"
#include "platform/report/Report.h"
#include "platform/report/TextMeasurer.h"
#include "tests/platform/db/TestDatabase.h"

namespace reporttest {

// A fresh database with NORVA_MAT.ITEM (CODIGO, NOME, PRECO, OBS) and a query over it.
class ReportTest : public testdb::DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        exec(
            "CREATE TABLE NORVA_MAT.ITEM (CODIGO NUMBER(10) PRIMARY KEY, NOME VARCHAR2(60), "
            "PRECO NUMBER(12,2), OBS VARCHAR2(4000))");
        query.sql() << "SELECT CODIGO, NOME, PRECO, OBS FROM NORVA_MAT.ITEM ORDER BY CODIGO";
    }

    // Rows 1..count named "Item <n>" priced n * 1.5.
    void addItems(int count) {
        exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
             std::to_string(count) +
             ") INSERT INTO NORVA_MAT.ITEM SELECT i, 'Item ' || i, i * 1.5, NULL FROM n");
    }
    void addItem(int code, const std::string& name, const std::string& obs) {
        exec("INSERT INTO NORVA_MAT.ITEM VALUES (" + std::to_string(code) + ", '" + name + "', 0, '" + obs +
             "')");
    }

    std::vector<report::Page> print(report::Report& report) {
        report::PageCollector sink;
        report::paginate(report, measurer, sink, db::DateTime::fromParts(2024, 3, 5, 14, 7, 9));
        info = sink.info();
        return sink.pages();
    }

    db::Query query;
    report::FixedPitchMeasurer measurer;
    report::DocumentInfo info;
};

// Words "w001 w002 ...": four of them make a 19-character line, so a 120 pixel wide 10 pt block
// (20 characters) holds exactly four per line.
inline std::string words(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        char word[16];
        std::snprintf(word, sizeof word, "w%03d", i);
        if (i > 1) text += ' ';
        text += word;
    }
    return text;
}

inline std::vector<const report::TextRun*> textRuns(const report::Page& page) {
    std::vector<const report::TextRun*> runs;
    for (const auto& p : page.primitives)
        if (auto* run = std::get_if<report::TextRun>(&p)) runs.push_back(run);
    return runs;
}

inline const report::TextRun* findRun(const report::Page& page, const std::string& text) {
    for (const auto* run : textRuns(page))
        if (run->text == text) return run;
    return nullptr;
}

// The runs printed at a given left position, top to bottom.
inline std::vector<const report::TextRun*> column(const report::Page& page, int x) {
    std::vector<const report::TextRun*> runs;
    for (const auto* run : textRuns(page))
        if (run->box.x == x) runs.push_back(run);
    std::stable_sort(runs.begin(), runs.end(), [](auto* a, auto* b) { return a->box.y < b->box.y; });
    return runs;
}

}  // namespace reporttest
