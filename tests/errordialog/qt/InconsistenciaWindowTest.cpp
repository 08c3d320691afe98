// The accounting-inconsistency window on the desktop: its description column takes the width the
// other columns leave, also after the user resizes the window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QTableView>

#include "SessionTestSupport.h"
#include "errordialog/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/db/Query.h"
#include "platform/qt/FormView.h"
#include "platform/qt/QtApplication.h"

// The system's font library keeps a cache for the life of the process. The sanitizer calls this
// hook by its reserved name.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace {

class InconsistenciaWindow : public sessiontest::ErpDatabaseTest {
  protected:
    void insert(const char* values) {
        db::Query q("Data_Base");
        q.sql().add(
            std::string("INSERT INTO NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA, DATA, CHAVE, "
                        "ESPECIE, DOCUMENTO, DESCRICAO_ERRO) VALUES ") +
            values);
        q.execSQL();
    }
    static void settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
};

TEST_F(InconsistenciaWindow, TheDescriptionColumnTakesTheRestOfTheWidth) {
    insert(
        "(1, TO_DATE('01/03/2026', 'DD/MM/YYYY'), 'NF 100', 'ENTRADA', 'DOC100', 'Conta sem centro de "
        "custo')");
    qtview::QtApplication app;
    forms::ApplicationScope scope(app);
    auto form = forms::createForm<TF_ProcessarContabilizacaoInconsistencia>();
    form->Q_Inconsistencia.open();
    form->show();
    qtview::FormView& view = app.viewOf(*form);
    settle();
    auto* table = view.widgetOf(form->cxGrid1)->findChild<QTableView*>();
    ASSERT_NE(table, nullptr);
    const int last = table->model()->columnCount() - 1;
    ASSERT_EQ(table->model()->headerData(last, Qt::Horizontal).toString().toStdString(), "Descrição");
    EXPECT_EQ(table->horizontalHeader()->sectionResizeMode(last), QHeaderView::Stretch);

    auto widths = [&] {
        int others = 0;
        for (int s = 0; s < last; ++s) others += table->columnWidth(s);
        return std::pair{others, table->columnWidth(last)};
    };
    for (int width : {885, 1200, 700}) {
        view.window()->resize(width, 560);
        settle();
        auto [others, description] = widths();
        EXPECT_EQ(others, 76 + 74 + 69 + 126 + 146) << width;  // the fixed columns keep theirs
        EXPECT_EQ(others + description, table->viewport()->width()) << width;
    }
    view.window()->resize(1200, 400);
    settle();
    EXPECT_TRUE(view.window()->grab().save(QString(NORVA_ARTIFACT_DIR) + "/inconsistencias.png"));
}

}  // namespace
