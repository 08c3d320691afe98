// The error dialog on the desktop with each sentence for a server lost or too slow, in each
// language: the sentence fits the dialog's text box whole, without a scroll bar. The pictures are
// kept as artifacts.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "errordialog/ServerTroubleText.h"
#include "errordialog/U_Erro.h"
#include "platform/qt/FormView.h"
#include "platform/qt/QtApplication.h"

// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace {

TEST(ServerTroubleDialog, EverySentenceFitsTheTextBoxWhole) {
    qtview::QtApplication app;
    forms::ApplicationScope scope(app);
    auto erro = forms::createForm<TF_Erro>();
    erro->show();
    qtview::FormView& view = app.viewOf(*erro);
    auto* memo = qobject_cast<QPlainTextEdit*>(view.widgetOf(erro->Memo1));
    ASSERT_NE(memo, nullptr);
    const db::ServerTrouble troubles[] = {db::ServerTrouble::Lost, db::ServerTrouble::LostWhileCommitting,
                                          db::ServerTrouble::Unreachable, db::ServerTrouble::StatementTimeout,
                                          db::ServerTrouble::LockTimeout};
    for (int language : {1, 2, 3})
        for (db::ServerTrouble trouble : troubles) {
            const std::string sentence = serverTroubleSentence(trouble, language);
            SCOPED_TRACE(sentence);
            erro->Memo1.setText(sentence);
            for (int i = 0; i < 5; ++i) QApplication::processEvents();
            EXPECT_EQ(memo->toPlainText().toStdString(), sentence);
            EXPECT_EQ(memo->verticalScrollBar()->maximum(), 0) << "the sentence does not fit";
            if (trouble == db::ServerTrouble::LockTimeout) {
                const QString path =
                    QString(NORVA_ARTIFACT_DIR) + "/erro_servidor_" + QString::number(language) + ".png";
                EXPECT_TRUE(view.window()->grab().save(path));
            }
        }
    erro->hide();
}

}  // namespace
