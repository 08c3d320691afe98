// An approved requisition in the detail window as Qt draws it: its saving commands are drawn
// disabled, and neither their keys nor a click on their buttons writes the row.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/UserInput.h"
#include "platform/qt/FormView.h"
#include "platform/qt/QtApplication.h"
#include "requisitions/U_Solicitacao_Compra_Usuario.h"
#include "tests/requisitions/DemoSession.h"

namespace {

// Sends a press and then a release straight to the window through sendEvent, so both reach the
// window's handlers before this returns, with no trip through the platform's input queue; Ctrl+S
// is sent as Key_S with ControlModifier.
void key(QWidget* window, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, k, modifiers);
    QApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, k, modifiers);
    QApplication::sendEvent(window, &release);
}

// Presses and releases the left button at the button's centre; for a 100 by 30 button that is (50,
// 15) in its own coordinates, mapped to the screen for the global point. The release carries
// NoButton as the buttons still held, since none is down after it.
void click(QWidget* button) {
    const QPointF at(button->width() / 2.0, button->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(button, &release);
}

}  // namespace

TEST(ApprovedWindow, NoKeyOrClickOfTheDesktopRewritesAnApprovedRequisition) {
    reqtest::DemoFolder folder("norva-approved-qt");
    reqtest::DemoSession session(folder.path);
    std::vector<std::string> sent;
    // Every SQL text the host receives is kept, so the checks below can look for a write to the
    // requisition table.
    session.host->trace = [&](std::string_view s) { sent.emplace_back(s); };
    qtview::QtApplication app;
    forms::ApplicationScope scope(app);
    auto list = forms::createForm<TF_Solicitacao_Compra_Usuario>();
    list->show();
    db::Query q("Data_Base");
    // MAX minus one takes the row just before the newest; the assertion on APROVADO below stops
    // the test if that row is not an approved one.
    q.sql().add("SELECT MAX(NUMERO_SOLICITACAO) - 1 FROM NORVA_MAT.SOLICITACAO_COMPRA");
    q.open();
    const long long approved = q.field(0).asInteger();
    ASSERT_TRUE(list->MainTable.locate("NUMERO_SOLICITACAO", db::Variant(approved)));
    ASSERT_EQ(list->MainTable.fieldByName("APROVADO").asString(), "S");

    TF_Detalhe_Solicitacao_Compra_Usuario& f = list->Detalhe();
    bool looked = false;
    // The detail window opened by the click at the end runs its own modal loop, so the checks are
    // queued on a zero timer and run inside that loop; looked proves they ran.
    QTimer::singleShot(0, [&] {
        qtview::FormView& view = app.viewOf(f);
        // A few passes of the event loop let the window lay itself out and set its buttons'
        // enabled states before they are read.
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        looked = true;
        EXPECT_FALSE(view.widgetOf(f.B_Novo)->isEnabled());
        EXPECT_FALSE(view.widgetOf(f.B_Grava)->isEnabled());
        // Drops what opening the window sent, so only statements caused by the keys and clicks
        // below are checked.
        sent.clear();
        key(view.window(), Qt::Key_S, Qt::ControlModifier);
        key(view.window(), Qt::Key_Insert);
        click(view.widgetOf(f.B_Grava));
        click(view.widgetOf(f.B_Novo));
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        // The window must still be open after the commands.
        EXPECT_TRUE(f.visible());
        for (const std::string& s : sent) {
            // Neither the program's update text nor its insert text for the requisition table may
            // appear in any statement sent.
            EXPECT_EQ(s.find("update /*PRG# 2076*/ NORVA_MAT.SOLICITACAO_COMPRA"), std::string::npos) << s;
            EXPECT_EQ(s.find("insert into /*PRG# 2076*/ NORVA_MAT.SOLICITACAO_COMPRA("), std::string::npos)
                << s;
        }
        // Escape closes the window, which ends its modal loop so the click on B_Altera returns.
        key(view.window(), Qt::Key_Escape);
    });
    // Opens the detail window for the located row; this returns only after the window has closed.
    forms::user::click(list->B_Altera);
    EXPECT_TRUE(looked);
    EXPECT_FALSE(f.visible());
}
