// The windows as a desktop user meets them, through the real widgets and Qt's own test events:
// the text boxes edit natively and hand the model the text, the model still hears its keys
// first, and menus, questions, sorting and accelerators behave as on the desktop.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/Error.h"
#include "platform/forms/Controls.h"
#include "platform/forms/DataControls.h"
#include "platform/forms/Grid.h"
#include "platform/forms/Menu.h"
#include "platform/forms/UserInput.h"
#include "platform/qt/FormView.h"
#include "platform/qt/QtApplication.h"
#include "platform/qt/QtTranslations.h"
#include "tests/platform/forms/TestSupport.h"

using namespace forms;

// The system's font library keeps a cache for the life of the process.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    // Tells LeakSanitizer not to report leaks from libfontconfig.
    return "leak:libfontconfig\n";
}

namespace {

// Runs `act` once a window of the kind shows (a message box, a context menu): the nested loop
// that shows it runs the timer.
template <class Window>
void whenShown(std::function<void(Window*)> act, Window* (*find)()) {
    // The timer has no parent and polls every 10 ms until a matching window is active. The modal
    // box or menu runs a nested event loop, and that loop keeps the timer firing while the call
    // that showed the window is still blocked.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act, find] {
        if (Window* w = find()) {
            // The timer is stopped and scheduled for deletion before act runs, so a nested loop
            // that act starts cannot fire it a second time.
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}
// Gives null unless the active modal widget is a QMessageBox; popupMenu does the same for the
// active popup and a QMenu.
QWidget* modalBox() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }
QWidget* popupMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
void whenBox(std::function<void(QWidget*)> act) { whenShown<QWidget>(std::move(act), modalBox); }
void whenMenu(std::function<void(QWidget*)> act) { whenShown<QWidget>(std::move(act), popupMenu); }

// A small window over one record: a text field, a number field and a memo, each data-bound.
class NativeInput : public ::testing::Test {
  protected:
    // One record with a text, a number and a memo field. The memo is limited to 12 characters, and
    // the memo test counts against that limit.
    NativeInput()
        : query(fx.open("select 'Ana' NOME, 10.5 QUANTIDADE, 'linha' OBSERVACAO from dual")),
          form(createForm<Form>("F_Entrada")),
          ds(form->addComponent<DataSource>("DS", query.get())),
          name(form->add<DBEdit>("DBEdit1")),
          quantity(form->add<DBEdit>("DBEdit2")),
          memo(form->add<DBMemo>("DBMemo1")) {
        form->setSize(420, 240);
        name.bind(&ds, "NOME");
        name.setBounds(8, 8, 200, 22);
        quantity.bind(&ds, "QUANTIDADE");
        quantity.setBounds(8, 40, 80, 22);
        memo.bind(&ds, "OBSERVACAO");
        memo.setBounds(8, 72, 300, 80);
        memo.setMaxLength(12);
        form->show();
        settle();
        // The view is looked up only after the form has been shown and its events settled.
        view = &app.viewOf(*form);
    }
    // Cancels any edit a test leaves open before the query is destroyed.
    ~NativeInput() override {
        if (query->editing()) query->cancel();
    }

    // Five rounds, because events handled in one round can post more.
    static void settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    // Null when the control's widget is not a QLineEdit; box does the same for QPlainTextEdit.
    QLineEdit* line(const Control& c) const { return qobject_cast<QLineEdit*>(view->widgetOf(c)); }
    QPlainTextEdit* box(const Control& c) const { return qobject_cast<QPlainTextEdit*>(view->widgetOf(c)); }
    // Where Qt sends the keyboard.
    static QWidget* keyboard() { return QApplication::focusWidget(); }
    std::string field(const char* name) { return query->fieldByName(name).asString(); }

