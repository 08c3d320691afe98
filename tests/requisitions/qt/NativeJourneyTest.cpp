// One requisition's whole life through the real widgets only, as a user with a keyboard and a
// mouse lives it: typed new (the warehouse found with F3 in the search dialog's panel), a file
// attached through the file dialog, changed, deleted; each step checked in the database.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "hostdb/build/DemoFacts.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "platform/db/Query.h"
#include "platform/forms/UserInput.h"
#include "platform/qt/FormView.h"
#include "platform/qt/QtApplication.h"
#include "requisitions/U_Solicitacao_Compra_Usuario.h"
#include "tests/requisitions/DemoSession.h"

namespace {

using Detail = TF_Detalhe_Solicitacao_Compra_Usuario;

// Runs `act` once `find` sees its window (a modal form, a message box, the file dialog): the
// nested loop that shows it runs the timer.
void when(std::function<QWidget*()> find, std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, find, act] {
        if (QWidget* w = find()) {
            timer->stop();
            timer->deleteLater();
            for (int i = 0; i < 5; ++i) QApplication::processEvents();
            act(w);
        }
    });
    timer->start();
}

QWidget* shownWindow(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible()) return w;
    return nullptr;
}

QWidget* messageBox() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

// Presses the box's button with this caption (its accelerator marker left out).
void answer(QWidget* box, const QString& caption) {
    for (QPushButton* b : box->findChildren<QPushButton*>())
        if (b->text().remove('&') == caption) return QTest::mouseClick(b, Qt::LeftButton);
    ADD_FAILURE() << "no button " << caption.toStdString();
}

class NativeJourney : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { folder_ = std::make_unique<reqtest::DemoFolder>("norva-native-journey"); }
    static void TearDownTestSuite() { folder_.reset(); }

    void SetUp() override {
        session_ = std::make_unique<reqtest::DemoSession>(folder_->path);
        session_->exec("UPDATE NORVA.CONFIG_NORVA SET PLANO_CONTAS_UNIFICADO = 0");
        // The material's purchase waits for approval, so its requisition can still be changed.
        session_->exec(
            "UPDATE NORVA_MAT.IDENTIFICACAO SET CONFIRMA = 1 WHERE CODIGO_IDENTIFICACAO = "
            "(SELECT CODIGO_IDENTIFICACAO FROM NORVA_MAT.MATERIAL WHERE CODIGO_MATERIAL = 9043)");
        scope_ = std::make_unique<forms::ApplicationScope>(app_);
        search_ = forms::createForm<TF_PesquisaGlobal5>();
        F_PesquisaGlobal5 = search_.get();
        list_ = forms::createForm<TF_Solicitacao_Compra_Usuario>();
        list_->show();
        settle();
    }
    void TearDown() override {
        list_.reset();
        F_PesquisaGlobal5 = nullptr;
        search_.reset();
        scope_.reset();
        session_.reset();
    }

    static void settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    QWidget* widget(forms::Form& form, const forms::Control& c) { return app_.viewOf(form).widgetOf(c); }
    void click(forms::Form& form, const forms::Control& c) {
        QTest::mouseClick(widget(form, c), Qt::LeftButton);
        settle();
    }
    // A click into the text box, then the keys.
    void typeInto(forms::Form& form, const forms::Control& c, const QString& text) {
        QWidget* w = widget(form, c);
        if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) w = memo->viewport();
        QTest::mouseClick(w, Qt::LeftButton);
        settle();
        ASSERT_EQ(form.activeControl(), &c) << c.name();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), text);
    }
    void key(Qt::Key k) {
        QTest::keyClick(QApplication::focusWidget(), k);
        settle();
    }
    db::Variant value(const std::string& sql) {
        db::Query q("Data_Base");
        q.sql().add(sql);
        q.open();
        return q.eof() ? db::Variant() : q.field(0).value();
    }

    static inline std::unique_ptr<reqtest::DemoFolder> folder_;
    std::unique_ptr<reqtest::DemoSession> session_;
    qtview::QtApplication app_;
    std::unique_ptr<forms::ApplicationScope> scope_;
    forms::FormPtr<TF_PesquisaGlobal5> search_;
    forms::FormPtr<TF_Solicitacao_Compra_Usuario> list_;
};

