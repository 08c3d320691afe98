/*
 * Exercises the shared window templates that screens derive from: Escape closing, Enter moving the
 * focus between fields, memos and grid columns, the components and texts each template carries,
 * and the consult template's Localiza and title-click resort. The Enter and Escape tests loop over
 * singleTemplates, which builds each template through one Maker, so the same scenario runs against
 * each; memoKeepsEnter marks the templates where a memo keeps Enter as a newline. Every test first
 * builds a formstest::Fixture, whose app records the modal answers, messages, cursor changes and
 * processMessages calls that the assertions read back.
 */
#include <gtest/gtest.h>

#include <functional>

#include "framework/C_Consult_Form5.h"
#include "framework/C_Form.h"
#include "framework/C_Form5.h"
#include "platform/db/Error.h"
#include "platform/forms/UserInput.h"
#include "tests/platform/forms/TestSupport.h"

using namespace forms;

namespace {

using Maker = std::function<FormPtr<Form>()>;

// One template under test: the form name that answerModal matches its modal run by, a factory that
// hands the concrete form over as a FormPtr<Form>, and whether Enter typed in a memo stays in the
// memo.
struct Template {
    const char* name;
    Maker make;
    bool memoKeepsEnter;
};

std::vector<Template> singleTemplates() {
    // release followed by rewrapping moves ownership from the typed pointer to the base pointer,
    // so the form is destroyed only once; each name must be the form's own name or answerModal
    // would not catch its modal run.
    return {
        {"F_Single_Form", [] { return FormPtr<Form>(createForm<TF_Single_Form>().release()); }, false},
        {"F_Single_Form5", [] { return FormPtr<Form>(createForm<TF_Single_Form5>().release()); }, true},
        {"F_Consult_Form5", [] { return FormPtr<Form>(createForm<TF_Consult_Form5>().release()); }, true},
    };
}

// Returns "-" when no control has the focus, so the assertions can compare plain strings even
// then.
std::string focusedName(const Form& form) {
    return form.activeControl() ? form.activeControl()->name() : "-";
}

}  // namespace

TEST(BaseWindows, EscapeClosesEveryWindowDerivedFromTheSingleTemplates) {
    for (const Template& t : singleTemplates()) {
        SCOPED_TRACE(t.name);
        formstest::Fixture fx;
        FormPtr<Form> form = t.make();
        form->add<Edit>("Edit1");
        int closes = 0;
        form->onClose = [&](Form&, CloseAction&) { ++closes; };
        // The handler runs inside showModal; pressing Escape there must hide the form before
        // showModal returns Cancel.
        fx.app.answerModal(t.name, [](Form& f) {
            user::press(f, {vk::Escape});
            EXPECT_FALSE(f.visible());
        });
        EXPECT_EQ(ModalResult::Cancel, form->showModal());
        EXPECT_EQ(1, closes);  // the older template closes twice; the second has no effect
    }
}

TEST(BaseWindows, EnterMovesToTheNextFieldAndOnlyTheNewerGenerationLeavesItToAMemo) {
    for (const Template& t : singleTemplates()) {
        SCOPED_TRACE(t.name);
        formstest::Fixture fx;
        FormPtr<Form> form = t.make();
        auto& panel = form->add<Panel>("Panel1");
        auto& edit = panel.add<Edit>("DBEdit1");
        auto& memo = panel.add<Memo>("DBMemo1");
        form->add<Edit>("DBEdit5");
        form->show();
        // The edit is the first control created inside the panel, so it receives the focus when
        // the form is shown.
        ASSERT_EQ(&edit, form->activeControl());
        edit.setText("12");
        user::press(*form, {vk::Return});
        EXPECT_EQ("12", edit.text());  // swallowed, not typed
        // Enter moved the focus from the edit to the memo, the next control in creation order.
        ASSERT_EQ("DBMemo1", focusedName(*form));
        user::type(memo, "a");
        user::press(*form, {vk::Return});
        // Newer templates leave Enter to the memo as a newline and keep the focus there; the older
        // one moves on to DBEdit5 and types nothing.
        if (t.memoKeepsEnter) {
            EXPECT_EQ("DBMemo1", focusedName(*form));
            EXPECT_EQ("a\n", memo.text());
        } else {
            EXPECT_EQ("DBEdit5", focusedName(*form));
            EXPECT_EQ("a", memo.text());
        }
    }
}