    formstest::Fixture fx;
    qtview::QtApplication app;
    ApplicationScope scope{app};
    std::unique_ptr<db::Query> query;
    FormPtr<Form> form;
    DataSource& ds;
    DBEdit& name;
    DBEdit& quantity;
    DBMemo& memo;
    qtview::FormView* view = nullptr;
};

TEST_F(NativeInput, TheTextBoxEditsWithCaretSelectionClipboardAndUndo) {
    user::focus(name);
    settle();
    ASSERT_EQ(keyboard(), line(name));
    EXPECT_EQ(line(name)->selectedText(), "Ana");  // entering selects the whole text
    // "abcd" replaces the selected "Ana". Home then Right puts the caret after "a", and Delete
    // removes "b", leaving "acd". Shift+End selects "cd" and Ctrl+C copies it. End then paste
    // gives "acdcd". Shift+Left and Ctrl+X cut the last "d", giving "acdc". Shift+Insert pastes it
    // back, and Ctrl+Z undoes that paste.
    QTest::keyClicks(keyboard(), "abcd");
    EXPECT_EQ(name.text(), "abcd");
    QTest::keyClick(keyboard(), Qt::Key_Home);
    QTest::keyClick(keyboard(), Qt::Key_Right);
    QTest::keyClick(keyboard(), Qt::Key_Delete);
    EXPECT_EQ(name.text(), "acd");
    QTest::keyClick(keyboard(), Qt::Key_End, Qt::ShiftModifier);  // "cd" selected
    QTest::keyClick(keyboard(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "cd");
    QTest::keyClick(keyboard(), Qt::Key_End);
    QTest::keyClick(keyboard(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(name.text(), "acdcd");
    QTest::keyClick(keyboard(), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(keyboard(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(name.text(), "acdc");
    QTest::keyClick(keyboard(), Qt::Key_Insert, Qt::ShiftModifier);  // pastes the "d" cut
    EXPECT_EQ(name.text(), "acdcd");
    QTest::keyClick(keyboard(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(name.text(), "acdc");
    QTest::keyClick(keyboard(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(keyboard(), "Bia");
    EXPECT_EQ(name.text(), "Bia");
    // A click inside the text puts the caret there.
    QTest::mouseClick(line(name), Qt::LeftButton, {}, QPoint(4, line(name)->height() / 2));
    EXPECT_EQ(line(name)->cursorPosition(), 0);
    QTest::keyClicks(keyboard(), "X");
    EXPECT_EQ(name.text(), "XBia");
    // The field gets the text when the focus leaves, as typed.
    EXPECT_EQ(field("NOME"), "Ana");
    QTest::keyClick(keyboard(), Qt::Key_Tab);
    EXPECT_EQ(field("NOME"), "XBia");
    EXPECT_EQ(form->activeControl(), &quantity);
    EXPECT_EQ(keyboard(), line(quantity));
}

TEST_F(NativeInput, ARefusedValueIsSelectedSoThatTypingReplacesIt) {
    // Any text but "11" is refused with a warning and db::Abort, which keeps the focus in the
    // field.
    quantity.onExit = [&](Control&) {
        if (quantity.text() != "11") {
            application().messageBox(MessageKind::Warning, "Quantidade inválida");
            throw db::Abort();
        }
    };
    user::focus(quantity);
    settle();
    // The answer is arranged before the Tab, because the warning box blocks in its own loop until
    // Return dismisses it.
    whenBox([](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
    QTest::keyClicks(keyboard(), "21");
    QTest::keyClick(keyboard(), Qt::Key_Tab);
    settle();
    EXPECT_EQ(form->activeControl(), &quantity);
    // Refused on exit, "21" stays selected, so "11" typed next replaces it instead of adding to
    // it.
    EXPECT_EQ(line(quantity)->selectedText(), "21");
    QTest::keyClicks(keyboard(), "11");
    EXPECT_EQ(quantity.text(), "11");
    QTest::keyClick(keyboard(), Qt::Key_Tab);
    EXPECT_EQ(form->activeControl(), &memo);
}

TEST_F(NativeInput, ANumberFieldTakesOnlyWhatANumberHolds) {
    // With both separators allowed, "1a2,5x-" keeps its digits, comma and minus and drops the
    // letters, giving "12,5-".
    app.numberSeparators = {",", "."};
    user::focus(quantity);
    settle();
    QTest::keyClicks(keyboard(), "1a2,5x-");
    EXPECT_EQ(quantity.text(), "12,5-");
    QGuiApplication::clipboard()->setText("3 caixas");
    QTest::keyClick(keyboard(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(keyboard(), Qt::Key_V, Qt::ControlModifier);
    // A paste with letters is refused whole, so Ctrl+A then Ctrl+V leaves the text unchanged.
    EXPECT_EQ(quantity.text(), "12,5-");  // a paste with letters is refused whole
    QTest::keyClick(keyboard(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(keyboard(), "2,5");
    QTest::keyClick(keyboard(), Qt::Key_Tab);
    // "2,5" with a comma is stored in the field as 2.5 when the focus leaves.
    EXPECT_DOUBLE_EQ(query->fieldByName("QUANTIDADE").asFloat(), 2.5);
}

TEST_F(NativeInput, AClickIntoTheMemoMovesTheFocusAndItsLimitHoldsForTypingAndPasting) {
    user::focus(name);
    settle();
    QTest::mouseClick(box(memo)->viewport(), Qt::LeftButton, {}, QPoint(40, 10));
    settle();
    EXPECT_EQ(form->activeControl(), &memo);
    ASSERT_EQ(keyboard(), box(memo));
    // Ctrl+End goes to the end of "linha", and Return adds a line. "linha\ndois" is 10 characters,
    // so only "xy" of "xyz" fits in the 12.
    QTest::keyClick(keyboard(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(keyboard(), Qt::Key_Return);  // a new line, not the next field
    QTest::keyClicks(keyboard(), "dois");
    EXPECT_EQ(memo.text(), "linha\ndois");
    EXPECT_EQ(form->activeControl(), &memo);
    QTest::keyClicks(keyboard(), "xyz");  // 12 characters at most
    EXPECT_EQ(memo.text(), "linha\ndoisxy");
    // Shift+Home selects "doisxy" on the current line. Replacing those 6 characters leaves room
    // for 6, so "123456789" pastes as "123456".
    QTest::keyClick(keyboard(), Qt::Key_Home, Qt::ShiftModifier);
    QGuiApplication::clipboard()->setText("123456789");
    QTest::keyClick(keyboard(), Qt::Key_V, Qt::ControlModifier);  // in place of "doisxy": 6 fit
    EXPECT_EQ(memo.text(), "linha\n123456");
    EXPECT_EQ(name.text(), "Ana");  // nothing typed went to the field focused before
}

TEST_F(NativeInput, TheModelHearsItsKeysFirstAndTheRestReachTheEditor) {
    std::vector<std::string> heard;
    // Setting the code to 0 consumes F3, so the editor never sees it.
    name.onKeyDown = [&](Control&, KeyStroke& key) {
        if (key.code == vk::F3) {
            heard.push_back("F3");
            key.code = 0;
        }
    };
    auto& menu = form->addComponent<PopupMenu>("PopupMenu1");
    // The menu entry's Return shortcut is taken by the field's popup menu, so Enter runs it
    // instead of reaching the editor.
    menu.add("Localizar1", "Localizar", {vk::Return}, [&](MenuItem&) { heard.push_back("Enter"); });
    name.setPopupMenu(&menu);
    user::focus(name);
    settle();
    QTest::keyClick(keyboard(), Qt::Key_F3);
    QTest::keyClick(keyboard(), Qt::Key_Return);
    QTest::keyClicks(keyboard(), "Eva");
    EXPECT_EQ(heard, (std::vector<std::string>{"F3", "Enter"}));
    // F3 and Enter were both taken, so the selection made on entering survives and "Eva" replaces
    // "Ana".
    EXPECT_EQ(name.text(), "Eva");
}

TEST_F(NativeInput, AContextMenuEntryRunsByTheMouseAndHiddenOrDisabledOnesAreNotOffered) {
    auto& menu = form->addComponent<PopupMenu>("PopupMenu1");
    std::vector<std::string> ran;
    menu.add("Novo1", "&Novo", {vk::Insert}, [&](MenuItem&) { ran.push_back("Novo"); });
    menu.add("Exclui1", "&Exclui", {vk::Delete, Ctrl}, [&](MenuItem&) { ran.push_back("Exclui"); })
        .setEnabled(false);
    menu.add("Oculto1", "Oculto", {}, [&](MenuItem&) { ran.push_back("Oculto"); }).setVisible(false);
    menu.add("Visualiza1", "Visualiza Anexo", {}, [&](MenuItem&) { ran.push_back("Visualiza"); });
    std::vector<std::string> offered;
    bool disabledGreyed = false;
    // Arranged before the right click, because the menu runs its own loop. The ASSERT inside
    // leaves only this lambda.
    whenMenu([&](QWidget* shown) {
        auto* popup = static_cast<QMenu*>(shown);
        QAction* visualiza = nullptr;
        for (QAction* a : popup->actions()) {
            offered.push_back(a->text().toStdString());
            if (a->text().startsWith("&Exclui")) disabledGreyed = !a->isEnabled();
            if (a->text() == "Visualiza Anexo") visualiza = a;
        }
        ASSERT_NE(visualiza, nullptr);
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(visualiza).center());
    });
    // A right click on the memo, whose menu is the model's in place of the toolkit's.
    memo.setPopupMenu(&menu);
    QWidget* memoView = box(memo)->viewport();
    // The context menu event is sent straight to the memo's viewport, where a right click would
    // land.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), memoView->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(memoView, &event);
    settle();
    // The hidden entry is not offered. The disabled one is offered greyed, and each shortcut
    // follows its caption after a tab.
    EXPECT_EQ(offered, (std::vector<std::string>{"&Novo\tIns", "&Exclui\tCtrl+Del", "Visualiza Anexo"}));
    EXPECT_TRUE(disabledGreyed);
    EXPECT_EQ(ran, std::vector<std::string>{"Visualiza"});
}

TEST_F(NativeInput, TheThreeButtonQuestionTakesEscapeAndTheCloseBoxAsCancel) {
    // For a YesNoCancel question, both Escape and the close box give Cancel.
    for (bool closeBox : {false, true}) {
        whenBox([closeBox](QWidget* box) {
            if (closeBox)
                box->close();
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        EXPECT_EQ(
            app.messageBox(MessageKind::Confirmation, "Gravar as alterações?", MessageButtons::YesNoCancel),
            ModalResult::Cancel)
            << (closeBox ? "close box" : "Escape");
    }
    // With YesNo there is no Cancel, so Escape gives No.
    whenBox([](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(app.messageBox(MessageKind::Confirmation, "Excluir?", MessageButtons::YesNo), ModalResult::No);
}

TEST_F(NativeInput, TwoCaptionsWithOneLetterGiveAltThatLetterToTheFirstInTabOrder) {
    auto& bar = form->add<ToolBar>("ToolBar1");
    bar.setBounds(0, 160, 400, 30);
    std::vector<std::string> clicked;
    for (const char* caption : {"&Localiza", "&Legenda"}) {
        // Skipping the "&" names the buttons B_Localiza and B_Legenda.
        auto& b = bar.add<SpeedButton>(std::string("B_") + (caption + 1));
        b.setCaption(caption);
        b.onClick = [&clicked, caption](Control&) { clicked.push_back(caption); };
    }
    settle();
    user::focus(name);
    settle();
    // Both captions mark L. Alt+L clicks only the first in tab order and types nothing into the
    // field.
    QTest::keyClick(keyboard(), Qt::Key_L, Qt::AltModifier);
    EXPECT_EQ(clicked, std::vector<std::string>{"&Localiza"});
    EXPECT_EQ(name.text(), "Ana");  // the letter typed nothing
    // Once the first button is disabled, the same Alt+L goes to the second.
    static_cast<SpeedButton&>(*bar.children().front()).setEnabled(false);
    QTest::keyClick(keyboard(), Qt::Key_L, Qt::AltModifier);
    EXPECT_EQ(clicked, (std::vector<std::string>{"&Localiza", "&Legenda"}));
}

// A list of dates and quantities, sorted by a click on a title.
TEST(NativeGrid, ADateColumnSortsByValueAndTheHeaderShowsTheOrderBesideAWholeCaption) {
    formstest::Fixture fx;
    qtview::QtApplication app;
    ApplicationScope scope{app};
    auto query = fx.open(
        "select to_date('05/01/2024','dd/mm/yyyy') DATA, 7 QUANTIDADE from dual union all "
        "select to_date('20/12/2023','dd/mm/yyyy'), 10 from dual union all "
        "select to_date('10/02/2024','dd/mm/yyyy'), 3 from dual");
    auto form = createForm<Form>("F_Lista");
    form->setSize(400, 200);
    auto& ds = form->addComponent<DataSource>("DS", query.get());
    auto& grid = form->add<DataGrid>("cxGridPrincipalDBTV");
    grid.setAlign(Align::Client);
    grid.bind(&ds);
    grid.setSortable(true);
    grid.addColumn("colData", "Data", "DATA", 90);
    grid.addColumn("colQuantidade", "Quantidade", "QUANTIDADE", 90);
    form->show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    auto* table = app.viewOf(*form).widgetOf(grid)->findChild<QTableView*>();
    ASSERT_NE(table, nullptr);
    QHeaderView* header = table->horizontalHeader();
    // Clicks 10 pixels into the section's header, then lets the sort settle.
    auto click = [&](int section) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 10, header->height() / 2));
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    };
    auto column = [&](int c) {
        std::vector<std::string> out;
        for (int r = 0; r < table->model()->rowCount(); ++r)
            out.push_back(table->model()->index(r, c).data().toString().toStdString());
        return out;
    };
    // By value 20/12/2023 comes first; sorted as text, 05/01/2024 would.
    click(0);
    EXPECT_EQ(column(0), (std::vector<std::string>{"20/12/2023", "05/01/2024", "10/02/2024"}));
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorSection(), 0);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    click(0);
    EXPECT_EQ(column(0), (std::vector<std::string>{"10/02/2024", "05/01/2024", "20/12/2023"}));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    click(1);
    // The sort order shows in the header's indicator, so the caption stays exactly "Quantidade".
    EXPECT_EQ(table->model()->headerData(1, Qt::Horizontal).toString(), "Quantidade");  // no arrow in it
    EXPECT_EQ(header->sortIndicatorSection(), 1);
    // Numbers to the right, texts and dates as the column says (left).
    const auto alignment = [&](int c) {
        // Only the horizontal bits of the alignment are compared.
        return table->model()->index(0, c).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
               Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(alignment(1), Qt::AlignRight);
    EXPECT_EQ(alignment(0), Qt::AlignLeft);
}

TEST(NativeTranslation, QtsOwnTextsSpeakTheScreensLanguage) {
    // Argument 3 installs nothing and gives null. Argument 1 gives a translator that turns Qt's
    // own texts Portuguese.
    auto english = qtview::installQtTranslation(3);
    EXPECT_EQ(english, nullptr);
    auto portuguese = qtview::installQtTranslation(1);
    ASSERT_NE(portuguese, nullptr) << "qt6-translations-l10n missing";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancelar");
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "&Open"), "&Abrir");
    // Dropping the returned handle removes the translation, and Qt's texts read in English again.
    portuguese.reset();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
}

}  // namespace
