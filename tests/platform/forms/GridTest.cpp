/*
 * Tests a DataGrid that reads a query through a DataSource. Columns map to fields, and rows are
 * read only as far as the grid needs. Each cell's style comes from the grid's style set, adjusted
 * by the onCustomDrawCell hook. Footer summaries and cells are formatted with display-format
 * patterns. Other tests cover keys, clicks, check-box editing and sorting on the client. GridForm
 * connects the DataSource to the dataset, and each test adds its columns before bind().
 */
#include <gtest/gtest.h>

#include "platform/db/Field.h"
#include "platform/forms/Form.h"
#include "platform/forms/Grid.h"
#include "platform/forms/UserInput.h"
#include "tests/platform/forms/TestSupport.h"

using namespace forms;

namespace {

// Four rows: APROVADO values P, N, S and P drive the colour hook, row 4 has a null QUANTIDADE, and
// ENVIAR's '1'/'0' are read as check boxes.
const char* kRequisitions =
    "select 1 NUMERO, 'P' APROVADO, 10.5 QUANTIDADE, '1' ENVIAR from dual union all "
    "select 2, 'N', 2, '0' from dual union all "
    "select 3, 'S', 1000, '1' from dual union all "
    "select 4, 'P', null, '0' from dual";

// The members are built in declaration order, form first, before the constructor body sets the
// dataset.
struct GridForm {
    explicit GridForm(db::Dataset& data) { DS.setDataset(&data); }
    FormPtr<Form> form = createForm<Form>("F_Lista");
    DataSource& DS = form->addComponent<DataSource>("DS_MainTable");
    DataGrid& grid = form->add<DataGrid>("cxGridPrincipalDBTV");
};

}  // namespace

TEST(Grid, ColumnsReadRowsInOrderAndTheCustomDrawHookColoursCells) {
    formstest::Fixture fx;
    auto query = fx.open(kRequisitions);
    GridForm f(*query);
    auto& number = f.grid.addColumn("cxGridPrincipalDBTVNUMERO", "Nº Solicitação", "NUMERO", 94);
    auto& approved = f.grid.addColumn("cxGridPrincipalDBTVAPROVADO", "", "APROVADO");
    approved.setVisible(false);
    auto& quantity = f.grid.addColumn("cxGridPrincipalDBTVQUANTIDADE", "Quantidade", "QUANTIDADE", 76);
    f.grid.bind(&f.DS);
    GridStyles styles = f.grid.styles();
    styles.contentEven = CellStyle{colors::Black, Color::rgb(241, 240, 237), {}};
    styles.selection = CellStyle{colors::White, Color::rgb(10, 36, 106), {}};
    f.grid.setStyles(styles);
    // The hook gets the style already filled in. It reads APROVADO through its hidden column and
    // leaves the selected row's selection colours as they are.
    f.grid.onCustomDrawCell = [&](DataGrid&, const CellDraw& cell, CellStyle& style) {
        if (cell.selected) return;
        std::string a = cell.valueOf(approved).asString();
        if (a == "N") style.text = colors::Red;
        if (a == "P") style.text = colors::Purple;
    };

    EXPECT_EQ(&approved, &f.form->component<GridColumn>("cxGridPrincipalDBTVAPROVADO"));
    EXPECT_EQ(2u, f.grid.visibleColumns().size());
    // Up to 10 rows are asked for, but only 4 exist.
    f.grid.readRows(10);
    ASSERT_EQ(4, f.grid.rowCount());
    EXPECT_EQ("3", f.grid.cellText(2, number));
    EXPECT_EQ("10.5", f.grid.cellText(0, quantity));
    EXPECT_EQ("", f.grid.cellText(3, quantity));

    // Row 0 is current, so its selection style wins over both the even-row background and the
    // hook.
    EXPECT_EQ(colors::White, f.grid.cellStyle(0, number).text);  // the current row keeps the selection style
    EXPECT_EQ(Color::rgb(10, 36, 106), f.grid.cellStyle(0, number).background);
    // Row 1 is N, so its text is red. Row 2 is S and even, so it keeps the contentEven colours.
    // Row 3 is P, so it is purple in every column.
    EXPECT_EQ(colors::Red, f.grid.cellStyle(1, number).text);
    EXPECT_EQ(Color::rgb(241, 240, 237), f.grid.cellStyle(2, number).background);
    EXPECT_EQ(colors::Black, f.grid.cellStyle(2, number).text);
    EXPECT_EQ(colors::Purple, f.grid.cellStyle(3, quantity).text);

    // Moving the current row also moves the dataset to that record, and row 0 now gets the hook's
    // purple for its P.
    f.grid.setCurrentRow(2);
    EXPECT_EQ(3, query->fieldByName("NUMERO").asInteger());
    EXPECT_EQ(colors::Purple, f.grid.cellStyle(0, number).text);
}