TEST(BaseWindows, EnterInThePlainGridsLastColumnGoesBackToTheFirstAndKeepsTheFocus) {
    for (const Template& t : singleTemplates()) {
        SCOPED_TRACE(t.name);
        formstest::Fixture fx;
        // Three columns, A, B and C, so the grid's focused column runs from 0 to 2.
        auto query = fx.open("select 1 A, 2 B, 3 C from dual");
        FormPtr<Form> form = t.make();
        auto& DS = form->addComponent<DataSource>("DataSource1", query.get());
        auto& grid = form->add<DataGrid>("DBGrid1", ControlKind::DataGrid);
        grid.bind(&DS);
        form->add<Edit>("Edit1");
        form->show();
        ASSERT_EQ(&grid, form->activeControl());
        // Two Enters step from column 0 to column 2; the third wraps back to 0 instead of leaving
        // the grid for Edit1.
        user::press(*form, {vk::Return});
        user::press(*form, {vk::Return});
        EXPECT_EQ(2, grid.focusedColumn());
        user::press(*form, {vk::Return});
        EXPECT_EQ(0, grid.focusedColumn());
        EXPECT_EQ(&grid, form->activeControl());
    }
}

TEST(BaseWindows, TheTemplatesCarryTheirComponentsAndTexts) {
    formstest::Fixture fx;
    auto older = createForm<TF_Single_Form>();
    auto newer = createForm<TF_Single_Form5>();
    auto consult = createForm<TF_Consult_Form5>();
    for (Form* f : {static_cast<Form*>(older.get()), static_cast<Form*>(newer.get()),
                    static_cast<Form*>(consult.get())}) {
        // These properties are checked on all three templates; the texts and sizes that differ
        // between them follow the loop.
        EXPECT_EQ("<Inserir um Título>", f->caption());
        auto& strip = f->component<Panel>("Panel_ToolBar");
        EXPECT_EQ(37, strip.height());
        EXPECT_EQ(colors::White, strip.color());
        EXPECT_EQ(Align::Top, strip.align());
        EXPECT_EQ(5, f->component<Panel>("Panel_TopToolBar").height());
        EXPECT_TRUE(f->keyPreview());
        auto& sair = f->component<SpeedButton>("B_Sair");
        EXPECT_EQ("&Sair", sair.caption());
        EXPECT_EQ(colors::Navy, sair.fontColor());
        EXPECT_TRUE(sair.fontStyle().bold);
        EXPECT_EQ(KeyStroke::parse("Esc"), f->component<MenuItem>("Sair1").shortcut());
        EXPECT_EQ(&f->component<PopupMenu>("PopupMenu3"), f->popupMenu());
    }
    // The older template's hint and menu caption are in Spanish, while its button caption is in
    // Portuguese.
    EXPECT_EQ("Cerra la pantalla", older->B_Sair.hint());
    EXPECT_EQ("&Salir", older->Sair1.caption());
    EXPECT_EQ(80, older->B_Sair.width());
    EXPECT_EQ(BorderStyle::Sizeable, older->borderStyle());
    EXPECT_EQ("Fechar a tela", newer->B_Sair.hint());
    EXPECT_EQ("&Sair", newer->Sair1.caption());
    EXPECT_EQ(65, newer->B_Sair.width());
    EXPECT_FALSE(newer->maximizeButton());
    EXPECT_EQ("Fechar a janela", consult->B_Sair.hint());
    EXPECT_TRUE(consult->maximizeButton());
    EXPECT_EQ("&Localizar", consult->B_Localiza.caption());
    EXPECT_EQ("Exibir detalhes do item selecionado", consult->b_detalhe.hint());
    EXPECT_EQ("&Imprime", consult->b_imprime.caption());
    EXPECT_FALSE(consult->b_grafico.visible());
    auto global = createForm<TF_Global_Form>();
    EXPECT_EQ(FormPosition::ScreenCenter, global->position());
    EXPECT_EQ(BorderStyle::Single, global->borderStyle());
}

TEST(BaseWindows, CreatingASingleWindowLetsPendingMessagesRun) {
    formstest::Fixture fx;
    int before = fx.app.processMessagesCalls();
    auto older = createForm<TF_Single_Form>();
    auto newer = createForm<TF_Single_Form5>();
    // Creating each of the two single templates runs processMessages exactly once, counted from
    // the fixture's baseline.
    EXPECT_EQ(before + 2, fx.app.processMessagesCalls());
}

