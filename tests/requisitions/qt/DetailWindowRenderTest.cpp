// The requisition detail window as Qt draws it, opened from the list by "Novo" and by "Altera"
// for a user who may not change records.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/forms/UserInput.h"
#include "platform/qt/FormView.h"
#include "platform/qt/QtApplication.h"
#include "requisitions/U_Solicitacao_Compra_Usuario.h"
#include "tests/requisitions/DemoSession.h"

// The system's font library keeps a cache for the life of the process. The sanitizer calls this
// hook by its reserved name.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    // Leaks reported inside libfontconfig are ignored, so the font library's cache does not fail
    // the sanitized run.
    return "leak:libfontconfig\n";
}

namespace {

class DetailWindowRender : public ::testing::Test {
  protected:
    // One demo folder serves every test of the suite, so a change to the user's rights must be
    // undone before the test ends.
    static void SetUpTestSuite() { folder_ = std::make_unique<reqtest::DemoFolder>("norva-detail-qt"); }
    static void TearDownTestSuite() { folder_.reset(); }

    void SetUp() override {
        session_ = std::make_unique<reqtest::DemoSession>(folder_->path);
        scope_ = std::make_unique<forms::ApplicationScope>(app_);
        list_ = forms::createForm<TF_Solicitacao_Compra_Usuario>();
        list_->show();
    }
    void TearDown() override {
        list_.reset();
        scope_.reset();
        session_.reset();
    }
    // Writes NO_UPDATE for the demo user; 1 makes the next opening view-only, 0 restores full
    // rights.
    void rights(int noUpdate) {
        session_->exec("UPDATE NORVA.USUARIO SET NO_UPDATE = " + std::to_string(noUpdate) +
                       " WHERE USUARIO = '" + hostdb::kDemoUser + "'");
    }
    // Runs `look` on the detail window once its modal loop runs, then closes it with Escape.
    void whenShown(std::function<void(qtview::FormView&)> look) {
        // Copies look into the timer lambda, because whenShown returns before the timer fires
        // inside the detail window's modal loop.
        QTimer::singleShot(0, [this, look] {
            qtview::FormView& view = app_.viewOf(*F_Detalhe_Solicitacao_Compra_Usuario);
            for (int i = 0; i < 5; ++i) QApplication::processEvents();
            look(view);
            // A new record's defaults go with it: closing asks nothing.
            if (list_->MainTable.state() == db::DatasetState::Insert) list_->MainTable.cancel();
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(view.window(), &escape);
        });
    }

    static inline std::unique_ptr<reqtest::DemoFolder> folder_;
    std::unique_ptr<reqtest::DemoSession> session_;
    qtview::QtApplication app_;
    std::unique_ptr<forms::ApplicationScope> scope_;
    forms::FormPtr<TF_Solicitacao_Compra_Usuario> list_;
};

}  // namespace

TEST_F(DetailWindowRender, TheToolbarShowsItsThreeCommandsAndAViewOnlyOpeningLeavesOnlySair) {
    TF_Detalhe_Solicitacao_Compra_Usuario& f = *F_Detalhe_Solicitacao_Compra_Usuario;
    bool looked = false;
    whenShown([&](qtview::FormView& view) {
        looked = true;
        QWidget* window = view.window();
        EXPECT_EQ("Detalhe Solicitação de Compra", window->windowTitle().toStdString());
        // Opened by "Novo", the window must show all three toolbar commands visible and enabled.
        for (forms::Control* b : std::initializer_list<forms::Control*>{&f.B_Novo, &f.B_Grava, &f.B_Sair}) {
            QWidget* w = view.widgetOf(*b);
            ASSERT_NE(nullptr, w) << b->name();
            EXPECT_TRUE(w->isVisible() && w->isEnabled()) << b->name();
        }
        QImage image = window->grab().toImage();
        EXPECT_TRUE(image.save(NORVA_ARTIFACT_DIR "/detalhe_novo.png"));
        // The pixel 5 from the right edge and 3 from the top lies on the toolbar strip, which must
        // be white.
        EXPECT_EQ(QColor(Qt::white), image.pixelColor(window->width() - 5, 3));  // the toolbar strip
    });
    forms::user::click(list_->B_Novo);
    EXPECT_TRUE(looked);
    EXPECT_FALSE(f.visible());

    // From here on, "Altera" opens the window for a user who may not change records.
    rights(1);
    looked = false;
    whenShown([&](qtview::FormView& view) {
        looked = true;
        EXPECT_FALSE(view.widgetOf(f.B_Novo)->isEnabled());
        EXPECT_FALSE(view.widgetOf(f.B_Grava)->isEnabled());
        EXPECT_TRUE(view.widgetOf(f.B_Sair)->isEnabled());
        QImage image = view.window()->grab().toImage();
        EXPECT_TRUE(image.save(NORVA_ARTIFACT_DIR "/detalhe_somente_consulta.png"));
        // The locked commands are drawn greyed, "Sair" in its navy.
        auto darkest = [&](forms::Control& button) {
            QWidget* w = view.widgetOf(button);
            const QRect box(w->mapTo(view.window(), QPoint(0, 0)), w->size());
            int least = 255 * 3;
            QColor found;
            for (int x = box.left(); x <= box.right(); ++x)
                for (int y = box.top(); y <= box.bottom(); ++y) {
                    const QColor c = image.pixelColor(x, y);
                    if (c.red() + c.green() + c.blue() < least) {
                        least = c.red() + c.green() + c.blue();
                        found = c;
                    }
                }
            return found;
        };
        // "Sair" stays enabled, so its darkest pixel must be the navy (0, 0, 128).
        EXPECT_EQ(QColor(0, 0, 128), darkest(f.B_Sair));
        for (forms::Control* b : std::initializer_list<forms::Control*>{&f.B_Novo, &f.B_Grava}) {
            const QColor c = darkest(*b);
            // A disabled command is drawn grey, so its darkest pixel has equal red, green and
            // blue.
            EXPECT_TRUE(c.red() == c.green() && c.green() == c.blue())
                << b->name() << " " << c.name().toStdString();
        }
    });
    // "Altera" must stay usable for a view-only user, or the window could not be opened at all.
    ASSERT_TRUE(list_->B_Altera.enabled());
    forms::user::click(list_->B_Altera);
    EXPECT_TRUE(looked);
    // Restores the rights, because later tests use the same demo folder.
    rights(0);
}
