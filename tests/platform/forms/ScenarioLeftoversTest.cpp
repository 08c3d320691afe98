// A scripted run passes only when the user would not be left stuck: a message shown without an
// answer or an error that reached the error dialog fails the line that caused it.

#include <gtest/gtest.h>

#include <string>

#include "platform/db/Error.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "platform/forms/HeadlessApplication.h"
#include "platform/forms/Scenario.h"

using namespace forms;

namespace {

// Three buttons, one per outcome: a YesNo question, a usage error, and a silent db::Abort.
struct Window {
    Window() {
        ask.onClick = [](Control&) {
            // The answer is ignored. With no queued answer, the question is reported as unanswered
            // and also surfaces as an error at the error dialog.
            application().messageBox(MessageKind::Confirmation, "Deseja continuar?", MessageButtons::YesNo);
        };
        fail.onClick = [](Control&) { db::throwUsage("Falhou ao gravar."); };
        quiet.onClick = [](Control&) { throw db::Abort(); };
    }
    FormPtr<Form> form = createForm<Form>("F_Janela");
    Button& ask = form->add<Button>("B_Pergunta");
    Button& fail = form->add<Button>("B_Falha");
    Button& quiet = form->add<Button>("B_Silencio");
};

}  // namespace

TEST(ScenarioLeftovers, AnUnansweredMessageOrAnErrorFailsTheLineThatLeftIt) {
    struct Case {
        const char* script;
        int line;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"form F_Janela\nshow\n\nclick B_Pergunta\n",
         4,
         {"The message \"Deseja continuar?\" was shown and not answered (answer message ...)",
          "An error reached the error dialog: No answer was given for the message \"Deseja continuar?\""}},
        {"form F_Janela\nshow\nclick B_Falha\nclick B_Silencio\n",
         3,
         {"An error reached the error dialog: Falhou ao gravar."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // A fresh application per case keeps one case's messages and errors out of the next.
        HeadlessApplication app;
        ApplicationScope scope(app);
        Window w;
        ScenarioRunner runner(app);
        runner.addForm(*w.form);
        const ScenarioRunner::Result r = runner.run(c.script);
        EXPECT_FALSE(r.ok());
        std::vector<std::string> messages;
        for (const auto& f : r.failures) {
            EXPECT_EQ(f.line, c.line) << f.message;
            messages.push_back(f.message);
        }
        EXPECT_EQ(messages, c.messages);
        EXPECT_NE(r.report().find("line " + std::to_string(c.line) + ": click"), std::string::npos)
            << r.report();
    }
}

TEST(ScenarioLeftovers, AnAnsweredMessageAndASilentAbortPass) {
    HeadlessApplication app;
    ApplicationScope scope(app);
    Window w;
    ScenarioRunner runner(app);
    runner.addForm(*w.form);
    // The queued no is used by the question, and the abort stays silent, so nothing fails.
    const auto r = runner.run("form F_Janela\nshow\nanswer message no\nclick B_Pergunta\nclick B_Silencio\n");
    EXPECT_TRUE(r.ok()) << r.report();
}

// What went wrong before the script ran is not the script's.
TEST(ScenarioLeftovers, ErrorsShownBeforeTheRunAreNotCounted) {
    HeadlessApplication app;
    ApplicationScope scope(app);
    Window w;
    // This error reaches the error dialog before the runner exists; the run counts only what its
    // own lines cause.
    app.dispatch([] { db::throwUsage("Antes do roteiro."); });
    ScenarioRunner runner(app);
    runner.addForm(*w.form);
    EXPECT_TRUE(runner.run("form F_Janela\nshow\n").ok());
}