TEST(ConsultForm, LocalizaTakesTheFocusAwayRunningTheExitCheck) {
    formstest::Fixture fx;
    auto form = createForm<TF_Consult_Form5>();
    auto& edit = form->add<Edit>("edtDataInicial");
    int exits = 0;
    edit.onExit = [&](Control&) { ++exits; };
    form->show();
    ASSERT_EQ(&edit, form->activeControl());
    // Clicking Localiza clears the focus, which fires the edit's onExit exactly once.
    user::click(form->B_Localiza);
    EXPECT_EQ(nullptr, form->activeControl());
    EXPECT_EQ(1, exits);
}

TEST(ConsultForm, TitleClickAppendsTheMarkersOnceAndThenReplacesOnlyTheOrdering) {
    formstest::Fixture fx;
    auto query = std::make_unique<db::Query>();
    query->sql() << "SELECT * FROM (select 2 CODIGO, 'b' NOME from dual union all select 1, 'c' from dual"
                 << "union all select 3, 'a' from dual)";
    query->open();
    auto form = createForm<TF_Consult_Form5>();
    auto& DS = form->addComponent<DataSource>("DataSource1", query.get());
    auto& grid = form->add<DataGrid>("DBGrid1", ControlKind::DataGrid);
    grid.bind(&DS);
    grid.onTitleClick = [&](DataGrid&, GridColumn& c) { form->CliqueTitulo(c); };
    form->show();

    // The first title click appends a WHERE marker, an ORDER BY marker and an ORDER BY on the
    // clicked column's quoted field after the two lines the query was written with, then reopens
    // the query; code 1 comes first.
    user::titleClick(grid, grid.column(0));
    const auto& lines = query->sql().lines();
    ASSERT_EQ(5u, lines.size());
    EXPECT_EQ("/* Clausula WHERE */", lines[2]);
    EXPECT_EQ("/* Clausula ORDER BY */", lines[3]);
    EXPECT_EQ("ORDER BY \"CODIGO\"", lines[4]);
    EXPECT_TRUE(query->active());
    EXPECT_EQ("1", grid.cellText(0, grid.column(0)));

    user::titleClick(grid, grid.column(1));
    // The second click keeps five lines: only the ORDER BY line is replaced, and no second pair of
    // markers is appended.
    ASSERT_EQ(5u, query->sql().count());
    EXPECT_EQ("/* Clausula ORDER BY */", query->sql()[3]);
    EXPECT_EQ("ORDER BY \"NOME\"", query->sql()[4]);
    EXPECT_EQ("a", grid.cellText(0, grid.column(1)));
    // The transcript shows the hourglass was set during the resort, and the cursor is back to the
    // default afterwards.
    EXPECT_EQ(Cursor::Default, fx.app.cursor());
    auto transcript = fx.app.transcript();
    EXPECT_NE(transcript.end(), std::find(transcript.begin(), transcript.end(), "cursor hourglass"));
}

TEST(ConsultForm, AFailingResortLeavesTheQueryClosedRestoresTheCursorAndShowsTheError) {
    formstest::Fixture fx;
    auto query = std::make_unique<db::Query>();
    query->sql() << "select 1 A from dual";
    query->open();
    auto form = createForm<TF_Consult_Form5>();
    auto& DS = form->addComponent<DataSource>("DataSource1", query.get());
    auto& grid = form->add<DataGrid>("DBGrid1", ControlKind::DataGrid);
    grid.bind(&DS);
    // The field name holds a double quote, which CliqueTitulo doubles inside the quoted
    // identifier, giving an ORDER BY on a column the query does not have.
    GridColumn& column = grid.addColumn("colX", "X", "SEM\"COLUNA");
    grid.onTitleClick = [&](DataGrid&, GridColumn& c) { form->CliqueTitulo(c); };
    form->show();
    // The resort fails, so titleClick reports false; the query stays closed, the cursor is
    // restored and exactly one error message is shown.
    EXPECT_FALSE(user::titleClick(grid, column));
    EXPECT_EQ("ORDER BY \"SEM\"\"COLUNA\"", query->sql()[3]);
    EXPECT_FALSE(query->active());
    EXPECT_EQ(Cursor::Default, fx.app.cursor());
    ASSERT_EQ(1u, fx.app.messages().size());
    EXPECT_EQ(MessageKind::Error, fx.app.messages()[0].kind);
}
