/*
 * Tests CtrlGrid, a container that repeats its child controls in rowCount panels, one record per
 * panel, over a ten-record query. PanelForm builds an eight-panel grid whose controls are bound
 * through one DataSource. panelText and panelValues read what each panel shows, while the bound
 * controls themselves show only the current record. Moving the dataset drives topRecord and
 * panelIndex so that the current record always sits in a visible panel, and clicks and keys on the
 * panels move the dataset, posting any pending edit first.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/forms/Controls.h"
#include "platform/forms/CtrlGrid.h"
#include "platform/forms/DataControls.h"
#include "platform/forms/Form.h"
#include "platform/forms/UserInput.h"
#include "tests/platform/forms/TestSupport.h"

using namespace forms;

namespace {

// Ten records: NUMERO 1..10, NOME "n1".."n10", DATA the 9th of January 2024.
std::string tenRecords() {
    // Joins ten selects with union all, so the query yields the rows in order with zero-based
    // record numbers 0..9.
    std::string sql;
    for (int i = 1; i <= 10; ++i) {
        if (i > 1) sql += " union all ";
        sql += "select " + std::to_string(i) + " NUMERO, 'n" + std::to_string(i) +
               "' NOME, to_date('09/01/2024','dd/mm/yyyy') DATA from dual";
    }
    return sql;
}

struct PanelForm {
    explicit PanelForm(db::Dataset& data) {
        DS.setDataset(&data);
        // A height of 8*25 for eight rows gives the panel height of 25 checked below.
        grid.setBounds(0, 0, 300, 8 * 25);
        grid.setRowCount(8);
        grid.bind(&DS);
        numero.bind(&DS, "NUMERO");
        nome.bind(&DS, "NOME");
        dataEdit.bind(&DS, "DATA");
        titulo.setCaption("Nome:");
        form->show();
    }
    // Members initialize in declaration order. form comes first so every later member can be added
    // to it, and the controls after grid are added to the grid, not to the form.
    FormPtr<Form> form = createForm<Form>("F_Painel");
    DataSource& DS = form->addComponent<DataSource>("DS_Painel");
    Edit& other = form->add<Edit>("Edit1");
    CtrlGrid& grid = form->add<CtrlGrid>("DBCtrlGrid1");
    Label& titulo = grid.add<Label>("Label1");
    DBEdit& numero = grid.add<DBEdit>("DBEdit1");
    DBEdit& nome = grid.add<DBEdit>("DBEdit2");
    DBDateEdit& dataEdit = grid.add<DBDateEdit>("DBDateEdit1");
};

// The NOME shown in every panel, "" past the last record.
std::vector<std::string> shownNames(CtrlGrid& grid, const Control& nome) {
    std::vector<std::string> out;
    // panelText gives "" for panels past the last record, so the list always has rowCount entries.
    for (int p = 0; p < grid.rowCount(); ++p) out.push_back(grid.panelText(p, nome));
    return out;
}

// For example, names(1, 8) yields n1 through n8, the names expected in the first eight panels.
std::vector<std::string> names(int first, int count) {
    std::vector<std::string> out;
    for (int i = first; i < first + count; ++i) out.push_back("n" + std::to_string(i));
    return out;
}

}  // namespace

TEST(CtrlGrid, EightPanelsShowTheirRecordsAndTheCurrentOneStaysInsideWithTheLiveControls) {
    formstest::Fixture fx;
    auto query = fx.open(tenRecords());
    PanelForm f(*query);

    EXPECT_EQ(ControlKind::CtrlGrid, f.grid.kind());
    EXPECT_TRUE(f.grid.isContainer());
    EXPECT_EQ(25, f.grid.panelHeight());
    EXPECT_EQ(names(1, 8), shownNames(f.grid, f.nome));
    // Panel 7 holds record 7, whose NUMERO is 8, because records are zero-based while NUMERO
    // starts at 1.
    EXPECT_EQ("8", f.grid.panelText(7, f.numero));
    EXPECT_EQ("Nome:", f.grid.panelText(5, f.titulo));  // not bound: the same in every panel
    EXPECT_EQ("09/01/2024", f.grid.panelText(2, f.dataEdit));
    EXPECT_EQ(db::Variant(3), f.grid.panelValues(2).at(0));
    // Index 8 is outside the eight panels: recordAt gives -1 and panelValues throws.
    EXPECT_EQ(-1, f.grid.recordAt(8));
    EXPECT_THROW(f.grid.panelValues(8), db::Error);

    struct Step {
        const char* what;
        std::function<void(db::Dataset&)> move;
        int top, panel, records;
    };
    // Each step gives the expected top record, current panel and record count. For example,
    // moveTo(7) lands on panel 7 with top 0, and next() to record 8 must raise the top to 1 to
    // keep the current record inside.
    const Step steps[] = {
        {"to the last panel", [](db::Dataset& d) { d.moveTo(7); }, 0, 7, 10},
        {"one past it scrolls by one", [](db::Dataset& d) { d.next(); }, 1, 7, 10},
        {"the last record", [](db::Dataset& d) { d.last(); }, 2, 7, 10},
        {"back inside moves the panel only", [](db::Dataset& d) { d.moveTo(4); }, 2, 2, 10},
        {"above the first panel scrolls up", [](db::Dataset& d) { d.moveTo(1); }, 1, 0, 10},
        {"the first record", [](db::Dataset& d) { d.first(); }, 0, 0, 10},
        {"an appended record", [](db::Dataset& d) { d.append(); }, 3, 7, 11},
        {"cancelling it fills the last panel again", [](db::Dataset& d) { d.cancel(); }, 2, 7, 10},
        {"a deleted record pulls the panels down", [](db::Dataset& d) { d.remove(); }, 1, 7, 9},
        {"until the records fit", [](db::Dataset& d) { d.remove(); }, 0, 7, 8},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.move(*query);
        EXPECT_EQ(step.top, f.grid.topRecord());
        EXPECT_EQ(step.panel, f.grid.panelIndex());
        EXPECT_EQ(query->recNo(), f.grid.recordAt(f.grid.panelIndex()));
        // The live controls show the current record, the panels their own.
        EXPECT_EQ(query->fieldByName("NOME").asString(), f.nome.text());
        std::vector<std::string> expected;
        for (int p = 0; p < 8; ++p) {
            // Panel p shows record top+p as n(record+1). It is blank past the record count, or
            // when it is the record being inserted, which has no NOME yet.
            const int record = step.top + p;
            const bool inserted = query->state() == db::DatasetState::Insert && record == query->recNo();
            expected.push_back(inserted || record >= step.records ? "" : "n" + std::to_string(record + 1));
        }
        EXPECT_EQ(expected, shownNames(f.grid, f.nome));
    }
    // The two removes took the ten records down to eight.
    EXPECT_EQ(8, query->recordCount());

    // Fewer records than panels: the rest show nothing and cannot be made current.
    auto three = fx.open(
        "select 1 NUMERO, 'a' NOME, null DATA from dual union all "
        "select 2, 'b', null from dual union all select 3, 'c', null from dual");
    // Swapping the dataset resets the top to 0, and panels 3 to 7 have no record.
    f.DS.setDataset(three.get());
    EXPECT_EQ(0, f.grid.topRecord());
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "", "", "", "", ""}), shownNames(f.grid, f.nome));
    // The click on empty panel 6 is accepted, but the current record stays at 0.
    EXPECT_TRUE(user::clickPanel(f.grid, 6));
    EXPECT_EQ(0, three->recNo());
    // Closing leaves no current panel: panelIndex and recordAt become -1 and the panels show empty
    // text.
    three->close();
    EXPECT_EQ(-1, f.grid.panelIndex());
    EXPECT_EQ(-1, f.grid.recordAt(0));
    EXPECT_EQ("", f.grid.panelText(0, f.nome));
}

TEST(CtrlGrid, AClickOnAPanelPostsTheRecordBeingTypedAndMakesThePanelsRecordCurrent) {
    formstest::Fixture fx;
    auto query = fx.open(tenRecords());
    PanelForm f(*query);

    // Typing puts the dataset in edit. The click on panel 3 posts that edit before moving, so
    // "typed" lands in record 0.
    ASSERT_TRUE(user::type(f.nome, "typed"));
    EXPECT_TRUE(query->editing());
    ASSERT_TRUE(user::clickPanel(f.grid, 3));
    EXPECT_EQ(3, query->recNo());
    EXPECT_FALSE(query->editing());
    EXPECT_TRUE(f.grid.focused());
    EXPECT_EQ("typed", f.grid.panelText(0, f.nome));  // written into its record on the way out
    EXPECT_EQ("n4", f.nome.text());
    EXPECT_EQ("4", f.numero.text());

    // With the focus on the panels the keys move the record.
    ASSERT_TRUE(user::press(*f.form, {vk::Down}));
    EXPECT_EQ(4, query->recNo());
    // PageDown moves by the eight panels, clamped to the last record: 4+8 passes 9, so it stops at
    // 9 with top 2. PageUp then goes to 9-8 = 1, and the top follows to 1.
    ASSERT_TRUE(user::press(*f.form, {vk::PageDown}));
    EXPECT_EQ(9, query->recNo());
    EXPECT_EQ(2, f.grid.topRecord());
    ASSERT_TRUE(user::press(*f.form, {vk::PageUp}));
    EXPECT_EQ(1, query->recNo());
    EXPECT_EQ(1, f.grid.topRecord());
    ASSERT_TRUE(user::press(*f.form, {vk::Up}));
    EXPECT_EQ(0, query->recNo());

    // A control whose exit handler refuses keeps the record and the focus.
    f.nome.onExit = [](Control&) { throw db::Abort(); };
    ASSERT_TRUE(user::focus(f.nome));
    EXPECT_FALSE(user::clickPanel(f.grid, 5));
    EXPECT_EQ(0, query->recNo());
    EXPECT_TRUE(f.nome.focused());

    // A hidden or disabled panel takes no click.
    f.nome.onExit = nullptr;
    f.grid.setEnabled(false);
    EXPECT_FALSE(user::clickPanel(f.grid, 5));
    EXPECT_EQ(0, query->recNo());
}
