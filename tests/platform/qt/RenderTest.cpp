/*
 * Drives form models through the Qt view in an offscreen QApplication and checks what reaches the
 * widgets and the drawn pixels. Each test builds a form from controls, often bound through a
 * DataSource to a query opened on the fixture's database. It shows the form, runs settle() so
 * pending events are handled, then finds the Qt widgets with FormView::widgetOf. Checks compare
 * widget state, model state and pixel colours taken from window grabs, and several tests save the
 * grab as a PNG under NORVA_ARTIFACT_DIR. Modal windows and message boxes are driven from
 * zero-delay timers, which fire inside their nested event loops.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "framework/C_Consult_Form5.h"
#include "framework/C_FiltroGlobal2.h"
#include "framework/ToolbarFrame.h"
#include "platform/db/Query.h"
#include "platform/forms/CtrlGrid.h"
#include "platform/forms/DataControls.h"
#include "platform/forms/Translation.h"
#include "platform/forms/UserInput.h"
#include "platform/qt/FormView.h"
#include "platform/qt/GridModel.h"
#include "platform/qt/QtApplication.h"
#include "tests/platform/forms/TestSupport.h"

using namespace forms;

// The system's font library keeps a cache for the life of the process. The sanitizer calls this
// hook by its reserved name.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    // LeakSanitizer reads one rule per line, so the trailing newline ends this rule.
    return "leak:libfontconfig\n";
}

namespace {

// Builds the process-wide QApplication on the first call and returns that same instance on every
// later call.
QApplication& qtApp() {
    // QApplication keeps references to argc and argv for its whole life, so they are static rather
    // than locals.
    static int argc = 1;
    // A writable array, because argv holds char pointers rather than const ones.
    static char name[] = "test_qt";
    static char* argv[] = {name, nullptr};
    // Chooses the offscreen platform unless the environment already names one. It must run before
    // the QApplication is constructed, because construction reads this variable.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Kept to the end of the process: Qt's own statics go before a static QApplication would.
    static QApplication* app = new QApplication(argc, argv);
    // The pointer is never deleted, so the application outlives every test in the process.
    return *app;
}

// Fixture shared by every test here: the database fixture, the Qt view application and the scope
// that makes that application current.
class Render : public ::testing::Test {
  protected:
    // Ensures the QApplication exists before the test body creates any widget.
    Render() { qtApp(); }
    formstest::Fixture fx;  // the database; the headless application is replaced below
    // The Qt view layer that tests reach through findView, viewOf and messageBox.
    qtview::QtApplication app;
    // Declared after app, so it is constructed after app and destroyed before it.
    ApplicationScope scope{app};

    // A grid control's widget is a container. The QTableView is one of its children, and the
    // result is null when no such child exists.
    static QTableView* tableOf(qtview::FormView& view, const Control& grid) {
        return view.widgetOf(grid)->findChild<QTableView*>();
    }
    // Several passes let events posted while an earlier pass ran, such as layout changes or model
    // fetches, be handled before the checks.
    static void settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
};

// Five rows whose APROVADO values are P, N, S, N, S, so rows 1 and 3 (zero-based) are the
// unapproved ones. The QUANTIDADE values sum to 150.5.
const char* kPending =
    "select 1 NUMERO, 'PARAFUSO SEXTAVADO M8' MATERIAL, 10 QUANTIDADE, 'P' APROVADO from dual union all "
    "select 2, 'ARRUELA LISA 8MM', 25.5, 'N' from dual union all "
    "select 3, 'PORCA M8', 100, 'S' from dual union all "
    "select 4, 'CHAPA ACO 2MM', 3, 'N' from dual union all "
    "select 5, 'ELETRODO 3,25', 12, 'S' from dual";

}  // namespace

TEST_F(Render, ConsultWindowWithAGridIsDrawnWithTheColoursOfTheCustomDrawHook) {
    auto query = fx.open(kPending);
    auto form = createForm<TF_Consult_Form5>("F_SolicitacoesPendentes");
    form->setCaption("Solicitações Pendentes");
    form->setSize(640, 300);
    // The DataSource links the query to the grid bound to it below.
    auto& DS = form->addComponent<DataSource>("DS_Pendentes", query.get());
    auto& grid = form->add<DataGrid>("cxGrid1DBTableView1", ControlKind::GridView);
    grid.setAlign(Align::Client);
    // Kept only by name; the variable is discarded at the end of the test.
    auto& number = grid.addColumn("colNumero", "Nº", "NUMERO", 50);
    grid.addColumn("colMaterial", "Material", "MATERIAL", 260);
    auto& quantity = grid.addColumn("colQuantidade", "Quantidade", "QUANTIDADE", 100);
    quantity.setAlignment(Alignment::Right);
    quantity.setHeaderAlignment(Alignment::Center);
    // Puts a sum of QUANTIDADE in the footer, which is 150.5 for these rows.
    quantity.setFooter(FooterSummary{SummaryKind::Sum, "#,##0.00"});
    auto& approved = grid.addColumn("colAprovado", "", "APROVADO");
    // The hidden column still carries APROVADO, which the draw hook reads through cell.valueOf.
    approved.setVisible(false);
    grid.setShowFooter(true);
    GridStyles styles = grid.styles();
    // White text on navy for the selected row; the pixel checks below look for rgb(10, 36, 106).
    styles.selection = CellStyle{colors::White, Color::rgb(10, 36, 106), {}};
    grid.setStyles(styles);
    // Runs for each cell drawn. Selected cells return early, so the selection style wins even on
    // an unapproved row. 'N' gets red text on pink, while 'P' changes only the text colour, so its
    // background stays the default.
    grid.onCustomDrawCell = [&](DataGrid&, const CellDraw& cell, CellStyle& style) {
        if (cell.selected) return;
        std::string a = cell.valueOf(approved).asString();
        if (a == "N") {
            style.text = colors::Red;
            style.background = Color::rgb(255, 230, 230);
        }
        if (a == "P") style.text = colors::Purple;
    };
    grid.bind(&DS);

    form->show();
    qtview::FormView* view = app.findView(*form);
    ASSERT_NE(nullptr, view);
    settle();
    QTableView* table = tableOf(*view, grid);
    ASSERT_NE(nullptr, table);
    // One model row per query row.
    EXPECT_EQ(5, table->model()->rowCount());
    EXPECT_EQ(3, table->model()->columnCount());  // the hidden column is not shown
    EXPECT_EQ("Solicitações Pendentes", view->window()->windowTitle().toStdString());

    // The grab is taken once here and reused by pixelInCell until the second grab further down.
    QImage image = view->window()->grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(NORVA_ARTIFACT_DIR "/consult_form5.png"));

    // Samples 3 pixels inside the cell's right edge at its vertical centre. The point is mapped
    // from viewport coordinates into the window grab's coordinates.
    auto pixelInCell = [&](int row, int column) {
        QRect cell = table->visualRect(table->model()->index(row, column));
        QPoint inside(cell.right() - 3, cell.center().y());
        return image.pixelColor(table->viewport()->mapTo(view->window(), inside));
    };
    // Row 1 is 'N' and not current, so the hook's pink background shows.
    EXPECT_EQ(QColor(255, 230, 230), pixelInCell(1, 0));  // not approved: the hook's background
    EXPECT_EQ(QColor(255, 230, 230), pixelInCell(3, 0));
    // Row 0 is current after the query opens, so it is drawn in the selection colour even though
    // it is 'P'.
    EXPECT_EQ(QColor(10, 36, 106), pixelInCell(0, 0));  // the current row
    // Row 2 is 'S', so the hook leaves its background alone.
    EXPECT_NE(QColor(255, 230, 230), pixelInCell(2, 0));
    // A point 5 pixels from the right edge and 3 from the top falls in the form's toolbar strip.
    EXPECT_EQ(QColor(Qt::white), image.pixelColor(view->window()->width() - 5, 3));  // the toolbar strip

    // Moves the dataset's current record, not the view; the grid is expected to follow.
    query->moveTo(3);  // the model moves the grid's current row
    // The view has to repaint before the new grab can show the move.
    settle();
    image = view->window()->grab().toImage();
    // Row 3 is 'N', but now that it is selected the hook returns early, so navy replaces the pink.
    EXPECT_EQ(QColor(10, 36, 106), pixelInCell(3, 0));
    // Row 1 keeps its pink, so the move repainted only the selection.
    EXPECT_EQ(QColor(255, 230, 230), pixelInCell(1, 0));
    (void)number;
}

// Checks that the grid fetches rows in batches as it scrolls rather than reading the whole result.
TEST_F(Render, AGridOverAMillionRowsReadsOnlyWhatItScrollsTo) {
    // A recursive query yields rows 1 to 1,000,000, with DESCRICAO set to 'linha ' plus the
    // number.
    auto query = fx.open(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000000) "
        "select i NUMERO, 'linha ' || i DESCRICAO from n");
    auto form = createForm<TF_Consult_Form5>("F_Grande");
    form->setSize(500, 400);
    auto& DS = form->addComponent<DataSource>("DS", query.get());
    auto& grid = form->add<DataGrid>("cxGridGrande", ControlKind::GridView);
    grid.setAlign(Align::Client);
    grid.bind(&DS);
    form->show();
    settle();
    QTableView* table = tableOf(*app.findView(*form), grid);
    // Each scroll to the bottom, followed by settle(), lets the model fetch the next batch; four
    // rounds grow the row count a few times.
    for (int i = 0; i < 4; ++i) {
        table->scrollToBottom();
        settle();
    }
    int shown = table->model()->rowCount();
    // More than one batch proves the scrolling triggered fetches.
    EXPECT_GT(shown, qtview::GridModel::kBatch);
    // Both limits stay far below a million, so neither the view nor the query read everything.
    EXPECT_LT(shown, 20000);
    EXPECT_LT(query->fetchedCount(), 20000);
    // Column 1 is DESCRICAO; row 0 still holds the first record after the extra batches were
    // fetched.
    EXPECT_EQ("linha 1", table->model()->index(0, 1).data().toString().toStdString());
}

// Checks that showModal blocks in a nested loop while queued events type into the form and close
// it.
TEST_F(Render, ModalWindowRunsANestedLoopAndKeysReachTheModel) {
    auto form = createForm<TF_Single_Form5>("F_Legenda");
    auto& edit = form->add<Edit>("Edit1");
    edit.setBounds(10, 50, 120, 21);
    // showModal does not return until the window closes, so the keys are queued to run inside its
    // nested loop.
    QTimer::singleShot(0, [&] {
        QWidget* window = app.findView(*form)->window();
        // The keys go to the window rather than the line edit; the view routes them to the Edit,
        // whose text becomes "ok".
        for (auto [key, text] : {std::pair{Qt::Key_O, "o"}, std::pair{Qt::Key_K, "k"}}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            QApplication::sendEvent(window, &press);
        }
        // Escape ends the modal loop; showModal is expected to report Cancel.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(window, &escape);
    });
    EXPECT_EQ(ModalResult::Cancel, form->showModal());
    EXPECT_EQ("ok", edit.text());
    auto* line = app.findView(*form)->widgetOf(edit);
    // The model text and the QLineEdit text agree after the window has closed.
    EXPECT_EQ("ok", static_cast<QLineEdit*>(line)->text().toStdString());
    EXPECT_FALSE(app.findView(*form)->window()->isVisible());
}

// Checks that the message box captions come from the dispatcher's active language.
TEST_F(Render, MessageBoxesShowTheActiveLanguagesWords) {
    LangDispatcher dispatcher;
    // With Spanish active, the Yes button is expected to read "&Si".
    dispatcher.setActiveLanguage(Spanish);
    app.setDispatcher(&dispatcher);
    std::vector<std::string> words;
    // Fires inside the message box's modal loop, where the box is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(nullptr, box);
        // All captions are collected before any click, because the click ends the box.
        for (QAbstractButton* b : box->buttons()) words.push_back(b->text().toStdString());
        // Clicking "&No" makes messageBox return ModalResult::No.
        for (QAbstractButton* b : box->buttons())
            if (b->text() == "&No") b->click();
    });
    EXPECT_EQ(ModalResult::No,
              app.messageBox(MessageKind::Confirmation, "Deseja excluir registro?", MessageButtons::YesNo));
    EXPECT_NE(words.end(), std::find(words.begin(), words.end(), "&Si"));
}

TEST_F(Render, BorderlessWindowsAndImagePicturesAreDrawn) {
    auto form = createForm<Form>("F_Imagem");
    form->setBorderStyle(BorderStyle::None);
    form->setSize(120, 80);
    auto& image = form->add<Image>("Image1");
    image.setBounds(0, 0, 120, 80);
    // A 4 by 4 red image is encoded as PNG in memory to serve as the picture bytes.
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(QColor(200, 10, 10));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    // Copies the PNG bytes into the control.
    image.setPicture({png.begin(), png.end()});
    form->show();
    settle();
    qtview::FormView& view = app.viewOf(*form);
    // BorderStyle::None maps to a frameless Qt window.
    EXPECT_TRUE(view.window()->windowFlags().testFlag(Qt::FramelessWindowHint));
    QImage shot = view.window()->grab().toImage();
    // Point (60, 40) is the centre of the 120 by 80 box, which is red only if the 4 by 4 picture
    // is stretched to fill it.
    EXPECT_EQ(QColor(200, 10, 10), shot.pixelColor(60, 40));  // the picture stretched over its box
    form->close();
}

TEST_F(Render, RepeatingPanelDrawsEveryPanelsRecordAndAClickMovesTheLiveControlsThere) {
    std::string sql;
    // Builds ten unioned rows, NUMERO 1 to 10 with NOME "Material n"; only the first row lacks the
    // " union all " prefix.
    for (int i = 1; i <= 10; ++i)
        sql += std::string(i > 1 ? " union all " : "") + "select " + std::to_string(i) +
               " NUMERO, 'Material " + std::to_string(i) + "' NOME from dual";
    auto query = fx.open(sql);
    auto form = createForm<Form>("F_Painel");
    form->setCaption("Painel");
    form->setSize(360, 250);
    auto& DS = form->addComponent<DataSource>("DS_Painel", query.get());
    auto& grid = form->add<CtrlGrid>("DBCtrlGrid1");
    // Eight panels of 28 pixels each, so the height is 224.
    grid.setBounds(8, 8, 340, 8 * 28);
    grid.setRowCount(8);
    grid.bind(&DS);
    auto& numero = grid.add<DBEdit>("DBEdit1");
    numero.setBounds(4, 3, 60, 22);
    numero.bind(&DS, "NUMERO");
    auto& nome = grid.add<DBEdit>("DBEdit2");
    nome.setBounds(70, 3, 260, 22);
    nome.bind(&DS, "NOME");
    // With eight panels, the window shows records 3 to 10, and record 10 is current.
    query->last();  // records 3 to 10 in the panels, the current one in the last panel
    form->show();
    settle();
    qtview::FormView& view = app.viewOf(*form);
    QWidget* panels = view.widgetOf(grid);
    ASSERT_NE(nullptr, panels);
    // The panel container takes exactly the bounds set above.
    ASSERT_EQ(QSize(340, 224), panels->size());

    // The live widgets stand in the current record's panel; every other panel shows its own.
    auto liveTop = [&] { return view.widgetOf(nome)->mapTo(panels, QPoint(0, 0)).y(); };
    // Panel 7 starts at 7 * 28 = 196, and the edit sits 3 pixels lower, at 199.
    EXPECT_EQ(7 * 28 + 3, liveTop());
    EXPECT_EQ("Material 10", static_cast<QLineEdit*>(view.widgetOf(nome))->text().toStdString());
    // Each panel's copies are named "<control>#<panel>", for example "DBEdit2#3".
    auto copy = [&](const char* name, int panel) {
        return panels->findChild<QLineEdit*>(QString("%1#%2").arg(name).arg(panel));
    };
    // Panels 0 to 6 hold records p + 3, so panel 0 shows Material 3 and panel 6 shows Material 9.
    for (int p = 0; p < 7; ++p) {
        SCOPED_TRACE(p);
        ASSERT_NE(nullptr, copy("DBEdit2", p));
        EXPECT_TRUE(copy("DBEdit2", p)->isVisible());
        EXPECT_EQ("Material " + std::to_string(p + 3), copy("DBEdit2", p)->text().toStdString());
        EXPECT_EQ(std::to_string(p + 3), copy("DBEdit1", p)->text().toStdString());
        EXPECT_EQ(p * 28 + 3, copy("DBEdit2", p)->mapTo(panels, QPoint(0, 0)).y());
    }
    // Panel 7 holds the live widgets, so its own copy is hidden.
    EXPECT_FALSE(panels->findChild<QWidget*>("DBCtrlGrid1#7")->isVisible());  // the live one's place

    // The drawn window holds text in every panel's name box.
    QImage shot = view.window()->grab().toImage();
    EXPECT_TRUE(shot.save(NORVA_ARTIFACT_DIR "/ctrl_grid.png"));
    // Counts pixels darker than lightness 100 in a strip 4 pixels inside the box and up to 80
    // pixels from its left, where the text glyphs fall. More than 20 means text was drawn.
    auto darkPixels = [&](QWidget* box) {
        const QRect r(box->mapTo(view.window(), QPoint(0, 0)), box->size());
        int dark = 0;
        for (int y = r.top() + 4; y < r.bottom() - 4; ++y)
            for (int x = r.left() + 4; x < r.left() + 80; ++x)
                dark += shot.pixelColor(x, y).lightness() < 100;
        return dark;
    };
    // Copies are drawn with text just as the live widget is.
    for (int p = 0; p < 7; ++p) EXPECT_GT(darkPixels(copy("DBEdit2", p)), 20) << "panel " << p;
    EXPECT_GT(darkPixels(view.widgetOf(nome)), 20);

    // A click on the copy of a value hits its panel, whose record becomes current.
    const QPoint inBox = copy("DBEdit2", 1)->mapTo(panels, QPoint(10, 10));
    QWidget* target = panels->childAt(inBox);
    ASSERT_NE(nullptr, target);
    // The hit lands on the panel widget itself, not on the copy's QLineEdit.
    EXPECT_EQ("DBCtrlGrid1#1", target->objectName().toStdString());
    const QPointF local = target->mapFrom(panels, inBox);
    // The press uses target-local coordinates, along with the matching global position.
    QMouseEvent press(QEvent::MouseButtonPress, local, target->mapToGlobal(local), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    settle();
    // Panel 1 showed Material 4, the fourth row, for which recNo reports 3.
    EXPECT_EQ(3, query->recNo());
    // The live widgets move to panel 1, at 28 + 3 = 31.
    EXPECT_EQ(1 * 28 + 3, liveTop());
    EXPECT_EQ("Material 4", static_cast<QLineEdit*>(view.widgetOf(nome))->text().toStdString());
    EXPECT_FALSE(panels->findChild<QWidget*>("DBCtrlGrid1#1")->isVisible());
    // The window does not scroll: records 3 to 10 stay shown, and panel 7 now shows a copy of
    // record 10.
    EXPECT_EQ("Material 10", copy("DBEdit2", 7)->text().toStdString());
    form->close();
}

TEST_F(Render, FilterDialogDrawsEightCriteriaAndTheValueBoxesShowWhetherTheyTakeTyping) {
    auto dialog = createForm<TF_FiltroGlobal2>();
    dialog->DBComboBox1.setItems({"CODIGO", "NOME"});
    // Ten criteria are appended. Even indexes use the field CODIGO and odd ones NOME, and VALOR1
    // is "valor i+1".
    dialog->Q_Criterio.open();
    for (int i = 0; i < 10; ++i) {
        dialog->Q_Criterio.append();
        dialog->Q_Criterio.fieldByName("CAMPO").setAsString(i % 2 ? "NOME" : "CODIGO");
        dialog->Q_Criterio.fieldByName("VALOR1").setAsString("valor " + std::to_string(i + 1));
        dialog->Q_Criterio.post();
    }
    // The first criterion becomes current, so the live widgets sit in panel 0 and the copies in
    // panels 1 to 7 show records 1 to 7.
    dialog->Q_Criterio.first();
    dialog->show();
    settle();
    qtview::FormView& view = app.viewOf(*dialog);
    QWidget* panels = view.widgetOf(dialog->DBCtrlGrid1);
    // Panel p shows criterion p, whose value is "valor p+1". The operator is expected to read
    // IGUAL in each panel, although none was set here.
    for (int p = 1; p < 8; ++p) {
        SCOPED_TRACE(p);
        auto* value = panels->findChild<QLineEdit*>(QString("DBEdit1#%1").arg(p));
        auto* field = panels->findChild<QComboBox*>(QString("DBComboBox1#%1").arg(p));
        auto* op = panels->findChild<QComboBox*>(QString("DBComboBox2#%1").arg(p));
        ASSERT_TRUE(value && field && op);
        EXPECT_EQ("valor " + std::to_string(p + 1), value->text().toStdString());
        EXPECT_EQ(p % 2 ? "NOME" : "CODIGO", field->currentText().toStdString());
        EXPECT_EQ("IGUAL", op->currentText().toStdString());
    }
    // Only eight panels exist, 0 to 7, so criteria 8 and 9 have no copies.
    EXPECT_EQ(nullptr, panels->findChild<QLineEdit*>("DBEdit1#8"));
    EXPECT_TRUE(view.window()->grab().toImage().save(NORVA_ARTIFACT_DIR "/filtro_global2.png"));

    const auto& ops = dialog->DBComboBox2.items();
    // Picks an operator by its position in DBComboBox2's items, then clicks both value boxes.
    // ASSERT inside this lambda leaves only the lambda.
    auto choose = [&](const char* op) {
        const auto at = std::find(ops.begin(), ops.end(), op);
        ASSERT_TRUE(user::choose(dialog->DBComboBox2, static_cast<int>(at - ops.begin())));
        ASSERT_TRUE(user::click(dialog->DBEdit1));
        ASSERT_TRUE(user::click(dialog->DBEdit2));
    };
    // The cursor shape shows whether a value box accepts typing.
    auto shape = [&](const Control& c) { return view.widgetOf(c)->cursor().shape(); };
    // NULO takes no value, so both boxes show the forbidden cursor and the first becomes
    // read-only.
    choose("NULO");
    EXPECT_EQ(Qt::ForbiddenCursor, shape(dialog->DBEdit1));
    EXPECT_EQ(Qt::ForbiddenCursor, shape(dialog->DBEdit2));
    EXPECT_TRUE(static_cast<QLineEdit*>(view.widgetOf(dialog->DBEdit1))->isReadOnly());
    // ENTRE takes two values, so both boxes show the text cursor and accept typing.
    choose("ENTRE");
    EXPECT_EQ(Qt::IBeamCursor, shape(dialog->DBEdit1));
    EXPECT_EQ(Qt::IBeamCursor, shape(dialog->DBEdit2));
    EXPECT_FALSE(static_cast<QLineEdit*>(view.widgetOf(dialog->DBEdit2))->isReadOnly());
    dialog->close();
}

// Checks that onChange fires on every change of item, while onCloseUp fires only when the open
// list closes on a choice.
TEST_F(Render, ADropDownListClosesUpOnlyWhenItsListClosesOnAChoice) {
    auto form = createForm<TF_Single_Form5>("F_Combo");
    auto& box = form->add<ComboBox>("ComboBox1");
    box.setBounds(10, 50, 160, 21);
    box.setItems({"( 01) NORTE", "( 02) SUL", "<Todos>"});
    box.setItemIndex(0);
    // Counters that the event hooks bump, read by the checks below.
    int changes = 0, closeUps = 0;
    box.onChange = [&](Control&) { ++changes; };
    box.onCloseUp = [&](Control&) { ++closeUps; };
    form->show();
    settle();
    auto* combo = qobject_cast<QComboBox*>(app.findView(*form)->widgetOf(box));
    ASSERT_NE(combo, nullptr);
    combo->setFocus();

    // Down arrow on the closed combo moves from item 0 to item 1 without opening a list, so there
    // is no close-up.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(combo, &down);
    settle();
    EXPECT_EQ(1, box.itemIndex());
    EXPECT_EQ(1, changes);
    EXPECT_EQ(0, closeUps);

    combo->showPopup();
    settle();
    combo->view()->setCurrentIndex(combo->model()->index(2, 0));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Return in the list's view picks the item and closes the list, which gives the second change
    // and the only close-up.
    QApplication::sendEvent(combo->view(), &enter);
    settle();
    EXPECT_EQ(2, box.itemIndex());
    EXPECT_EQ(2, changes);
    EXPECT_EQ(1, closeUps);
    form->close();
}

namespace {

// Maps a point given in widget coordinates into window coordinates, so it can index a grab of that
// window; window must be an ancestor of widget.
QColor pixelIn(const QImage& shot, const QWidget& window, const QWidget& widget, QPoint at) {
    return shot.pixelColor(widget.mapTo(&window, at));
}

}  // namespace

TEST_F(Render, TheDateEditShowsItsMaskAndItsColourAndTheRadioGroupItsColumnsWithoutABorder) {
    // Row 1 has TIPO 1 and a date with a time of day; row 2 has nulls in both fields.
    auto query = fx.open(
        "select 1 TIPO, to_date('15/03/2024 10:30','dd/mm/yyyy hh24:mi') DATA from dual union all "
        "select null, null from dual");
    auto form = createForm<Form>("F_Detalhe");
    form->setSize(420, 160);
    auto& DS = form->addComponent<DataSource>("DS_MainTable", query.get());
    auto& type = form->add<DBRadioGroup>("DBRadioGroupTipo");
    type.setBounds(8, 8, 320, 24);
    type.setColumns(2);
    type.setShowBorder(false);
    type.setTabStop(false);
    type.setItems({"Estoque", "Aplicação Direta"});
    // Item i stores values[i] in TIPO, so TIPO 1 checks "Estoque".
    type.setValues({"1", "2"});
    type.bind(&DS, "TIPO");
    auto& date = form->add<DBDateEdit>("DBDateEditData");
    date.setBounds(8, 48, 90, 21);
    date.bind(&DS, "DATA");
    auto& other = form->add<Edit>("Edit1");
    other.setBounds(8, 80, 90, 21);
    std::vector<int> clicks;
    type.onClick = [&](Control&) { clicks.push_back(type.itemIndex()); };
    form->show();
    settle();
    qtview::FormView& view = app.viewOf(*form);
    auto* line = qobject_cast<QLineEdit*>(view.widgetOf(date));
    ASSERT_NE(nullptr, line);
    // The date edit's mask holds only day, month and year, so the 10:30 is not shown.
    EXPECT_EQ("15/03/2024", line->displayText().toStdString());  // no time shown

    QWidget* group = view.widgetOf(type);
    EXPECT_EQ(nullptr, qobject_cast<QGroupBox*>(group));  // no border, no frame
    const auto radios = group->findChildren<QRadioButton*>();
    ASSERT_EQ(2, radios.size());
    // Two columns put both radios on one row: the same y, with the second to the right of the
    // first.
    EXPECT_EQ(radios[0]->y(), radios[1]->y());  // two columns: side by side
    EXPECT_LT(radios[0]->geometry().right(), radios[1]->x());
    EXPECT_TRUE(radios[0]->isChecked());
    // Clicking the second radio writes its value "2" to TIPO. onClick records itemIndex 1 once.
    radios[1]->click();  // the user picks the other item
    settle();
    EXPECT_EQ(2, query->fieldByName("TIPO").asInteger());
    EXPECT_EQ((std::vector<int>{1}), clicks);
    EXPECT_TRUE(radios[1]->isChecked());

    // cancel drops the edited TIPO before the move to the row with nulls.
    query->cancel();
    query->next();  // no type and no date
    settle();
    EXPECT_FALSE(radios[0]->isChecked() || radios[1]->isChecked());
    // An empty value shows the mask's separators with blanks where the digits go.
    EXPECT_EQ("  /  /    ", line->displayText().toStdString());

    // Keys reach the model through the window and show in the mask as typed.
    user::focus(date);
    for (char c : std::string("0104")) {
        // Qt's digit key codes are consecutive, so Key_0 plus the digit gives that digit's key.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + (c - '0'), Qt::NoModifier, QString(QChar(c)));
        QApplication::sendEvent(view.window(), &press);
    }
    settle();
    // The model's text keeps only what was typed, while the display fills the rest of the mask
    // with blanks.
    EXPECT_EQ("01/04", date.text());
    EXPECT_EQ("01/04/    ", line->displayText().toStdString());
    // Discards the typed date, so the record stays unchanged.
    query->cancel();

    // Read-only in silver, and the window colour back when editable, focused or not.
    user::focus(other);
    date.setReadOnly(true);
    date.setColor(colors::Silver);
    settle();
    // A point 6 pixels inside the right edge at half height, away from any text drawn from the
    // left.
    const QPoint inside(line->width() - 6, line->height() / 2);
    QImage shot = view.window()->grab().toImage();
    EXPECT_TRUE(line->isReadOnly());
    // colors::Silver draws as rgb(192, 192, 192).
    EXPECT_EQ(QColor(192, 192, 192), pixelIn(shot, *view.window(), *line, inside));
    user::focus(date);  // the focus frame keeps the colour
    settle();
    shot = view.window()->grab().toImage();
    EXPECT_EQ(QColor(192, 192, 192), pixelIn(shot, *view.window(), *line, inside));
    date.setReadOnly(false);
    // colors::Window maps back to the palette's Base colour, which is checked below.
    date.setColor(colors::Window);
    user::focus(date);
    settle();
    shot = view.window()->grab().toImage();
    EXPECT_EQ(QApplication::palette().color(QPalette::Base), pixelIn(shot, *view.window(), *line, inside));
    EXPECT_TRUE(shot.save(NORVA_ARTIFACT_DIR "/date_and_type.png"));
    form->close();
}

TEST_F(Render, BoundTextsShowTheirValueAsItIsAndFigureBoxesAlignInTheirBorder) {
    // The value holds '&', '<' and '>', which would change if read as a mnemonic or as rich text.
    auto query = fx.open("select 'Irmãos A & B <Ltda>' RAZAO_SOCIAL from dual");
    auto form = createForm<Form>("F_Textos");
    form->setSize(400, 120);
    auto& DS = form->addComponent<DataSource>("DS_MainTable", query.get());
    auto& name = form->add<DBText>("DBTxtEmpresa");
    name.setBounds(8, 8, 300, 16);
    name.setFontColor(colors::Navy);
    name.setFontStyle({.bold = true, .italic = false, .underline = false});
    name.bind(&DS, "RAZAO_SOCIAL");
    auto& label = form->add<Label>("Label1");
    label.setBounds(8, 30, 100, 16);
    label.setCaption("&Empresa");
    auto& figure = form->add<Label>("stEstoqueInicial", ControlKind::StaticText);
    figure.setBounds(8, 56, 100, 19);
    figure.setShowBorder(true);
    figure.setAlignment(Alignment::Right);
    figure.setCaption("1.234,00");
    form->show();
    settle();
    qtview::FormView& view = app.viewOf(*form);
    auto* nameLabel = qobject_cast<QLabel*>(view.widgetOf(name));
    ASSERT_NE(nullptr, nameLabel);
    EXPECT_EQ("Irmãos A & B <Ltda>", nameLabel->text().toStdString());
    // PlainText keeps the angle brackets literal, and the ampersand shows as well.
    EXPECT_EQ(Qt::PlainText, nameLabel->textFormat());
    EXPECT_TRUE(nameLabel->font().bold());
    // colors::Navy is rgb(0, 0, 128).
    EXPECT_EQ(QColor(0, 0, 128), nameLabel->palette().color(QPalette::WindowText));
    // On a Label the '&' marks a mnemonic and is not shown.
    EXPECT_EQ("Empresa", qobject_cast<QLabel*>(view.widgetOf(label))->text().toStdString());
    auto* box = qobject_cast<QLabel*>(view.widgetOf(figure));
    EXPECT_EQ(QFrame::Box, box->frameShape());
    EXPECT_TRUE(box->alignment() & Qt::AlignRight);
    QImage shot = view.window()->grab().toImage();
    // x = 0 is the box's left border line; y = 9 is about half of its 19-pixel height.
    EXPECT_EQ(QColor(0, 0, 0), pixelIn(shot, *view.window(), *box, QPoint(0, 9)));  // the border line
    form->close();
}

// Checks that setSize gives the outer frame size, setClientSize the inner size, and that height
// changes follow the open window.
TEST_F(Render, AFormsSizeIsItsOuterSizeAndTheWindowFollowsItWhileShown) {
    auto pending = createForm<Form>("F_SolicitacoesPendentes");
    pending->setSize(690, 402);
    pending->show();
    settle();
    QWidget* window = app.viewOf(*pending).window();
    // The form's frame margins turn the window's client size into its outer size.
    const QMargins frame(pending->frameMargins().left, pending->frameMargins().top,
                         pending->frameMargins().right, pending->frameMargins().bottom);
    EXPECT_EQ(QSize(690, 402), window->frameGeometry().size());
    EXPECT_EQ(QSize(690, 402), window->size().grownBy(frame));
    // Each height is a frame height, and the client height differs from it by the frame margins.
    for (int height : {581, 660, 581}) {  // shrinks and grows while open
        pending->setHeight(height);
        settle();
        EXPECT_EQ(height, window->frameGeometry().height());
        EXPECT_EQ(pending->clientHeight(), window->height());
    }
    // A width the user dragged to stays when only the height changes in code.
    window->resize(window->width() + 50, window->height());
    settle();
    pending->setHeight(660);
    settle();
    // setHeight changes only the height, so the width the user set stays at 740.
    EXPECT_EQ(740, window->frameGeometry().width());
    EXPECT_EQ(660, window->frameGeometry().height());
    pending->close();

    auto detail = createForm<Form>("F_Detalhe");
    // Sets the inner size, so the QWidget size matches it exactly and the form's width and height
    // include the frame.
    detail->setClientSize(867, 649);
    detail->show();
    settle();
    QWidget* detailWindow = app.viewOf(*detail).window();
    EXPECT_EQ(QSize(867, 649), detailWindow->size());
    EXPECT_EQ(QSize(detail->width(), detail->height()), detailWindow->frameGeometry().size());
    detail->close();
}

TEST_F(Render, ToolbarButtonsShowTheirPictureBesideTheWholeCaption) {
    auto form = createForm<Form>("F_Botoes");
    form->setSize(500, 120);
    // The frame's toolBar receives the three captioned buttons.
    framework::ToolbarFrame bar = framework::buildToolbarFrame(*form);
    auto& novo = framework::addToolButton(bar.toolBar, "B_Novo", "&Novo", "Cria um novo registro");
    auto& localiza = framework::addToolButton(bar.toolBar, "B_Localiza", "&Localiza", "Localiza um registro");
    auto& sair = framework::addToolButton(bar.toolBar, "B_Sair", "&Sair", "Fechar a janela");
    auto& anexo = form->add<SpeedButton>("B_AdicionaAnexo");
    anexo.setBounds(8, 60, 25, 25);
    anexo.setIcon("add");
    anexo.setHint("Adiciona Anexo");
    form->show();
    settle();
    qtview::FormView& view = app.viewOf(*form);
    for (Button* b : {&novo, &localiza, &sair}) {
        auto* tool = qobject_cast<QToolButton*>(view.widgetOf(*b));
        ASSERT_NE(nullptr, tool) << b->name();
        EXPECT_FALSE(tool->icon().isNull()) << b->name();
        // A width of at least sizeHint means the whole caption fits beside the picture.
        EXPECT_GE(tool->width(), tool->sizeHint().width()) << b->name();  // the caption is not cut
    }
    auto* iconOnly = qobject_cast<QToolButton*>(view.widgetOf(anexo));
    EXPECT_FALSE(iconOnly->icon().isNull());
    // A speed button with an icon and no caption shows only the picture, at the 25 by 25 size it
    // was given.
    EXPECT_EQ(Qt::ToolButtonIconOnly, iconOnly->toolButtonStyle());
    EXPECT_EQ(QSize(25, 25), iconOnly->size());
    auto* first = qobject_cast<QToolButton*>(view.widgetOf(novo));
    auto* second = qobject_cast<QToolButton*>(view.widgetOf(localiza));
    EXPECT_EQ(Qt::ToolButtonTextBesideIcon, first->toolButtonStyle());  // 26 pixels: no room above
    // The second button starts after the first ends.
    EXPECT_LE(first->geometry().right(), second->x());                  // no overlap
    EXPECT_TRUE(view.window()->grab().save(NORVA_ARTIFACT_DIR "/toolbar.png"));
    form->close();
}

// Looks a widget takes when it is built: set on a window already shown, each reaches its widget.
TEST_F(Render, LooksSetAfterTheWindowIsShownReachTheirWidgets) {
    // PRIORIDADE is '1' on the first row. NUMERO sums to 1 + 2 + 3 = 6, which the footer shows
    // with format "0".
    auto query = fx.open(
        "select 1 NUMERO, '1' PRIORIDADE from dual union all select 2, '0' from dual union all "
        "select 3, '0' from dual");
    auto form = createForm<Form>("F_Aparencia");
    form->setSize(640, 420);
    auto& DS = form->addComponent<DataSource>("DS_MainTable", query.get());
    auto& bar = form->add<ToolBar>("ToolBar1");
    bar.setBounds(0, 0, 640, 40);
    auto& barButton = bar.add<SpeedButton>("B_Novo");
    barButton.setCaption("N");
    auto& speed = form->add<SpeedButton>("B_Anexo");
    speed.setBounds(8, 48, 80, 48);
    speed.setCaption("Anexo");
    auto& figure = form->add<Label>("lblEstoque", ControlKind::StaticText);
    figure.setBounds(100, 48, 80, 20);
    figure.setCaption("12,00");
    auto& image = form->add<Image>("Image1");
    image.setBounds(200, 48, 40, 40);
    auto& type = form->add<RadioGroup>("RadioGroupTipo");
    type.setBounds(8, 110, 320, 60);
    type.setItems({"Estoque", "Aplicação Direta"});
    // Item 1 is chosen before showing; the border case below expects that choice to survive the
    // widget being replaced.
    type.setItemIndex(1);
    auto& check = form->add<DBCheckBox>("DBCheckBox1");
    check.setBounds(340, 110, 160, 20);
    check.bind(&DS, "PRIORIDADE");
    auto& grid = form->add<DataGrid>("cxGrid1DBTableView1");
    grid.setBounds(8, 180, 400, 200);
    auto& number = grid.addColumn("colNumero", "Nº", "NUMERO", 60);
    number.setFooter(FooterSummary{SummaryKind::Sum, "0"});
    grid.bind(&DS);
    form->show();
    settle();
    qtview::FormView& view = app.viewOf(*form);
    auto widget = [&](const Control& c) { return view.widgetOf(c); };
    auto tool = [&](const Control& c) { return qobject_cast<QToolButton*>(widget(c)); };
    auto table = [&] { return tableOf(view, grid); };
    auto radios = [&] { return widget(type)->findChildren<QRadioButton*>(); };
    // The same in-memory 4 by 4 red PNG as in the image test, used by the image picture case.
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(QColor(200, 10, 10));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");

    // One look: what names it in failures, change sets it on the shown window, and shown reads it
    // back from the widget.
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<bool()> shown;
    };
    // The cases run in this order on one window, so each sees every change made before it.
    const Case cases[] = {
        {"flat speed button", [&] { speed.setFlat(true); }, [&] { return tool(speed)->autoRaise(); }},
        {"button picture", [&] { speed.setIcon("add"); }, [&] { return !tool(speed)->icon().isNull(); }},
        {"picture above the caption", [&] { speed.setGlyphAbove(true); },
         [&] { return tool(speed)->toolButtonStyle() == Qt::ToolButtonTextUnderIcon; }},
        {"tool bar button size", [&] { bar.setButtonSize(90, 30); },
         [&] { return widget(barButton)->size() == QSize(90, 30); }},
        {"figure border", [&] { figure.setShowBorder(true); },
         [&] { return qobject_cast<QLabel*>(widget(figure))->frameShape() == QFrame::Box; }},
        {"image picture",
         [&] {
             // The bytes are copied into the control when this case runs.
             image.setPicture({png.begin(), png.end()});
         },
         [&] { return !qobject_cast<QLabel*>(widget(image))->pixmap().isNull(); }},
        {"radio items in columns", [&] { type.setColumns(2); },
         [&] { return radios().size() == 2 && radios()[0]->y() == radios()[1]->y(); }},
        {"radio group without a border", [&] { type.setShowBorder(false); },
         [&] {
             // A plain widget in the group box's place, the choice kept.
             QWidget* w = widget(type);
             // A plain widget replaces the group box at the same bounds and keeps two radios with
             // item 1 checked.
             return !qobject_cast<QGroupBox*>(w) && w->isVisible() &&
                    w->geometry() == QRect(8, 110, 320, 60) && radios().size() == 2 &&
                    radios()[1]->isChecked();
         }},
        {"check box values", [&] { check.setValues("1", "0"); },
         [&] { return qobject_cast<QCheckBox*>(widget(check))->isChecked(); }},
        {"column width", [&] { number.setWidth(150); }, [&] { return table()->columnWidth(0) == 150; }},
        {"grid indicator", [&] { grid.setShowIndicator(true); },
         [&] { return table()->verticalHeader()->isVisible(); }},
        {"grid without its header", [&] { grid.setShowHeader(false); },
         [&] { return !table()->horizontalHeader()->isVisible(); }},
        {"grid footer", [&] { grid.setShowFooter(true); },
         [&] {
             // Footer summaries show as labels inside the grid's widget; "6" is the NUMERO sum.
             for (QLabel* l : widget(grid)->findChildren<QLabel*>())
                 if (l->isVisible() && l->text() == "6") return true;
             return false;
         }},
        {"window without a maximize button", [&] { form->setMaximizeButton(false); },
         [&] {
             // Changing Qt window flags hides the window, so the visibility check confirms the
             // view shows it again.
             return !view.window()->windowFlags().testFlag(Qt::WindowMaximizeButtonHint) &&
                    view.window()->isVisible();
         }},
        {"borderless window", [&] { form->setBorderStyle(BorderStyle::None); },
         [&] {
             // The borderless case also checks that the window is shown again after its flags
             // change.
             return view.window()->windowFlags().testFlag(Qt::FramelessWindowHint) &&
                    view.window()->isVisible();
         }},
    };
    // Requiring shown() to be false first proves the change, not a default, produced the look.
    for (const Case& c : cases) {
        EXPECT_FALSE(c.shown()) << c.what << " shown before it was set";
        c.change();
        settle();
        EXPECT_TRUE(c.shown()) << c.what;
    }
    // The saved grab shows every look applied.
    EXPECT_TRUE(view.window()->grab().save(NORVA_ARTIFACT_DIR "/looks_after_show.png"));
    form->close();
}
