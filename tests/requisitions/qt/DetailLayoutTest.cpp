// The requisition detail window as Qt draws it over the demo database: every caption whole and
// beside its edit, no field over another, and the window's height following the classification
// group while it is open.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Query.h"
#include "platform/forms/UserInput.h"
#include "platform/qt/FormView.h"
#include "platform/qt/QtApplication.h"
#include "requisitions/U_Solicitacao_Compra_Usuario.h"
#include "tests/requisitions/DemoSession.h"

namespace {

using Detail = TF_Detalhe_Solicitacao_Compra_Usuario;

// The demo folder is made once for the whole suite; each test opens a fresh session on it and its
// own list form.
class DetailLayout : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { folder_ = std::make_unique<reqtest::DemoFolder>("norva-detail-layout"); }
    static void TearDownTestSuite() { folder_.reset(); }

    void SetUp() override {
        session_ = std::make_unique<reqtest::DemoSession>(folder_->path);
        // The unified chart is off for every test here unless the test itself turns it on, as the
        // height test does.
        session_->exec("UPDATE NORVA.CONFIG_NORVA SET PLANO_CONTAS_UNIFICADO = 0");
        scope_ = std::make_unique<forms::ApplicationScope>(app_);
        list_ = forms::createForm<TF_Solicitacao_Compra_Usuario>();
        list_->show();
    }
    void TearDown() override {
        list_.reset();
        scope_.reset();
        session_.reset();
    }

    // Runs `look` on the detail window once its modal loop runs, then closes it with Escape.
    void whenShown(std::function<void(qtview::FormView&, Detail&)> look) {
        // Copies look into the timer lambda, because whenShown returns long before the timer
        // fires.
        QTimer::singleShot(0, [this, look] {
            Detail& d = list_->Detalhe();
            qtview::FormView& view = app_.viewOf(d);
            for (int i = 0; i < 5; ++i) QApplication::processEvents();
            look(view, d);
            // Cancelling drops what the checks changed, so Escape closes the window without a
            // "Dados alterados" question.
            list_->MainTable.cancel();  // what the look changed goes: closing asks nothing
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(view.window(), &escape);
        });
    }
    // Locates the requisition numbered numero, opens it with "Altera" and runs look inside its
    // modal loop; looked fails the test if the window never appeared.
    void change(int numero, std::function<void(qtview::FormView&, Detail&)> look) {
        ASSERT_TRUE(list_->MainTable.locate("NUMERO_SOLICITACAO", numero));
        bool looked = false;
        // The captures by reference stay valid because the click below returns only after the
        // window has closed.
        whenShown([&](qtview::FormView& view, Detail& d) {
            looked = true;
            look(view, d);
        });
        forms::user::click(list_->B_Altera);
        EXPECT_TRUE(looked);
    }
    int newest() {
        db::Query q("Data_Base");
        q.sql().add("SELECT MAX(NUMERO_SOLICITACAO) FROM NORVA_MAT.SOLICITACAO_COMPRA");
        q.open();
        // Narrowed to int for locate and for the arithmetic on numbers in the tests.
        return static_cast<int>(q.field(0).asInteger());
    }

    // Static, so one demo folder is made and removed once per suite, not once per test.
    static inline std::unique_ptr<reqtest::DemoFolder> folder_;
    std::unique_ptr<reqtest::DemoSession> session_;
    qtview::QtApplication app_;
    std::unique_ptr<forms::ApplicationScope> scope_;
    forms::FormPtr<TF_Solicitacao_Compra_Usuario> list_;
};

// Every control of the window on a shown page, with its container.
void collect(forms::Control& parent, std::vector<forms::Control*>& out) {
    // Depth first, each parent before its children; a control that is not showing is skipped with
    // everything under it.
    for (const auto& child : parent.children()) {
        if (!child->showing()) continue;
        out.push_back(child.get());
        collect(*child, out);
    }
}

}  // namespace

