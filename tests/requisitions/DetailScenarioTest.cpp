// A scenario over the real list names the detail window itself in its checks.

#include <gtest/gtest.h>

#include <string>

#include "platform/forms/Scenario.h"
#include "tests/requisitions/ListFixture.h"

class DetailScenarioTest : public reqtest::ListFixture {
  protected:
    static void TearDownTestSuite() { demos_.reset(); }
    void SetUp() override {
        openSession(demos_.of(GetParam()));
        showList();
    }

    // Opens the list's current requisition and checks the window's caption against `caption`.
    forms::ScenarioRunner::Result checkCaption(const std::string& caption) {
        forms::ScenarioRunner runner(app_);
        runner.addForm(*list_);
        // The answer is written before the click that opens the modal, so it is in place when the
        // window shows.
        return runner.run(
            "form F_Solicitacao_Compra_Usuario\n"
            "answer modal F_Detalhe_Solicitacao_Compra_Usuario\n"
            "  expect caption F_Detalhe_Solicitacao_Compra_Usuario " +
            caption +
            "\n"
            "  click B_Sair\n"
            "end\n"
            "click B_Altera\n");
    }

    static inline reqtest::SharedDemos demos_{"norva-detail-scenario"};
};

TEST_P(DetailScenarioTest, ChecksTheCaptionOfTheDetailWindowByItsName) {
    const auto shown = checkCaption("Detalhe Solicitação de Compra");
    EXPECT_TRUE(shown.ok()) << shown.report();
    EXPECT_FALSE(detail().visible());

    const auto other = checkCaption("Solicitação de Compra Usuário");
    ASSERT_EQ(other.failures.size(), 1u) << other.report();
    EXPECT_EQ(other.failures[0].line, 3);
    EXPECT_EQ(other.failures[0].message,
              "expected \"Solicitação de Compra Usuário\", got \"Detalhe Solicitação de Compra\"");
}

INSTANTIATE_TEST_SUITE_P(Backends, DetailScenarioTest, reqtest::bothBackends(), reqtest::backendTestName);