TEST(Grid, FooterSummariesUseTheDisplayFormat) {
    formstest::Fixture fx;
    auto query = fx.open(kRequisitions);
    GridForm f(*query);
    auto& quantity = f.grid.addColumn("colQuantidade", "Quantidade", "QUANTIDADE");
    auto& number = f.grid.addColumn("colNumero", "Nº", "NUMERO");
    f.grid.bind(&f.DS);
    quantity.setFooter(FooterSummary{SummaryKind::Sum, "#,##0.00"});
    // The Sum skips the null: 10.5 + 2 + 1000 = 1012.5 is shown as "1,012.50". Count is 3, and
    // Average is 1012.5 / 3 = 337.5.
    EXPECT_EQ("1,012.50", f.grid.footerText(quantity));
    quantity.setFooter(FooterSummary{SummaryKind::Count, "0 itens"});
    EXPECT_EQ("3 itens", f.grid.footerText(quantity));  // nulls are not counted
    quantity.setFooter(FooterSummary{SummaryKind::Average, "0.0"});
    EXPECT_EQ("337.5", f.grid.footerText(quantity));
    number.setFooter(FooterSummary{SummaryKind::Max, "Maior: 0"});
    EXPECT_EQ("Maior: 4", f.grid.footerText(number));
    number.setFooter(std::nullopt);
    EXPECT_EQ("", f.grid.footerText(number));
}

TEST(Grid, DisplayFormats) {
    struct Case {
        double value;
        const char* format;
        const char* expected;
    };
    // A ';' splits the pattern into positive, negative and zero sections. The negative section
    // supplies its own "- ", and 0 uses the third section. A '0' always prints a digit and a '#'
    // only when needed, so 0.004 gives "0.00" and 2 with "0.###" gives "2".
    for (const Case& c :
         {Case{1234567.891, "#,##0.00", "1,234,567.89"}, Case{-3.5, "0.00", "-3.50"},
          Case{0.125, "0.###", "0.125"}, Case{2, "0.###", "2"}, Case{12, "R$ #,##0.00", "R$ 12.00"},
          Case{0.004, "0.00", "0.00"}, Case{1234.5, " ,0.00;- ,0.00", " 1,234.50"},
          Case{-1234.5, " ,0.00;- ,0.00", "- 1,234.50"}, Case{0, "0.00;-0.00;zero", "zero"}})
        EXPECT_EQ(c.expected, formatNumber(c.value, c.format)) << c.format;
}

// The workstation's separators replace the pattern's, also in a multi-byte grouping mark.
TEST(Grid, DisplayFormatsWithTheWorkstationsSeparators) {
    // The first separator is the decimal mark and the second the grouping mark, as "1.234.567,89"
    // shows.
    const NumberSeparators brazil{",", "."}, france{",", "\u202f"};
    EXPECT_EQ("1.234.567,89", formatNumber(1234567.891, "###,##0.00", brazil));
    EXPECT_EQ("0,00", formatNumber(0, "###,##0.00", brazil));
    EXPECT_EQ("-12,50", formatNumber(-12.5, "###,##0.00", brazil));
    EXPECT_EQ("1\u202f234,50", formatNumber(1234.5, "###,##0.00", france));
    EXPECT_EQ("- 1.234,50", formatNumber(-1234.5, " ,0.00;- ,0.00", brazil));
}

TEST(Grid, AMillionRowsAreReadOnlyAsFarAsTheGridLooks) {
    formstest::Fixture fx;
    // A recursive query yields one million rows, numbered from 1.
    auto query = fx.open(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000000) "
        "select i NUMERO, 'linha ' || i DESCRICAO from n");
    GridForm f(*query);
    f.grid.bind(&f.DS);
    // With no columns added, the grid makes one column per field.
    ASSERT_EQ(2, f.grid.columnCount());  // the fields, without columns of its own
    EXPECT_LT(f.grid.rowCount(), 1000);
    EXPECT_FALSE(f.grid.allRowsRead());
    // Moving to row 5000 reads only up to it. Row 5000 holds i = 5001, and fewer than 10000 rows
    // have been read.
    f.grid.setCurrentRow(5000);
    EXPECT_EQ("linha 5001", f.grid.cellText(5000, f.grid.column(1)));
    EXPECT_LT(f.grid.rowCount(), 10000);
}

