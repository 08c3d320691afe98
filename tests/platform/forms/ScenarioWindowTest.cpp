// A scenario's checks name the window itself by its own name, as they name its controls.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "platform/forms/Scenario.h"
#include "tests/platform/forms/TestSupport.h"
#include "tests/support/ParamNames.h"

using namespace forms;

namespace {

struct Case {
    const char* check;
    const char* failure;  // "" when the check passes
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.check; }

class ScenarioWindow : public ::testing::TestWithParam<Case> {
  protected:
    // Gives the window a caption and a control with one of its own, so checks can tell the
    // window's caption from a control's.
    ScenarioWindow() {
        window->setCaption("Detalhe Solicitação de Compra");
        window->add<Edit>("DBEdit1").setCaption("Material");
        runner.addForm(*window);
    }
    formstest::Fixture fx;
    FormPtr<Form> window = createForm<Form>("F_Detalhe_Solicitacao_Compra_Usuario");
    ScenarioRunner runner{fx.app};
};

}  // namespace

TEST_P(ScenarioWindow, ChecksTheWindowByItsOwnName) {
    const auto result = runner.run(std::string("form F_Detalhe_Solicitacao_Compra_Usuario\nshow\n") +
                                   GetParam().check + "\n");
    if (*GetParam().failure == 0) {
        EXPECT_TRUE(result.ok()) << result.report();
        return;
    }
    ASSERT_EQ(result.failures.size(), 1u) << result.report();
    EXPECT_EQ(result.failures[0].line, 3);
    EXPECT_EQ(result.failures[0].message, GetParam().failure);
}

// Each instance is named from its index and its check text.
INSTANTIATE_TEST_SUITE_P(
    Checks, ScenarioWindow,
    ::testing::Values(
        Case{"expect caption F_Detalhe_Solicitacao_Compra_Usuario Detalhe Solicitação de Compra", ""},
        Case{"expect visible F_Detalhe_Solicitacao_Compra_Usuario true", ""},
        Case{"expect enabled F_Detalhe_Solicitacao_Compra_Usuario true", ""},
        Case{"expect caption DBEdit1 Material", ""},
        Case{"expect caption F_Detalhe_Solicitacao_Compra_Usuario Outra",
             "expected \"Outra\", got \"Detalhe Solicitação de Compra\""},
        Case{"expect visible F_Detalhe_Solicitacao_Compra_Usuario false", "expected \"false\", got \"true\""},
        // Only the window's own name: another window's is no name of this one.
        Case{"expect caption F_PesquisaGlobal5 Pesquisa", "Component 'F_PesquisaGlobal5' not found"}),
    [](const ::testing::TestParamInfo<Case>& info) {
        return testsupport::paramName(info.index, info.param.check);
    });