TEST_F(DetailLayout, EveryCaptionIsWholeBesideItsFieldAndNoFieldCoversAnother) {
    // The requisition awaiting approval: every name and the service order filled in.
    change(newest() - 2, [&](qtview::FormView& view, Detail& d) {
        std::vector<forms::Control*> shown;
        collect(d, shown);
        // A lower bound that fails the test if the walk found too few of the window's controls.
        ASSERT_GT(shown.size(), 60u);
        for (forms::Control* c : shown) {
            auto* label = qobject_cast<QLabel*>(view.widgetOf(*c));
            // Only visible labels with text can be cut.
            if (!label || label->text().isEmpty() || !label->isVisible()) continue;
            // A caption is cut when its text is wider than the label's contents; text 120 pixels
            // wide in a 110 pixel label fails.
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
                << c->name() << " \"" << label->text().toStdString() << "\" is cut";
        }
        // Siblings placed by hand never overlap.
        for (forms::Control* a : shown)
            for (forms::Control* b : shown) {
                // Comparing the pointers checks each pair once and never a control with itself;
                // only siblings with Align::None are compared, because aligned controls are placed
                // by their container.
                if (a >= b || a->parent() != b->parent() || a->align() != forms::Align::None ||
                    b->align() != forms::Align::None)
                    continue;
                QWidget* wa = view.widgetOf(*a);
                QWidget* wb = view.widgetOf(*b);
                // Controls with no widget of their own are skipped.
                if (!wa || !wb) continue;
                EXPECT_FALSE(wa->geometry().intersects(wb->geometry())) << a->name() << " and " << b->name();
            }
        // A caption stands on the line of its field.
        const std::pair<forms::Control*, forms::Control*> rows[] = {{&d.lblEmpresa, &d.DBEdit1},
                                                                    {&d.lblSolicitacao, &d.DBEdit8},
                                                                    {&d.lblData, &d.DBDateEditData},
                                                                    {&d.lblAlmoxarifado, &d.DBEdit13},
                                                                    {&d.lblMaterial, &d.DBEdit2},
                                                                    {&d.lblMarca, &d.DBEdit5},
                                                                    {&d.lblQtde, &d.DBEdit3},
                                                                    {&d.lblPrevisao, &d.DBDateEditPrevisao},
                                                                    {&d.lblSolicitante, &d.DBEdit11},
                                                                    {&d.lblOrdemServico, &d.edtOrdemServico},
                                                                    {&d.Label15, &d.DBEdit14},
                                                                    {&d.Label14, &d.DBEdit12},
                                                                    {&d.DBTxtEmpresa, &d.DBEdit1},
                                                                    {&d.DBTxtSolicitante, &d.DBEdit11},
                                                                    {&d.txtOrdemServico, &d.edtOrdemServico}};
        // The vertical centres may differ by at most 2 pixels; a caption centred at y 20 beside an
        // edit centred at y 23 fails.
        for (auto [caption, field] : rows) {
            const QRect c = view.widgetOf(*caption)->geometry(), f = view.widgetOf(*field)->geometry();
            EXPECT_LE(std::abs(c.center().y() - f.center().y()), 2) << caption->name();
        }
        // Pictures of the window on its first page and on Anexos go to the artifact folder for
        // inspection.
        EXPECT_TRUE(view.window()->grab().toImage().save(NORVA_ARTIFACT_DIR "/detalhe_alteracao.png"));
        // Switching pages needs a pass of the event loop before the grab, so the picture shows the
        // new page.
        d.PageControl1.setActivePage(&d.Anexos);
        QApplication::processEvents();
        EXPECT_TRUE(view.window()->grab().toImage().save(NORVA_ARTIFACT_DIR "/detalhe_anexos.png"));
    });
}

TEST_F(DetailLayout, WithTheUnifiedChartTheWindowShrinksAndGrowsWithTheTypeWhileOpen) {
    // Written after SetUp, but before the detail window opens and reads it.
    session_->exec("UPDATE NORVA.CONFIG_NORVA SET PLANO_CONTAS_UNIFICADO = 1");
    bool looked = false;
    whenShown([&](qtview::FormView& view, Detail& d) {
        looked = true;
        QWidget* window = view.window();
        // A new requisition starts as a stock one: no classification group.
        EXPECT_EQ(Detail::kAltura - 79, window->frameGeometry().height());
        const auto radios = view.widgetOf(d.DBRadioGroupTipo)->findChildren<QRadioButton*>();
        ASSERT_EQ(2, radios.size());
        // Choosing "Estoque" when the window is already stock must leave it 79 pixels shorter than
        // kAltura, with GroupBox1 hidden.
        radios[0]->click();  // "Estoque"
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        EXPECT_EQ(Detail::kAltura - 79, window->frameGeometry().height());
        EXPECT_FALSE(view.widgetOf(d.GroupBox1)->isVisible());
        EXPECT_TRUE(window->grab().toImage().save(NORVA_ARTIFACT_DIR "/detalhe_estoque_plano_unificado.png"));
        // "Aplicação Direta" shows GroupBox1 and grows the window back to the full kAltura.
        radios[1]->click();  // "Aplicação Direta"
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        EXPECT_EQ(Detail::kAltura, window->frameGeometry().height());
        EXPECT_TRUE(view.widgetOf(d.GroupBox1)->isVisible());
    });
    // "Novo" opens the detail window for a new requisition.
    forms::user::click(list_->B_Novo);
    EXPECT_TRUE(looked);
}
