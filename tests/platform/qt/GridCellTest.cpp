// Typing into a grid's cells through the real table and Qt's own test events: the cell's
// editor edits natively (caret, selection, clipboard, undo) and hands the grid the text, the
// model still hears its keys first and keeps its limits and its rights.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <string>

#include "platform/db/Error.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Grid.h"
#include "platform/forms/UserInput.h"
#include "platform/qt/FormView.h"
#include "platform/qt/QtApplication.h"
#include "tests/platform/forms/TestSupport.h"

using namespace forms;

// The system's font library keeps a cache for the life of the process.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace {

// Two attachments with a description and a number of copies, in an editing grid.
class GridCell : public ::testing::Test {
  protected:
    GridCell()
        : query(fx.open("select 'Parafuso' DESCRICAO, 2 COPIAS from dual union all "
                        "select 'Porca', 5 from dual")),
          form(createForm<Form>("F_Anexos")),
          ds(form->addComponent<DataSource>("DS", query.get())),
          grid(form->add<DataGrid>("cxGridAnexosDBTV")),
          description(grid.addColumn("colDescricao", "Descrição", "DESCRICAO", 160)),
          copies(grid.addColumn("colCopias", "Cópias", "COPIAS", 60)),
          next(form->add<Edit>("Edit1")) {
        form->setSize(400, 200);
        next.setAlign(Align::Bottom);
        next.setHeight(22);
        grid.setAlign(Align::Client);
        grid.bind(&ds);
        grid.setEditing(true);
        description.setMaxLength(12);
        form->show();
        settle();
        table = app.viewOf(*form).widgetOf(grid)->findChild<QTableView*>();
    }
    ~GridCell() override {
        if (query->editing()) query->cancel();
    }

    static void settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    // Where Qt sends the keyboard.
    static QWidget* keyboard() { return QApplication::focusWidget(); }
    // The cell editor when it has the keyboard.
    QLineEdit* cellEditor() const {
        auto* editor = qobject_cast<QLineEdit*>(keyboard());
        return editor && table->isAncestorOf(editor) ? editor : nullptr;
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(keyboard(), k, modifiers);
        settle();
    }
    void typeKeys(const char* text) {
        for (const char* c = text; *c; ++c) QTest::keyClicks(keyboard(), QString(QChar(*c)));
        settle();
    }
    void clickCell(int row, int column) {
        const QRect cell = table->visualRect(table->model()->index(row, column));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        settle();
    }
    std::string value(const char* field) { return query->fieldByName(field).asString(); }

    formstest::Fixture fx;
    qtview::QtApplication app;
    ApplicationScope scope{app};
    std::unique_ptr<db::Query> query;
    FormPtr<Form> form;
    DataSource& ds;
    DataGrid& grid;
    GridColumn& description;
    GridColumn& copies;
    Edit& next;
    QTableView* table = nullptr;
};

TEST_F(GridCell, TheCellEditsWithCaretSelectionClipboardAndUndo) {
    ASSERT_NE(table, nullptr);
    clickCell(0, 0);
    key(Qt::Key_F2);  // opens the editor on the whole text, the caret at its end
    ASSERT_NE(cellEditor(), nullptr);
    EXPECT_EQ(cellEditor()->text(), "Parafuso");
    key(Qt::Key_Home);
    for (int i = 0; i < 4; ++i) key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(cellEditor()->selectedText(), "Para");
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Para");
    key(Qt::Key_End);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(value("DESCRICAO"), "ParafusoPara");
    key(Qt::Key_Left, Qt::ShiftModifier);
    key(Qt::Key_Left, Qt::ShiftModifier);
    key(Qt::Key_Delete);
    EXPECT_EQ(value("DESCRICAO"), "ParafusoPa");
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(value("DESCRICAO"), "ParafusoPara");
    key(Qt::Key_A, Qt::ControlModifier);
    typeKeys("Arruela");
    EXPECT_EQ(value("DESCRICAO"), "Arruela");
    key(Qt::Key_Home);
    key(Qt::Key_Delete);
    EXPECT_EQ(value("DESCRICAO"), "rruela");
    // Enter closes the editor; a character typed then replaces the cell's text.
    key(Qt::Key_Return);
    EXPECT_EQ(cellEditor(), nullptr);
    key(Qt::Key_Backspace);  // opens the editor and takes the last character back
    EXPECT_EQ(value("DESCRICAO"), "rruel");
    key(Qt::Key_Escape);
    EXPECT_EQ(cellEditor(), nullptr);
    typeKeys("Bucha");
    EXPECT_EQ(value("DESCRICAO"), "Bucha");
    ASSERT_NE(cellEditor(), nullptr);
    // Up and Down still move the row: the editor closes on the row it edited.
    key(Qt::Key_Down);
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(cellEditor(), nullptr) << (keyboard() ? keyboard()->metaObject()->className() : "none");
    key(Qt::Key_Up);
    EXPECT_EQ(value("DESCRICAO"), "Bucha");
    // A click on the current cell opens its editor; the caret goes where the text is clicked.
    clickCell(0, 0);
    ASSERT_NE(cellEditor(), nullptr);
    QTest::mouseClick(cellEditor(), Qt::LeftButton, {}, QPoint(2, cellEditor()->height() / 2));
    EXPECT_EQ(cellEditor()->cursorPosition(), 0);
    typeKeys("A");
    EXPECT_EQ(value("DESCRICAO"), "ABucha");
}

