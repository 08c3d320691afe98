/*
 * Tests data-aware controls bound by field name through a DataSource to a two-row query: they show
 * the current record, follow the cursor and write edits back. The DataAware fixture opens the
 * query, builds DataForm and binds every control in SetUp before showing the form, so each TEST_F
 * starts on the first row with no edit pending. Text controls write to their field when the focus
 * leaves, on updateRecord, or on post, while check boxes, radio groups and lookup combos write at
 * once. The lifetime tests destroy a source before its controls, and a query before its source.
 */
#include <gtest/gtest.h>

#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/forms/DataControls.h"
#include "platform/forms/Form.h"
#include "platform/forms/UserInput.h"
#include "tests/platform/forms/TestSupport.h"

using namespace forms;

namespace {

// Row 1 has PRIORIDADE '1' and TIPO 1. Row 2 has PRIORIDADE '0', TIPO 2 and a null OBSERVACAO,
// which the memo shows as empty text.
const char* kRows =
    "select 1 CODIGO, 'Ana' NOME, 'S' APROVADO, '1' PRIORIDADE, 1 TIPO, to_date('15/03/2024','dd/mm/yyyy') "
    "DATA, "
    "'linha' OBSERVACAO from dual union all "
    "select 2, 'Bruno', 'N', '0', 2, to_date('16/03/2024','dd/mm/yyyy'), null from dual";

struct DataForm {
    explicit DataForm(db::Query& query) { DS.setDataset(&query); }
    FormPtr<Form> form = createForm<Form>("F_Detalhe");
    DataSource& DS = form->addComponent<DataSource>("DS_MainTable");
    DBEdit& code = form->add<DBEdit>("DBEdit1");
    DBText& name = form->add<DBText>("DBTxtEmpresa");
    DBEdit& nameEdit = form->add<DBEdit>("DBEdit2");
    DBDateEdit& date = form->add<DBDateEdit>("DBDateEditData");
    DBMemo& memo = form->add<DBMemo>("DBMemo1");
    DBCheckBox& check = form->add<DBCheckBox>("DBCheckBox1");
    DBRadioGroup& type = form->add<DBRadioGroup>("DBRadioGroupTipo");
};

}  // namespace

class DataAware : public ::testing::Test {
  protected:
    formstest::Fixture fx;
    // Member order matters: fx must exist before the query is opened through it, and query before
    // f takes a reference to it.
    std::unique_ptr<db::Query> query = fx.open(kRows);
    DataForm f{*query};

    void SetUp() override {
        f.code.bind(&f.DS, "CODIGO");
        f.name.bind(&f.DS, "NOME");
        f.nameEdit.bind(&f.DS, "NOME");
        f.date.bind(&f.DS, "DATA");
        f.memo.bind(&f.DS, "OBSERVACAO");
        // The check box stores "1" when checked and "0" otherwise, so row 1's '1' shows as
        // checked.
        f.check.setValues("1", "0");
        f.check.bind(&f.DS, "PRIORIDADE");
        f.type.setItems({"Estoque", "Aplicação Direta"});
        // Item i stands for stored value i of this list, so TIPO 1 is item 0 and TIPO 2 is item 1.
        f.type.setValues({"1", "2"});
        f.type.bind(&f.DS, "TIPO");
        f.form->show();
    }
};

TEST_F(DataAware, ControlsShowTheCurrentRecordAndFollowTheCursor) {
    EXPECT_EQ("1", f.code.text());
    EXPECT_EQ("Ana", f.name.caption());
    EXPECT_EQ("15/03/2024", f.date.text());
    EXPECT_TRUE(f.check.checked());
    EXPECT_EQ(0, f.type.itemIndex());
    query->next();
    EXPECT_EQ("2", f.code.text());
    EXPECT_EQ("Bruno", f.name.caption());
    EXPECT_EQ("", f.memo.text());
    EXPECT_FALSE(f.check.checked());
    EXPECT_EQ(1, f.type.itemIndex());
    // A closed dataset leaves text controls empty and the radio group with no item, -1.
    query->close();
    EXPECT_EQ("", f.code.text());
    EXPECT_EQ("", f.name.caption());
    EXPECT_EQ(-1, f.type.itemIndex());
}

TEST_F(DataAware, TypedTextReachesTheFieldWhenTheFocusLeavesAndDescriptionsRefresh) {
    user::type(f.nameEdit, "Carla");
    EXPECT_EQ(db::DatasetState::Edit, query->state());
    EXPECT_EQ("Ana", query->fieldByName("NOME").asString());  // not yet: the focus is still there
    user::press(*f.form, {vk::Tab});
    EXPECT_EQ("Carla", query->fieldByName("NOME").asString());
    // The DBText bound to the same field shows the new value once the edit has written it.
    EXPECT_EQ("Carla", f.name.caption());
    // Cancel discards the edit, and the edit control shows the field's old value again.
    query->cancel();
    EXPECT_EQ("Ana", f.nameEdit.text());
}