TEST_F(NativeJourney, ANewRequisitionTypedAttachedChangedAndDeletedThroughTheWidgetsAlone) {
    const std::filesystem::path file = folder_->path / "Orçamento final.pdf";
    std::ofstream(file, std::ios::binary) << "%PDF-1.4 orçamento";
    const std::string newest = "(SELECT MAX(NUMERO_SOLICITACAO) FROM NORVA_MAT.SOLICITACAO_COMPRA)";
    const db::Variant before = value("SELECT MAX(NUMERO_SOLICITACAO) FROM NORVA_MAT.SOLICITACAO_COMPRA");
    Detail& d = list_->Detalhe();
    bool searched = false, attached = false, told = false;

    // New: the warehouse by F3 and a word in the search panel, the rest typed.
    when(
        [] { return shownWindow("F_Detalhe_Solicitacao_Compra_Usuario"); },
        [&](QWidget*) {
            when([] { return shownWindow("F_PesquisaGlobal5"); },
                 [&](QWidget*) {
                     searched = true;
                     QWidget* panel = widget(*search_, search_->Panel1);
                     QWidget* word = widget(*search_, search_->Word_Search);
                     EXPECT_TRUE(panel->isVisible() && panel->height() > 0 && word->isVisible());
                     EXPECT_GT(word->width(), 100);
                     EXPECT_EQ(QApplication::focusWidget(), word);
                     QTest::keyClicks(QApplication::focusWidget(), "central");
                     key(Qt::Key_Return);  // one row: taken at once
                 });
            typeInto(d, d.DBEdit13, "");
            key(Qt::Key_F3);
            EXPECT_EQ(d.DBEdit13.text(), std::to_string(hostdb::facts::kWarehouseCentral));
            EXPECT_EQ(d.DBTxtAlmoxarifado.caption(), "ALMOXARIFADO CENTRAL");
            typeInto(d, d.DBEdit2, "9043");
            key(Qt::Key_Tab);
            typeInto(d, d.DBEdit3, "2x");  // the letter is refused as it is typed
            EXPECT_EQ(d.DBEdit3.text(), "2");
            typeInto(d, d.DBMemo1, "Para a linha 2");
            key(Qt::Key_Return);
            QTest::keyClicks(QApplication::focusWidget(), "urgente");

            // A file: the requisition is saved first, then the file dialog.
            auto* tabs = widget(d, d.PageControl1)->findChild<QTabWidget*>();
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
            settle();
            when([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); },
                 [&](QWidget* dialog) {
                     auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
                     ASSERT_NE(name, nullptr);
                     name->setText(QString::fromStdString(file.string()));  // typed: QTest types ASCII only
                     QTest::keyClick(name, Qt::Key_Return);
                 });
            click(d, d.B_AdicionaAnexo);
            attached =
                value("SELECT COUNT(*) FROM NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS WHERE NUMERO_SOLICITACAO = " +
                      newest)
                    .asInteger() == 1;
            // No program for the type on this workstation: the user learns where the copy is.
            when(messageBox, [&](QWidget* box) {
                told = static_cast<QMessageBox*>(box)->text().contains("Orçamento final.pdf");
                answer(box, "OK");
            });
            click(d, d.B_VisualizaAnexo);
            click(d, d.B_Grava);
        });
    click(*list_, list_->B_Novo);
    EXPECT_TRUE(searched);
    EXPECT_TRUE(attached);
    EXPECT_TRUE(told);
    EXPECT_FALSE(d.visible());
    const long long numero =
        value("SELECT MAX(NUMERO_SOLICITACAO) FROM NORVA_MAT.SOLICITACAO_COMPRA").asInteger();
    ASSERT_GT(numero, before.isNull() ? 0 : before.asInteger());
    const std::string where =
        " FROM NORVA_MAT.SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = " + std::to_string(numero);
    const std::string files =
        " FROM NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS WHERE NUMERO_SOLICITACAO = " + std::to_string(numero);
    EXPECT_EQ(value("SELECT CODIGO_ALMOXARIFADO" + where).asInteger(), hostdb::facts::kWarehouseCentral);
    EXPECT_EQ(value("SELECT CODIGO_MATERIAL" + where).asInteger(), 9043);
    EXPECT_EQ(value("SELECT QUANTIDADE" + where).asFloat(), 2);
    EXPECT_EQ(value("SELECT OBSERVACAO" + where).asString(), "Para a linha 2\nurgente");
    EXPECT_EQ(value("SELECT NOME_ARQUIVO" + files).asString(), "Orçamento final.pdf");

    // Changed: the brand typed, saved.
    ASSERT_TRUE(list_->MainTable.locate("NUMERO_SOLICITACAO", static_cast<double>(numero)));
    when([] { return shownWindow("F_Detalhe_Solicitacao_Compra_Usuario"); },
         [&](QWidget*) {
             typeInto(d, d.DBEdit5, "WEG");
             click(d, d.B_Grava);
         });
    click(*list_, list_->B_Altera);
    EXPECT_EQ(value("SELECT MARCA" + where).asString(), "WEG");

    // Deleted, with its file, after the question.
    when(messageBox, [&](QWidget* box) { answer(box, "Sim"); });
    click(*list_, list_->B_Exclui);
    EXPECT_EQ(value("SELECT COUNT(*)" + where).asInteger(), 0);
    EXPECT_EQ(value("SELECT COUNT(*)" + files).asInteger(), 0);
}

}  // namespace