TEST_F(GridCell, TheModelHearsItsKeysBeforeTheCellEditor) {
    std::vector<int> heard;
    grid.onKeyDown = [&](Control&, KeyStroke& k) {
        if (k.code == vk::F3) {
            heard.push_back(k.code);
            k.code = 0;
        }
    };
    clickCell(0, 0);
    key(Qt::Key_F2);
    ASSERT_NE(cellEditor(), nullptr);
    key(Qt::Key_F3);
    EXPECT_EQ(heard, std::vector<int>{vk::F3});
    EXPECT_NE(cellEditor(), nullptr);
    EXPECT_EQ(value("DESCRICAO"), "Parafuso");
    // Tab leaves the grid (the model moves the focus), and the editor closes.
    grid.onKeyDown = nullptr;
    key(Qt::Key_Tab);
    EXPECT_TRUE(next.focused());
    EXPECT_EQ(keyboard(), app.viewOf(*form).widgetOf(next));
}

TEST_F(GridCell, ALengthLimitHoldsForAPasteAndANumberCellTakesOnlyNumberCharacters) {
    QGuiApplication::clipboard()->setText("Abraçadeira de nylon");
    clickCell(0, 0);
    key(Qt::Key_F2);
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(value("DESCRICAO"), "Abraçadeira ");
    EXPECT_EQ(cellEditor()->text(), "Abraçadeira ");
    typeKeys("x");  // full: the key types nothing
    EXPECT_EQ(value("DESCRICAO"), "Abraçadeira ");
    key(Qt::Key_Return);
    clickCell(0, 1);
    typeKeys("1a2");
    EXPECT_EQ(value("COPIAS"), "12");
    QGuiApplication::clipboard()->setText("3x");
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(value("COPIAS"), "12");
}

// Every way the grid refuses an edit: the cell keeps its value whatever is typed or pasted.
struct Refusal {
    const char* name;
    void (*apply)(DataGrid& grid, GridColumn& column, db::Dataset& dataset);
};

class GridCellRefusal : public GridCell, public ::testing::WithParamInterface<Refusal> {};

TEST_P(GridCellRefusal, KeepsTheValue) {
    GetParam().apply(grid, description, *query);
    QGuiApplication::clipboard()->setText("Colado");
    clickCell(0, 0);
    key(Qt::Key_F2);
    typeKeys("abc");
    key(Qt::Key_Backspace);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(value("DESCRICAO"), "Parafuso");
    EXPECT_FALSE(query->editing());
}

INSTANTIATE_TEST_SUITE_P(
    GridCell, GridCellRefusal,
    ::testing::Values(
        Refusal{"ReadOnlyColumn", [](DataGrid&, GridColumn& c, db::Dataset&) { c.setEditable(false); }},
        Refusal{"ReadOnlyGrid", [](DataGrid& g, GridColumn&, db::Dataset&) { g.setReadOnly(true); }},
        Refusal{"GridWithoutEditing", [](DataGrid& g, GridColumn&, db::Dataset&) { g.setEditing(false); }},
        Refusal{"DatasetRefusesEdit",
                [](DataGrid&, GridColumn&, db::Dataset& d) {
                    d.beforeEdit = [](db::Dataset&) { throw db::Abort(); };
                }}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

}  // namespace