TEST_F(DataAware, TextThatDoesNotConvertGivesTheConversionErrorAndKeepsTheFocus) {
    // The failed conversion on Tab shows an error box naming the text, keeps the focus on the code
    // edit, and leaves the field at 1.
    user::type(f.code, "abc");
    user::press(*f.form, {vk::Tab});
    ASSERT_EQ(1u, fx.app.messages().size());
    EXPECT_EQ(MessageKind::Error, fx.app.messages()[0].kind);
    EXPECT_NE(std::string::npos, fx.app.messages()[0].text.find("abc"));
    EXPECT_EQ(&f.code, f.form->activeControl());
    EXPECT_EQ(1, query->fieldByName("CODIGO").asInteger());

    user::type(f.date, "31/02/2024");  // the code still refuses to let the focus go
    EXPECT_EQ(&f.code, f.form->activeControl());
    // Each refused attempt to leave adds another error box.
    EXPECT_EQ(2u, fx.app.messages().size());
    EXPECT_EQ("abc", f.code.text());
    // With a valid code the focus can move. The invalid date then fails on its own Tab, giving the
    // third box and keeping the focus on the date.
    f.code.setTextFromUser("7");
    user::type(f.date, "31/02/2024");
    user::press(*f.form, {vk::Tab});
    EXPECT_EQ(3u, fx.app.messages().size());
    EXPECT_EQ(&f.date, f.form->activeControl());
}

TEST_F(DataAware, DateEditStoresTheDateWithoutTimeAndEmptyAsNull) {
    user::type(f.date, "01/04/2024");
    user::press(*f.form, {vk::Tab});
    EXPECT_EQ(db::DateTime::fromDate(2024, 4, 1), query->fieldByName("DATA").asDateTime());
    // Emptying the text and then moving the focus writes null, not an empty date.
    user::type(f.date, "");
    f.date.setTextFromUser("");
    f.form->focusControl(&f.memo);
    EXPECT_TRUE(query->fieldByName("DATA").isNull());
}

TEST_F(DataAware, CheckBoxAndRadioGroupWriteTheirStoredValuesAtOnce) {
    // The click writes the unchecked value "0" at once, without waiting for the focus to leave.
    user::click(f.check);
    EXPECT_EQ("0", query->fieldByName("PRIORIDADE").asString());
    EXPECT_FALSE(f.check.checked());
    int clicks = 0;
    f.type.onClick = [&](Control&) { ++clicks; };
    user::choose(f.type, 1);
    EXPECT_EQ(2, query->fieldByName("TIPO").asInteger());
    EXPECT_EQ(1, clicks);
    query->fieldByName("TIPO").setAsString("1");  // code snapping back shows at once
    EXPECT_EQ(0, f.type.itemIndex());
    // A read-only group ignores the choice, so TIPO stays 1.
    f.type.setReadOnly(true);
    user::choose(f.type, 1);
    EXPECT_EQ(1, query->fieldByName("TIPO").asInteger());
}

TEST_F(DataAware, UpdateRecordWritesPendingTextsBeforeAPost) {
    user::type(f.memo, "nova observação");
    // updateRecord moves the memo's pending text into the field, so the post that follows stores
    // it.
    f.DS.updateRecord();
    query->post();
    EXPECT_EQ("nova observação", query->fieldByName("OBSERVACAO").asString());
    EXPECT_TRUE(query->updatesPending());
}

TEST(LookupCombo, ChoosingARowMovesTheListOrWritesTheKey) {
    formstest::Fixture fx;
    auto companies = fx.open(
        "select 1 CODIGO_EMPRESA, '( 01) Matriz' RAZAO_SOCIAL from dual union all "
        "select 0, '<Todos>' from dual");
    auto record = fx.open("select 0 CODIGO_EMPRESA from dual");
    auto form = createForm<Form>("F_Lista");
    auto& DS_Empresa = form->addComponent<DataSource>("DS_Empresa", companies.get());
    auto& DS = form->addComponent<DataSource>("DS_MainTable", record.get());
    auto& box = form->add<DBLookupComboBox>("DBComboBoxEmpresa");
    auto& bound = form->add<DBLookupComboBox>("DBLookupEmpresa");
    // setList gives the list source, key field and display field. box is unbound, so choosing
    // moves the companies cursor, while bound writes the chosen key into the record's
    // CODIGO_EMPRESA.
    box.setList(&DS_Empresa, "CODIGO_EMPRESA", "RAZAO_SOCIAL");
    bound.setList(&DS_Empresa, "CODIGO_EMPRESA", "RAZAO_SOCIAL");
    bound.bind(&DS, "CODIGO_EMPRESA");
    int closeUps = 0;
    box.onCloseUp = [&](Control&) { ++closeUps; };
    form->show();

    EXPECT_EQ((std::vector<std::string>{"( 01) Matriz", "<Todos>"}), box.items());
    EXPECT_EQ("( 01) Matriz", box.text());
    EXPECT_EQ("<Todos>", bound.text());
    // Choosing row 1 moves companies to it. That row's key 0 becomes keyValue, and onCloseUp runs
    // once.
    user::choose(box, 1);
    EXPECT_EQ(1, companies->recNo());
    EXPECT_EQ(0, box.keyValue().asInteger());
    EXPECT_EQ(1, closeUps);
    // Row 0 carries key 1, which is written into the record at once.
    user::choose(bound, 0);
    EXPECT_EQ(1, record->fieldByName("CODIGO_EMPRESA").asInteger());
}

