// The accounting-inconsistency report as printed, and the error dialog's pictures as decoded.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "SessionTestSupport.h"
#include "errordialog/ErroPictures.h"
#include "errordialog/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/db/Query.h"
#include "platform/forms/HeadlessApplication.h"
#include "platform/report/qt/ReportOutput.h"

namespace {

// Runs pdftotext on the file and returns its standard output, or an empty string if the process
// cannot be started; the unique_ptr closes the pipe with pclose on every exit.
std::string pdfText(const std::filesystem::path& pdf) {
    std::string cmd = "pdftotext -layout " + pdf.string() + " -";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    if (!pipe) return {};
    std::string text;
    char buf[4096];
    // Appends 4096-byte chunks until fread returns 0 at the end of the output.
    for (size_t n; (n = fread(buf, 1, sizeof buf, pipe.get())) > 0;) text.append(buf, n);
    return text;
}

class InconsistenciaReport : public sessiontest::ErpDatabaseTest {
  protected:
    // Executes one statement on the "Data_Base" connection; a non-empty texto is bound to :texto,
    // so the statement must declare that parameter.
    void run(const std::string& sql, const std::string& texto = {}) {
        db::Query q("Data_Base");
        q.sql().add(sql);
        if (!texto.empty()) q.paramByName("texto").setAsString(texto);
        q.execSQL();
    }
};

TEST_F(InconsistenciaReport, ThreeRowsWithALongDescriptionOnOneA4Page) {
    run("INSERT INTO NORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (7, 'Norte Alimentos')");
    run("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(7); END;");
    std::string longo;
    // Builds the words w001 to w120 joined by spaces: 120 times 4 characters plus 119 spaces plus
    // the final period makes the 600 the assertion checks.
    for (int i = 1; i <= 120; ++i) {
        char word[8];
        std::snprintf(word, sizeof word, "w%03d", i);
        longo += std::string(i > 1 ? " " : "") + word;
    }
    longo += ".";
    ASSERT_EQ(longo.size(), 600u);
    const char* insert =
        "INSERT INTO NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, "
        "DOCUMENTO, "
        "DESCRICAO_ERRO) VALUES ";
    // The row with the latest date is inserted first, so the report's order must come from the
    // dates and not from insertion.
    run(std::string(insert) + "(7, TO_DATE('03/03/2026', 'DD/MM/YYYY'), 'NF 300', 'SAIDA', 'DOC300', :texto)",
        longo);
    run(std::string(insert) +
        "(7, TO_DATE('01/03/2026', 'DD/MM/YYYY'), 'NF 100', 'ENTRADA', 'DOC100', 'Conta sem centro de "
        "custo')");
    run(std::string(insert) +
        "(7, TO_DATE('02/03/2026', 'DD/MM/YYYY'), 'NF 200', 'ENTRADA', 'DOC200', 'Historico inexistente')");

    auto form = forms::createForm<TF_ProcessarContabilizacaoInconsistencia>();
    form->Q_Inconsistencia.open();
    // The process id in the name keeps parallel runs from sharing one PDF.
    const auto pdf = dir_ / ("inconsistencias-" + std::to_string(getpid()) + ".pdf");
    int pages = 0;
    forms::HeadlessApplication app;
    forms::ApplicationScope scope(app);
    // Printing is replaced by a PDF export with a fixed emission time, so the footer's date is
    // predictable, and the page count is kept in pages.
    app.printReport = [&](report::Report& r, const std::string&) {
        pages = report::exportPdf(r, pdf.string(), db::DateTime::fromParts(2026, 3, 4, 10, 0, 0));
    };
    form->B_Imprime.click();
    ASSERT_TRUE(std::filesystem::exists(pdf));

    const std::string text = pdfText(pdf);
    EXPECT_EQ(pages, 1);
    // The first and last form feeds are at the same position only when the text holds at most one.
    EXPECT_EQ(text.find('\f'), text.rfind('\f'));  // pdftotext ends each page with a form feed
    for (const char* expected : {"Relação Inconsistências Contabilização", "Empresa:", "NORTE ALIMENTOS",
                                 "Período:", "Data", "Chave", "Espécie", "Documento", "Descrição", "NF 100",
                                 "ENTRADA", "01/03/2026", "Conta sem centro de custo",
                                 "Historico inexistente", "Norva ERP", "Emissão:", "04/03/2026", "Pag.:"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    // The period text is whatever the form computed, so it is read from the form instead of being
    // written out here.
    const std::string periodo = form->sPeriodoContabil;
    EXPECT_NE(text.find(periodo), std::string::npos) << periodo;
    // Date order, and every word of the long description: it grows instead of being cut.
    EXPECT_LT(text.find("DOC100"), text.find("DOC200"));
    EXPECT_LT(text.find("DOC200"), text.find("DOC300"));
    size_t last = 0;
    for (int i = 1; i <= 120; ++i) {
        char word[8];
        std::snprintf(word, sizeof word, "w%03d", i);
        // Each search starts at the previous word's position, so the words must appear in order
        // and none may be cut off.
        size_t at = text.find(word, last);
        ASSERT_NE(at, std::string::npos) << word;
        last = at;
    }
}

// The embedded pictures must decode as PNG at the dialog's pixel sizes; three sampled pixels check
// the colours behind the message, of the disc and of the mark.
TEST(ErroPictures, DecodeAtTheDialogsSizes) {
    auto background = erro::backgroundPicture();
    auto icon = erro::iconPicture();
    QImage b = QImage::fromData(background.data(), static_cast<int>(background.size()), "PNG");
    QImage i = QImage::fromData(icon.data(), static_cast<int>(icon.size()), "PNG");
    ASSERT_FALSE(b.isNull());
    ASSERT_FALSE(i.isNull());
    EXPECT_EQ(b.size(), QSize(479, 208));
    EXPECT_EQ(i.size(), QSize(53, 57));
    EXPECT_EQ(b.pixelColor(300, 100), QColor(Qt::white));  // behind the message
    EXPECT_EQ(i.pixelColor(10, 28), QColor(0, 0, 128));    // the disc
    EXPECT_EQ(i.pixelColor(26, 20), QColor(Qt::white));    // the exclamation mark
}

}  // namespace
