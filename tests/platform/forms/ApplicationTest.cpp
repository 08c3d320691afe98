/*
 * Exercises the headless application through the test fixture. dispatch runs a callable and
 * returns false when it throws. db::Abort leaves nothing behind, and any other error becomes
 * either a recorded error box or a call to the installed onException handler. Message boxes and
 * modal forms take answers given beforehand with answerMessage and answerModal, and each answer
 * serves one call, so a test gives the answer before the call that uses it. The active language of
 * a LangDispatcher picks box titles, button words and conversion texts, and it also switches the
 * captions of every form whose Translator registered with it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/db/ConversionError.h"
#include "platform/db/DateTime.h"
#include "platform/db/Error.h"
#include "platform/db/Variant.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "platform/forms/Menu.h"
#include "platform/forms/Translation.h"
#include "platform/forms/UserInput.h"
#include "tests/platform/forms/TestSupport.h"

using namespace forms;

TEST(Application, AbortIsSilentOtherErrorsReachTheInstalledHandlerOrAnErrorBox) {
    formstest::Fixture fx;
    // Abort is the silent cancel: dispatch reports failure by returning false but records no
    // message box.
    EXPECT_FALSE(fx.app.dispatch([] { throw db::Abort(); }));
    EXPECT_TRUE(fx.app.messages().empty());

    // Any other db::Error, with no handler installed, becomes an Error box whose text is the
    // error's message as given and whose title is the Portuguese default.
    fx.app.dispatch(
        [] { throw db::Error(db::ErrorKind::Database, "ORA-00942: table or view does not exist"); });
    ASSERT_EQ(1u, fx.app.messages().size());
    EXPECT_EQ(MessageKind::Error, fx.app.messages()[0].kind);
    EXPECT_EQ("Erro", fx.app.messages()[0].title);
    EXPECT_EQ("ORA-00942: table or view does not exist", fx.app.messages()[0].text);

    std::string seen;
    // Once a handler is installed it receives the exception instead of a box, so the count stays
    // at the one box recorded earlier.
    fx.app.onException = [&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            seen = ex.what();
        }
    };
    fx.app.dispatch([] { throw std::runtime_error("falhou"); });
    EXPECT_EQ("falhou", seen);
    EXPECT_EQ(1u, fx.app.messages().size());
}

TEST(Application, MessageBoxesTakeTheWordsOfTheActiveLanguageAndTheGivenAnswers) {
    formstest::Fixture fx;
    LangDispatcher dispatcher;
    fx.app.setDispatcher(&dispatcher);
    // The answer is given before the box is shown, and the box returns it as its modal result.
    fx.app.answerMessage(ModalResult::No);
    EXPECT_EQ(ModalResult::No, fx.app.messageBox(MessageKind::Confirmation, "Deseja excluir registro?",
                                                 MessageButtons::YesNo));
    // Spanish has button words but no Confirmation title, so the next box keeps the Portuguese
    // title with Spanish buttons.
    dispatcher.setActiveLanguage(Spanish);
    fx.app.answerMessage(ModalResult::Cancel);
    EXPECT_EQ(ModalResult::Cancel,
              fx.app.messageBox(MessageKind::Confirmation, "Dados alterados. Deseja gravar o registro?",
                                MessageButtons::YesNoCancel));
    dispatcher.setActiveLanguage(English);
    fx.app.messageBox(MessageKind::Warning, "Almoxarifado inexistente");
    // Collects the three boxes in the order they were shown, each with the words of the language
    // active at that moment.
    auto m = fx.app.takeMessages();
    ASSERT_EQ(3u, m.size());
    EXPECT_EQ("Confirmação", m[0].title);
    EXPECT_EQ((std::vector<std::string>{"&Sim", "&Não"}), m[0].buttons);
    EXPECT_EQ("Confirmação", m[1].title);  // no Spanish entry: the Portuguese one stays
    EXPECT_EQ((std::vector<std::string>{"&Si", "&No", "Cancela"}), m[1].buttons);
    EXPECT_EQ("Warning", m[2].title);
    EXPECT_EQ((std::vector<std::string>{"OK"}), m[2].buttons);

    // A question nobody answered is an error of the run, not a silent default.
    EXPECT_FALSE(
        fx.app.dispatch([&] { fx.app.messageBox(MessageKind::Confirmation, "?", MessageButtons::YesNo); }));
    // A Yes answer does not fit a box with only an OK button, so this dispatch fails as well.
    fx.app.answerMessage(ModalResult::Yes);
    EXPECT_FALSE(fx.app.dispatch([&] { fx.app.messageBox(MessageKind::Information, "Só OK"); }));
}

// Values that do not convert are told in the screen's language, whoever shows the error.
TEST(Application, ConversionMessagesFollowTheActiveLanguage) {
    formstest::Fixture fx;
    LangDispatcher dispatcher;
    fx.app.setDispatcher(&dispatcher);
    // Each case pairs a language, an action that fails to convert, and the text expected on the
    // resulting error box.
    struct Case {
        int language;
        std::function<void()> fail;
        std::string shown;
    };
    const Case cases[] = {
        {Portuguese, [] { db::DateTime::parse("31/02/2026"); }, "'31/02/2026' não é uma data válida"},
        {Spanish, [] { db::DateTime::parse("31/02/2026"); }, "'31/02/2026' no es una fecha válida"},
        {English, [] { db::DateTime::parse("31/02/2026"); }, "'31/02/2026' is not a valid date"},
        {Portuguese, [] { (void)db::Variant("dez").asInteger(); }, "'dez' não é um número inteiro válido"},
        {Spanish, [] { (void)db::Variant("1,2,3").asFloat(); }, "'1,2,3' no es un número válido"},
        {English, [] { (void)db::Variant("dez").asFloat(); },
         "Could not convert 'dez' (text) to a decimal number"},
        {Portuguese, [] { db::DateTime::fromDate(2026, 2, 30); }, "'30/02/2026' não é uma data válida"},
        {Portuguese, [] { db::DateTime::fromParts(2026, 1, 1, 25, 0, 0); }, "Hora inválida"},
        // Another number keeps the texts in the last language.
        {7, [] { db::DateTime::parse("x"); }, "'x' não é uma data válida"},
    };
    std::string seen;
    for (const Case& c : cases) {
        dispatcher.setActiveLanguage(c.language);
        // Each failure is reported, and the newest box at the back of the list carries the
        // translated text while earlier boxes stay recorded.
        EXPECT_FALSE(fx.app.dispatch(c.fail));
        ASSERT_FALSE(fx.app.messages().empty());
        EXPECT_EQ(c.shown, fx.app.messages().back().text);
    }
    // The installed handler (the error dialog) gets the message in the language as well.
    fx.app.onException = [&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const db::ConversionError& ex) {
            seen = ex.what();
        }
    };
    dispatcher.setActiveLanguage(Portuguese);
    // what() is rendered in the active language, here Portuguese, and names the field passed as
    // the third argument.
    fx.app.dispatch([] { throw db::ConversionError(db::Wanted::Number, "abc", "QUANTIDADE", "English"); });
    EXPECT_EQ("'abc' não é um número válido para o campo QUANTIDADE", seen);
}

TEST(Application, ModalFormsRunTheScriptedAnswerAndReturnTheirResult) {
    formstest::Fixture fx;
    // The form's name is the key answerModal matches, so the script given below runs when this
    // form is shown modally.
    auto dialog = createForm<Form>("F_PesquisaGlobal5");
    auto& ok = dialog->add<Button>("B_OK");
    ok.setModalResult(ModalResult::Ok);
    auto& word = dialog->add<Edit>("Word_Search");
    std::vector<std::string> events;
    dialog->onShow = [&](Form&) { events.push_back("show"); };
    dialog->onClose = [&](Form&, CloseAction&) { events.push_back("close"); };

    // The script runs while the form is modal. Typing fills the edit, and clicking the button
    // whose modal result is Ok ends the modal run with that result.
    fx.app.answerModal("F_PesquisaGlobal5", [&](Form& f) {
        user::type(word, "parafuso");
        user::click(f.component<Button>("B_OK"));
    });
    // showModal fires onShow, runs the script, then closes the form, firing onClose and leaving it
    // hidden.
    EXPECT_EQ(ModalResult::Ok, dialog->showModal());
    EXPECT_FALSE(dialog->visible());
    EXPECT_EQ("parafuso", word.text());
    EXPECT_EQ((std::vector<std::string>{"show", "close"}), events);

    fx.app.answerModal("F_PesquisaGlobal5", [](Form&) {});  // left open: closed as by its close box
    EXPECT_EQ(ModalResult::Cancel, dialog->showModal());
    // With no answer left the call throws db::Error, and the form still ends hidden.
    EXPECT_THROW(dialog->showModal(), db::Error);  // no answer given
    EXPECT_FALSE(dialog->visible());
    // Both scripted answers were consumed by the two earlier showModal calls.
    EXPECT_TRUE(fx.app.allAnswersUsed());
}

TEST(Application, CloseQueryAndCloseActionDecideWhetherTheWindowCloses) {
    formstest::Fixture fx;
    auto form = createForm<Form>("F_Detalhe");
    bool allow = false;
    CloseAction action = CloseAction::None;
    int closes = 0;
    // onCloseQuery can veto the close, and onClose then picks the action. CloseAction::None keeps
    // the window visible even when the close is allowed.
    form->onCloseQuery = [&](Form&, bool& can) { can = allow; };
    form->onClose = [&](Form&, CloseAction& a) {
        ++closes;
        a = action;
    };
    form->show();
    // Vetoed by onCloseQuery: onClose does not run, so closes is still zero here.
    form->close();
    EXPECT_TRUE(form->visible());
    allow = true;
    form->close();
    EXPECT_TRUE(form->visible());  // close action None
    action = CloseAction::Hide;
    form->close();
    form->close();  // a second close has no further effect
    EXPECT_FALSE(form->visible());
    // Only two onClose calls happened: the vetoed first close never reached it, and closing an
    // already hidden form does nothing.
    EXPECT_EQ(2, closes);

    // A window that frees itself on close goes once the event is over.
    auto owned = createForm<Form>("F_Legenda");
    Form* raw = owned.get();
    bool destroyed = false;
    raw->onDestroy = [&](Form&) { destroyed = true; };
    raw->onClose = [](Form&, CloseAction& a) { a = CloseAction::Free; };
    // The application takes ownership away from the unique pointer so that the Free action can
    // destroy the form. raw stays usable only until then.
    fx.app.adoptForm(FormPtr<Form>(owned.release()));
    raw->show();
    // Inside a dispatch the Free is deferred, so the form is still alive right after close. It is
    // destroyed once the dispatched call returns.
    fx.app.dispatch([&] {
        raw->close();
        EXPECT_FALSE(destroyed);
    });
    EXPECT_TRUE(destroyed);
}

TEST(Application, BusyCursorIsRestoredAlsoOnFailure) {
    formstest::Fixture fx;
    fx.app.dispatch([&] {
        // BusyCursor sets the hourglass for its scope. Its destructor runs while the exception
        // unwinds, so the failure still restores the default cursor.
        BusyCursor busy;
        EXPECT_EQ(Cursor::Hourglass, fx.app.cursor());
        throw db::Error(db::ErrorKind::Database, "falha");
    });
    EXPECT_EQ(Cursor::Default, fx.app.cursor());
}

TEST(Translation, TheDispatcherSwitchesEveryRegisteredFormAndEmptyCellsKeepThePortugueseText) {
    formstest::Fixture fx;
    LangDispatcher dispatcher;
    // Each form gets a Translator whose cells are given in the order Portuguese, Spanish, English
    // for a caption, a hint, a menu caption and a free text, and the Translator registers with the
    // shared dispatcher.
    auto makeForm = [&](const std::string& name) {
        auto form = createForm<Form>(name);
        auto& novo = form->add<Button>("B_Novo");
        novo.setCaption("&Novo");
        auto& menu = form->addComponent<PopupMenu>("PopupMenu1");
        menu.add("Sair1", "&Sair");
        auto& t = form->addComponent<Translator>("siLang_" + name);
        t.add("B_Novo", TranslatedProp::Caption, {"&Novo", "&Nuevo", "&New"});
        // The empty Spanish and English cells leave the hint in Portuguese whatever language is
        // active.
        t.add("B_Novo", TranslatedProp::Hint, {"Cria um novo registro", "", ""});
        t.add("Sair1", TranslatedProp::Caption, {"&Sair", "&Salir", "E&xit"});
        // IDS_0 names no component. It is a text read back through translator()->text, and its
        // Portuguese cell ends with a space.
        t.addText("IDS_0", {"Listagem ", "Listado", "Report"});
        t.setDispatcher(&dispatcher);
        return form;
    };
    auto list = makeForm("F_EntryGrid5");
    dispatcher.setActiveLanguage(English);
    auto detail = makeForm("F_DetailGrid2");  // a form registered later takes the active language
    EXPECT_EQ("&New", detail->component<Button>("B_Novo").caption());

    dispatcher.setActiveLanguage(Spanish);
    for (Form* f : {list.get(), detail.get()}) {
        EXPECT_EQ("&Nuevo", f->component<Button>("B_Novo").caption());
        EXPECT_EQ("Cria um novo registro", f->component<Button>("B_Novo").hint());
        EXPECT_EQ("&Salir", f->component<MenuItem>("Sair1").caption());
        EXPECT_EQ("Listado", f->translator()->text("IDS_0"));
    }
    // Destroying the form unregisters its Translator, leaving one registered with the dispatcher.
    detail.reset();
    EXPECT_EQ(1, dispatcher.translatorCount());
    dispatcher.setActiveLanguage(Portuguese);
    EXPECT_EQ("&Novo", list->component<Button>("B_Novo").caption());
    dispatcher.setActiveLanguage(7);  // kept, but no text changes
    EXPECT_EQ(7, dispatcher.activeLanguage());
    EXPECT_EQ("&Novo", list->component<Button>("B_Novo").caption());
    // With language 7 active, the box word for Yes is still the Portuguese one.
    EXPECT_EQ("&Sim", dispatcher.buttonWord(ModalResult::Yes));
}