TEST(DataAwareLifetime, ControlsOutliveADataSourceDestroyedFirst) {
    formstest::Fixture fx;
    auto query = fx.open(kRows);
    auto form = createForm<Form>("F_Detalhe");
    auto& edit = form->add<DBEdit>("DBEdit1");
    auto& grid = form->add<DataGrid>("cxGrid1DBTableView1");
    {
        // Leaving the block destroys this local source before the controls bound to it, and the
        // grid and edit drop their link.
        DataSource source(form.get(), "DS_Local", query.get());
        edit.bind(&source, "NOME");
        grid.bind(&source);
        EXPECT_EQ("Ana", edit.text());
    }
    EXPECT_EQ(nullptr, grid.dataSource());
    EXPECT_EQ(0, grid.rowCount());
    query->next();  // nothing left listening
    form.reset();   // the controls unbind from nothing
}

TEST_F(DataAware, APostTakesTheTextStillBeingTyped) {
    f.nameEdit.setFocus();
    user::type(f.nameEdit, "Carla");  // the focus has not left the edit
    // Posting while the focus is still in the edit first writes the edit's text into NOME.
    query->post();
    EXPECT_EQ("Carla", query->fieldByName("NOME").asString());
    EXPECT_EQ("Carla", f.nameEdit.text());
}

TEST(DataAwareLifetime, ASourceOutlivesTheQueryItShows) {
    formstest::Fixture fx;
    auto form = createForm<Form>("F_Vida");
    auto& source = form->addComponent<DataSource>("DS");
    auto& edit = form->add<DBEdit>("DBEdit1");
    edit.bind(&source, "CODIGO");
    {
        // The query dies at the end of this block while the source lives on. The source then
        // clears its dataset, and the edit shows empty text.
        auto query = fx.open(kRows);
        source.setDataset(query.get());
        EXPECT_EQ("1", edit.text());
    }  // a form's query member goes before the components its base owns
    EXPECT_EQ(source.dataset(), nullptr);
    EXPECT_EQ("", edit.text());
}

TEST_F(DataAware, RadioGroupShowsNoItemForAnEmptyOrUnknownValueAndClicksOnlyWhenTheChoiceChanges) {
    f.type.setColumns(2);
    f.type.setShowBorder(false);
    f.type.setTabStop(false);
    db::Field& TIPO = query->fieldByName("TIPO");
    query->edit();
    // Null and the unknown 3 show no item (-1), while 2 maps to item 1.
    for (auto [value, index] : {std::pair{db::Variant(), -1}, {db::Variant(3), -1}, {db::Variant(2), 1}}) {
        TIPO.setValue(value);
        EXPECT_EQ(index, f.type.itemIndex()) << value.asString();
    }
    std::vector<int> clicks;
    f.type.onClick = [&](Control&) { clicks.push_back(f.type.itemIndex()); };
    user::choose(f.type, 1);  // already chosen
    EXPECT_TRUE(clicks.empty());
    user::choose(f.type, 0);
    EXPECT_EQ("1", TIPO.asString());
    EXPECT_EQ((std::vector<int>{0}), clicks);  // the handler sees the new choice

    // A handler that refuses the choice puts the value back and cancels silently.
    f.type.onClick = [&](Control&) {
        if (f.type.itemIndex() != 0) return;
        TIPO.setAsString("2");
        throw db::Abort();
    };
    // Choosing item 1 first makes the later choice of item 0 a change, so it reaches the handler.
    user::choose(f.type, 1);
    EXPECT_FALSE(user::choose(f.type, 0));
    EXPECT_EQ(2, TIPO.asInteger());
    EXPECT_EQ(1, f.type.itemIndex());
    EXPECT_TRUE(fx.app.messages().empty());

    // Not a tab stop: Tab passes it by, a click still reaches it.
    f.check.setFocus();
    user::press(*f.form, {vk::Tab});
    EXPECT_EQ(&f.code, f.form->activeControl());  // past the group, round to the first
    EXPECT_TRUE(user::choose(f.type, 1));
    EXPECT_EQ(&f.type, f.form->activeControl());
}

TEST_F(DataAware, AMemoTakesNoMoreThanItsMaximumLength) {
    // The maximum counts characters: twelve typed keep ten, and Return adds nothing once the memo
    // is full.
    f.memo.setMaxLength(10);
    user::type(f.memo, "0123456789AB");
    EXPECT_EQ("0123456789", f.memo.text());
    user::press(*f.form, {vk::Return}, U'\r');  // no room for a new line either
    EXPECT_EQ("0123456789", f.memo.text());
    // The typed text replaces the old one, and the carriage return is stored as a line feed.
    user::type(f.memo, "çãõ\rfim");
    EXPECT_EQ("çãõ\nfim", f.memo.text());  // characters, not bytes
    f.DS.updateRecord();
    EXPECT_EQ("çãõ\nfim", query->fieldByName("OBSERVACAO").asString());
}