TEST(Grid, KeysTitleClickDoubleClickAndCheckBoxColumns) {
    formstest::Fixture fx;
    auto query = fx.open(kRequisitions);
    GridForm f(*query);
    auto& number = f.grid.addColumn("colNumero", "Nº", "NUMERO");
    number.setEditable(false);
    auto& send = f.grid.addColumn("colEnviar", "Envia p/ Fornecedor", "ENVIAR");
    send.setCheckBox(true);
    f.grid.bind(&f.DS);
    std::vector<std::string> events;
    f.grid.onTitleClick = [&](DataGrid&, GridColumn& c) { events.push_back("title " + c.name()); };
    f.grid.onDblClick = [&](Control&) { events.push_back("double click"); };
    f.form->show();
    // The grid is the form's only control, so show() focuses it.
    ASSERT_TRUE(f.grid.focused());

    user::press(*f.form, {vk::Down});
    user::press(*f.form, {vk::Down});
    EXPECT_EQ(2, f.grid.currentRow());
    user::titleClick(f.grid, number);
    user::doubleClick(f.grid);
    EXPECT_EQ((std::vector<std::string>{"title colNumero", "double click"}), events);

    // Row 2 has ENVIAR '1', so its box is checked.
    EXPECT_TRUE(f.grid.cellChecked(2, send));
    user::toggleCheck(f.grid, 2, send);
    EXPECT_TRUE(f.grid.cellChecked(2, send));  // a read-only grid ignores it
    f.grid.setEditing(true);
    f.grid.setImmediatePost(true);
    // With editing and immediate post on, the toggle writes "0" and posts at once, so the dataset
    // is back in Browse.
    user::toggleCheck(f.grid, 2, send);
    EXPECT_FALSE(f.grid.cellChecked(2, send));
    EXPECT_EQ("0", query->fieldByName("ENVIAR").asString());
    EXPECT_EQ(db::DatasetState::Browse, query->state());
    user::editCell(f.grid, 1, number, "99");
    EXPECT_EQ("2", f.grid.cellText(1, number));  // not editable

    f.grid.setGoToNextCellOnEnter(true);
    f.grid.setFocusedColumn(1);
    user::press(*f.form, {vk::Return});
    // Return from the last column (1) moves to column 0 of the next row.
    EXPECT_EQ(0, f.grid.focusedColumn());  // from the last cell to the first of the next row
    EXPECT_EQ(3, f.grid.currentRow());
}

TEST(Grid, HeaderClickSortsOnTheClientAndKeepsTheOrderAcrossEdits) {
    formstest::Fixture fx;
    auto query = fx.open(kRequisitions);
    GridForm f(*query);
    auto& number = f.grid.addColumn("cxGridPrincipalDBTVNUMERO", "Nº", "NUMERO");
    auto& quantity = f.grid.addColumn("cxGridPrincipalDBTVQUANTIDADE", "Quantidade", "QUANTIDADE");
    f.grid.bind(&f.DS);
    auto numbers = [&] {
        std::string out;
        for (int r = 0; r < f.grid.rowCount(); ++r) out += f.grid.cellText(r, number);
        return out;
    };

    f.grid.titleClick(quantity);  // not sortable: nothing happens
    EXPECT_EQ(SortOrder::None, quantity.sortOrder());
    f.grid.setSortable(true);
    f.grid.titleClick(quantity);  // nulls first, then by value
    // Ascending with the null first: 4 (null), 2 (2), 1 (10.5), 3 (1000).
    EXPECT_EQ("4213", numbers());
    EXPECT_EQ(SortOrder::Ascending, quantity.sortOrder());
    f.grid.titleClick(quantity);
    EXPECT_EQ("3124", numbers());
    EXPECT_EQ(SortOrder::Descending, quantity.sortOrder());

    // The current record is shown on its sorted row; Down follows the grid's order.
    f.grid.setCurrentRow(0);
    // Sorted row 0 is record 3; Down then goes to sorted row 1, which is record 1.
    EXPECT_EQ(3, query->fieldByName("NUMERO").asInteger());
    EXPECT_EQ(colors::HighlightText, f.grid.cellStyle(0, number).text);
    KeyStroke down{vk::Down};
    f.grid.defaultKeyDown(down);
    EXPECT_EQ(1, f.grid.currentRow());
    EXPECT_EQ(1, query->fieldByName("NUMERO").asInteger());

    // A changed value moves its row; reopening keeps the order.
    query->edit();
    query->fieldByName("QUANTIDADE").setValue(db::Variant(5000.0));
    query->post();
    // Record 1 now holds 5000, the largest value, so in descending order it moves to row 0 and the
    // current row follows it.
    EXPECT_EQ("1324", numbers());
    EXPECT_EQ(0, f.grid.currentRow());
    query->close();
    EXPECT_EQ(0, f.grid.rowCount());
    query->open();
    EXPECT_EQ("3124", numbers());

    // Clearing the sort shows the rows in the dataset's own order again.
    f.grid.sortBy(nullptr, SortOrder::None);
    EXPECT_EQ("1234", numbers());
    EXPECT_EQ(SortOrder::None, quantity.sortOrder());
}
