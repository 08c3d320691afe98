/*
 * Drives TF_FiltroGlobal2::Filtro directly over a db::Query whose statement has WHERE and ORDER BY
 * markers and an EMPRESA parameter. filter() fills Q_Criterio with rows of connector, field,
 * operator and two values, queues the modal answer, and then calls Filtro. The tests read the
 * condition lines with conditions() and the CODIGO values of the reopened query with codes(). They
 * cover how each operator is written, that a cancel, an invalid date or a rejected criterion
 * leaves statement, position and parameters untouched with one message, how the dialog's controls
 * and repeating panel edit criteria, and randomized hostile values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>

#include "framework/C_FiltroGlobal2.h"
#include "platform/forms/UserInput.h"
#include "tests/framework/ListFormSupport.h"

using namespace forms;

namespace {

// One row of the dialog's Q_Criterio. An empty conector is used for the first criterion, and "E"
// or "OU" join the later ones.
struct Criterion {
    std::string conector, campo, operador, valor1, valor2;
};

class FiltroGlobal : public listformtest::ListFormTest {
  protected:
    void SetUp() override {
        ListFormTest::SetUp();
        // Five lines: the query, the WHERE marker, a parameterized condition, the ORDER BY marker
        // and the ordering. EMPRESA is set to 1 before open.
        table.sql() << "SELECT T.* FROM (SELECT CODIGO, NOME, DATA, EMPRESA FROM NORVA.LISTA_TESTE) T"
                    << "/* Clausula WHERE */"
                    << "WHERE \"EMPRESA\" = :EMPRESA"
                    << "/* Clausula ORDER BY */"
                    << "ORDER BY \"CODIGO\"";
        table.paramByName("EMPRESA") = 1;
        table.open();
    }

    // Runs the dialog over `table` with these criteria, confirmed or cancelled.
    bool filter(const std::vector<Criterion>& criteria, ModalResult answer = ModalResult::Ok) {
        auto dialog = createForm<TF_FiltroGlobal2>();
        dialog->Q_Criterio.open();
        for (const Criterion& c : criteria) {
            dialog->Q_Criterio.append();
            dialog->Q_Criterio.fieldByName("CONECTOR").setAsString(c.conector);
            dialog->Q_Criterio.fieldByName("CAMPO").setAsString(c.campo);
            dialog->Q_Criterio.fieldByName("OPERADOR").setAsString(c.operador);
            dialog->Q_Criterio.fieldByName("VALOR1").setAsString(c.valor1);
            dialog->Q_Criterio.fieldByName("VALOR2").setAsString(c.valor2);
            dialog->Q_Criterio.post();
        }
        app.answerModal("F_FiltroGlobal2", answer);
        dialog->Filtro(table);
        EXPECT_TRUE(dialog->ParametersValues.empty());
        return dialog->OK;
    }
    // Drops the first line and the last two, leaving the WHERE marker, "WHERE " and one line for
    // each criterion; with two criteria the seven lines give four entries.
    std::vector<std::string> conditions() const {
        const auto& lines = table.sql().lines();
        return {lines.begin() + 1, lines.end() - 2};
    }
    // Walks from first to eof, so it moves the query's current record.
    std::vector<long long> codes() {
        std::vector<long long> out;
        for (table.first(); !table.eof(); table.next())
            out.push_back(table.fieldByName("CODIGO").asInteger());
        return out;
    }

    db::Query table{"Data_Base"};
};

}  // namespace

// The first criterion is written with two leading spaces and "OU" becomes "OR ". The value "  abc
// " is trimmed into '%abc%'. The ordering moves down to indexes 5 and 6.
TEST_F(FiltroGlobal, TextAndNumberCriteriaJoinedWithOuBecomeTheWhereLinesBeforeTheOrdering) {
    ASSERT_TRUE(filter({{"", "NOME", "CONTENDO", "  abc ", ""}, {"OU", "CODIGO", "MAIOR", "10", ""}}));
    EXPECT_EQ((std::vector<std::string>{"/* Clausula WHERE */", "WHERE ", "  \"NOME\" LIKE '%abc%'",
                                        "OR  \"CODIGO\" > 10"}),
              conditions());
    EXPECT_EQ("/* Clausula ORDER BY */", table.sql()[5]);
    EXPECT_EQ("ORDER BY \"CODIGO\"", table.sql()[6]);
    // The previous filter (EMPRESA = :EMPRESA) went away with its marker.
    EXPECT_EQ((std::vector<long long>{5, 12, 20}), codes());
}

// ENTRE writes both dates through TO_DATE with the 'DD-MM-YYYY' format, and "31/1/2024" is padded
// to "31/01/2024".
TEST_F(FiltroGlobal, DatesGoThroughToDateNullEndsWithABlankAndInListsAreQuoted) {
    ASSERT_TRUE(filter({{"", "DATA", "ENTRE", "01/01/2024", "31/1/2024"}}));
    EXPECT_EQ(
        "  \"DATA\" BETWEEN TO_DATE('01/01/2024', 'DD-MM-YYYY') AND TO_DATE('31/01/2024', 'DD-MM-YYYY')",
        conditions().back());
    EXPECT_EQ((std::vector<long long>{3, 5, 12}), codes());

    // NULO writes IS NULL followed by a blank and needs no value.
    ASSERT_TRUE(filter({{"", "NOME", "NULO", "", ""}}));
    EXPECT_EQ("  \"NOME\" IS NULL ", conditions().back());
    EXPECT_EQ((std::vector<long long>{7}), codes());

    // DENTRO splits its value at the commas, trims each item, and quotes it with its inner quote
    // doubled. "E" becomes AND, and MENOR IGUAL becomes <=.
    ASSERT_TRUE(
        filter({{"", "NOME", "DENTRO", "xyz, abc ,D'Ávila", ""}, {"E", "CODIGO", "MENOR IGUAL", "12", ""}}));
    EXPECT_EQ("  \"NOME\" IN ('xyz', 'abc', 'D''Ávila')", conditions()[2]);
    EXPECT_EQ("AND  \"CODIGO\" <= 12", conditions()[3]);
    EXPECT_EQ((std::vector<long long>{3, 12}), codes());

    // No criteria at all removes the filter.
    ASSERT_TRUE(filter({}));
    EXPECT_EQ(3, table.sql().count());
    EXPECT_EQ(5, table.recordCount());
}

TEST_F(FiltroGlobal, AQuoteInAValueIsDoubledAndMatchesTheRowHoldingIt) {
    ASSERT_TRUE(filter({{"", "NOME", "IGUAL", "D'Ávila", ""}}));
    EXPECT_EQ("  \"NOME\" = 'D''Ávila'", conditions().back());
    EXPECT_EQ((std::vector<long long>{3}), codes());
    // INICIADO with "D'" is a prefix match, and the doubled quote still finds the one row that
    // starts with it.
    ASSERT_TRUE(filter({{"", "NOME", "INICIADO", "D'", ""}}));
    EXPECT_EQ((std::vector<long long>{3}), codes());
}

// This statement has two parameters inside the subquery and no WHERE marker. After filtering, both
// parameters must hold the values they had before.
TEST_F(FiltroGlobal, ParametersKeepTheirValuesByPositionAfterFiltering) {
    table.close();
    table.sql().clear();
    table.sql() << "SELECT T.* FROM (SELECT CODIGO, NOME, DATA, EMPRESA FROM NORVA.LISTA_TESTE"
                << "WHERE EMPRESA = :EMPRESA AND CODIGO >= :MINIMO) T"
                << "/* Clausula ORDER BY */"
                << "ORDER BY \"CODIGO\"";
    table.paramByName("EMPRESA") = 1;
    table.paramByName("MINIMO") = 4;
    table.open();
    ASSERT_TRUE(filter({{"", "NOME", "FINALIZADO", "z", ""}}));
    EXPECT_EQ(db::Variant(1), table.paramByName("EMPRESA").value());
    EXPECT_EQ(db::Variant(4), table.paramByName("MINIMO").value());
    EXPECT_EQ((std::vector<long long>{12}), codes());
}

// A date typed with a two-digit year is this century's; a time typed with it is kept.
TEST_F(FiltroGlobal, DatesTypedShortOrWithATimeAreTakenAsTyped) {
    // Gives row 12 a time of day, so that date-only and date-and-time comparisons can be told
    // apart.
    run("UPDATE NORVA.LISTA_TESTE SET DATA = TO_DATE('15/01/2024 10:30:00', 'DD/MM/YYYY HH24:MI:SS') "
        "WHERE CODIGO = 12");
    // The two-digit year 24 is written as 2024.
    ASSERT_TRUE(filter({{"", "DATA", "ENTRE", "01/01/24", "31/1/24"}}));
    EXPECT_EQ(
        "  \"DATA\" BETWEEN TO_DATE('01/01/2024', 'DD-MM-YYYY') AND TO_DATE('31/01/2024', 'DD-MM-YYYY')",
        conditions().back());
    EXPECT_EQ((std::vector<long long>{3, 5, 12}), codes());

    // A typed time gains seconds and uses the HH24:MI:SS format. One second later with MENOR also
    // takes row 12 in.
    ASSERT_TRUE(filter({{"", "DATA", "IGUAL", "15/01/24 10:30", ""}}));
    EXPECT_EQ("  \"DATA\" = TO_DATE('15/01/2024 10:30:00', 'DD-MM-YYYY HH24:MI:SS')", conditions().back());
    EXPECT_EQ((std::vector<long long>{12}), codes());
    ASSERT_TRUE(filter({{"", "DATA", "MENOR", "15/01/2024 10:30:01", ""}}));
    EXPECT_EQ((std::vector<long long>{5, 12}), codes());
}

// A number is compared as typed: no digit is rounded away and no exponent form appears.
TEST_F(FiltroGlobal, NumbersAreWrittenAsTypedWithTheDecimalCommaAsAPoint) {
    // Rows 1 and 2 differ only in their sixteenth digit, and rows 3 and 4 in their later decimals,
    // so an equality finds a single row only if no digit is rounded away.
    run("CREATE TABLE NORVA.VALOR_TESTE (CODIGO NUMBER(6), VALOR NUMBER)");
    run("INSERT INTO NORVA.VALOR_TESTE VALUES (1, 1234567890123456), (2, 1234567890123457), "
        "(3, 0.12345678901234567), (4, 0.123456789012346), (5, 1000000000000000), (6, 2.5)");
    table.close();
    table.sql().clear();
    table.sql() << "SELECT CODIGO, VALOR FROM NORVA.VALOR_TESTE"
                << "/* Clausula WHERE */"
                << "/* Clausula ORDER BY */"
                << "ORDER BY \"CODIGO\"";
    table.open();
    struct Case {
        const char* operador;
        const char* typed;
        const char* written;
        std::vector<long long> found;
    };
    // typed is the value entered, written is the expected end of the condition line, and found is
    // the codes returned. For example, "+2,5" is written as 2.5 and finds row 6.
    const Case cases[] = {
        {"IGUAL", "1234567890123456", "1234567890123456", {1}},
        {"IGUAL", "0.12345678901234567", "0.12345678901234567", {3}},
        {"IGUAL", "0,12345678901234567", "0.12345678901234567", {3}},
        {"IGUAL", "1000000000000000", "1000000000000000", {5}},
        {"IGUAL", "+2,5", "2.5", {6}},
        {"MAIOR", "1234567890123456", "1234567890123456", {2}},
        {"DENTRO", "1234567890123457, 2.5", "(1234567890123457, 2.5)", {2, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(filter({{"", "VALOR", c.operador, c.typed, ""}}));
        const std::string line = conditions().back();
        // Compares only the tail of the line that has the length of written, so the field name and
        // operator are not checked here.
        EXPECT_EQ(line.substr(line.size() - std::string(c.written).size()), c.written) << line;
        EXPECT_EQ(c.found, codes());
    }
}

// The query is moved to its second row first. untouched then checks lines, open state, record
// number and parameter after each refused run.
TEST_F(FiltroGlobal, CancelAnInvalidDateAndARejectedCriterionLeaveTheQueryUntouched) {
    const auto before = table.sql().lines();
    table.first();
    table.next();
    auto untouched = [&] {
        EXPECT_EQ(before, table.sql().lines());
        EXPECT_TRUE(table.active());
        EXPECT_EQ(1, table.recNo());
        EXPECT_EQ(db::Variant(1), table.paramByName("EMPRESA").value());
    };

    EXPECT_FALSE(filter({{"", "NOME", "IGUAL", "abc", ""}}, ModalResult::Cancel));
    untouched();
    EXPECT_TRUE(app.messages().empty());

    // 31/02/2024 is not a real date, so Filtro shows one error message and leaves the query as it
    // was.
    EXPECT_FALSE(filter({{"", "DATA", "IGUAL", "31/02/2024", ""}}));
    untouched();
    ASSERT_EQ(1u, app.messages().size());
    EXPECT_EQ("Data Inválida!\n\rFormato válido : DD/MM/AAAA", app.messages().back().text);
    EXPECT_EQ(MessageKind::Error, app.messages().back().kind);

    // A non-number value on CODIGO, CONTENDO on a number, an unknown field, an unknown operator
    // and an unknown connector must each give exactly one message.
    for (const Criterion& c : std::vector<Criterion>{{"", "CODIGO", "IGUAL", "dez", ""},
                                                     {"", "CODIGO", "CONTENDO", "1", ""},
                                                     {"", "SEM_CAMPO", "IGUAL", "1", ""},
                                                     {"", "NOME", "PARECIDO", "a", ""},
                                                     {"?", "CODIGO", "IGUAL", "1", ""}}) {
        SCOPED_TRACE(c.campo + " " + c.operador + " " + c.valor1);
        // Clears the earlier messages so that each case counts only its own.
        app.takeMessages();
        std::vector<Criterion> criteria{c};
        // A valid criterion is put in front, so "?" becomes the connector of a second row.
        if (c.conector == "?") criteria.insert(criteria.begin(), Criterion{"", "NOME", "IGUAL", "a", ""});
        EXPECT_FALSE(filter(criteria));
        untouched();
        ASSERT_EQ(1u, app.messages().size());
        EXPECT_EQ("Erro no Critério de Seleção!", app.messages().back().text);
    }
}

// nbInsert adds a criterion whose defaults are E, IGUAL and the query's first field.
TEST_F(FiltroGlobal, TheControlsEditTheCurrentCriterion) {
    auto dialog = createForm<TF_FiltroGlobal2>();
    app.answerModal("F_FiltroGlobal2", [](Form& f) {
        auto& d = static_cast<TF_FiltroGlobal2&>(f);
        ASSERT_TRUE(user::click(d.nbInsert));
        EXPECT_EQ("E", d.DBComboBox3.text());
        EXPECT_EQ("IGUAL", d.DBComboBox2.text());
        EXPECT_EQ("CODIGO", d.DBComboBox1.text());    // the query's first field
        ASSERT_TRUE(user::choose(d.DBComboBox1, 1));  // NOME
        ASSERT_TRUE(user::choose(d.DBComboBox2, 3));  // ENTRE
        ASSERT_TRUE(user::click(d.DBEdit2));
        EXPECT_FALSE(d.DBEdit2.readOnly());
        ASSERT_TRUE(user::type(d.DBEdit1, "a"));
        ASSERT_TRUE(user::type(d.DBEdit2, "b"));
        // Choosing INICIADO after ENTRE clears value 2 and makes it read-only again. Typing "ab"
        // leaves "ab" as the value, giving 'ab%' and codes 5 and 20.
        ASSERT_TRUE(user::choose(d.DBComboBox2, 6));  // INICIADO clears value 2
        EXPECT_EQ("", d.DBEdit2.text());
        ASSERT_TRUE(user::click(d.DBEdit2));
        EXPECT_TRUE(d.DBEdit2.readOnly());
        ASSERT_TRUE(user::type(d.DBEdit1, "ab"));
        ASSERT_TRUE(user::click(d.B_OK));
    });
    dialog->Filtro(table);
    ASSERT_TRUE(dialog->OK);
    EXPECT_EQ("  \"NOME\" LIKE 'ab%'", conditions().back());
    EXPECT_EQ((std::vector<long long>{5, 20}), codes());
}

// Whatever is typed as a value, operator or connector, the statement keeps its shape: a text
// value is one literal that matches exactly the rows holding it, and anything that is not a
// plain value of the field's kind is refused without touching the query.
TEST_F(FiltroGlobal, NothingTypedIntoACriterionChangesTheStatementsStructure) {
    // Quotes, comment marks, separators, control characters, a parameter name and the marker text,
    // joined into values that try to break the statement.
    const std::vector<std::string> pieces{"'",           "''",
                                          "\"",          "--",
                                          "/*",          "*/",
                                          ";",           " OR 1=1",
                                          ":EMPRESA",    "?",
                                          "\\",          "%",
                                          "_",           "\n",
                                          "\r",          ")",
                                          "(",           "DROP TABLE NORVA.LISTA_TESTE",
                                          "' OR '1'='1", "/* Clausula WHERE */",
                                          "x",           "é",
                                          "\t"};
    // The fixed seed makes the 120 values the same on every run.
    std::mt19937 random(20240131);
    auto hostile = [&] {
        std::string v;
        const int n = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < n; ++i) v += pieces[random() % pieces.size()];
        return v;
    };
    // Strips spaces only; tabs and line breaks stay and make the value refused.
    auto trim = [](const std::string& s) {
        const auto b = s.find_first_not_of(' ');
        return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(' ') - b + 1);
    };
    // A value that holds any control character below 0x20 or the WHERE marker must be refused, and
    // so must one that is empty after trimming.
    auto refused = [](const std::string& v) {
        for (unsigned char c : v)
            if (c < 0x20) return true;
        return v.find("/* Clausula WHERE */") != std::string::npos;
    };
    const auto before = table.sql().lines();

    std::set<std::string> seen;
    for (int i = 0; i < 120; ++i) {
        const std::string value = hostile();
        SCOPED_TRACE(testing::Message() << "value [" << value << "]");
        const std::string stored = trim(value);
        const bool expectRefusal = refused(stored) || stored.empty();
        // Each distinct accepted value is added as a row with code 100 + i, so the equality must
        // find exactly that row.
        if (!expectRefusal && seen.insert(stored).second) addRow(100 + i, stored, "", 1);
        app.takeMessages();
        const bool ok = filter({{"", "NOME", "IGUAL", value, ""}});
        if (expectRefusal) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(before, table.sql().lines());
            continue;
        }
        ASSERT_TRUE(ok);
        EXPECT_EQ("  \"NOME\" = " + framework::quotedText(stored), conditions().back());
        EXPECT_EQ(1, table.recordCount());
        EXPECT_EQ(stored, table.fieldByName("NOME").asString());
        // Restores the original statement and parameter so the next round filters the whole table
        // again.
        table.sql().clear();  // back to the whole table for the next round
        for (const auto& line : before) table.sql().add(line);
        table.paramByName("EMPRESA") = 1;
        table.open();

        // The same text as an operator, a connector, a number or a date is refused.
        for (const Criterion& c : std::vector<Criterion>{{"", "NOME", value, "a", ""},
                                                         {value, "NOME", "IGUAL", "a", ""},
                                                         {"", "CODIGO", "IGUAL", value, ""},
                                                         {"", "CODIGO", "DENTRO", "1," + value, ""},
                                                         {"", value, "IGUAL", "1", ""}}) {
            std::vector<Criterion> criteria{c};
            if (c.conector == value)
                criteria.insert(criteria.begin(), Criterion{"", "NOME", "IGUAL", "a", ""});
            double number = 0;
            // A value that reads as a number, or the field name NOME itself, is a valid criterion
            // in these positions, so it is skipped.
            if (db::tryParseFloat(value, number) || value == "NOME") continue;
            EXPECT_FALSE(filter(criteria));
            EXPECT_EQ(before, table.sql().lines());
        }
        EXPECT_FALSE(filter({{"", "DATA", "IGUAL", value, ""}}));
        EXPECT_EQ(before, table.sql().lines());
    }
    // The table must hold its five rows plus the added ones, so no typed text inserted or removed
    // rows.
    EXPECT_EQ(5 + static_cast<int>(seen.size()), [&] {
        db::Query q("Data_Base");
        q.sql().add("SELECT COUNT(*) N FROM NORVA.LISTA_TESTE");
        q.open();
        return static_cast<int>(q.field(0).asInteger());
    }());
}

// Ten criteria with the values 101 to 110 are set up; no operator is set, so the panels show the
// new-criterion default.
TEST_F(FiltroGlobal, TheRepeatingPanelShowsEightOfTenCriteriaAndTheControlsEditTheClickedOne) {
    auto dialog = createForm<TF_FiltroGlobal2>();
    dialog->Q_Criterio.open();
    for (int i = 0; i < 10; ++i) {
        dialog->Q_Criterio.append();
        dialog->Q_Criterio.fieldByName("CONECTOR").setAsString(i == 0 ? "" : "OU");
        dialog->Q_Criterio.fieldByName("CAMPO").setAsString("CODIGO");
        dialog->Q_Criterio.fieldByName("VALOR1").setAsString(std::to_string(101 + i));
        dialog->Q_Criterio.post();
    }
    app.answerModal("F_FiltroGlobal2", [](Form& f) {
        auto& d = static_cast<TF_FiltroGlobal2&>(f);
        CtrlGrid& panels = d.DBCtrlGrid1;
        auto shown = [&](const Control& templ) {
            std::vector<std::string> out;
            for (int p = 0; p < panels.rowCount(); ++p) out.push_back(panels.panelText(p, templ));
            return out;
        };
        // Only eight panels exist. DBEdit1 is the template inside the control grid, and panelText
        // reads its text on each panel.
        ASSERT_EQ(8, panels.rowCount());
        EXPECT_EQ(&d.DBCtrlGrid1, d.DBEdit1.parent());
        EXPECT_EQ((std::vector<std::string>{"101", "102", "103", "104", "105", "106", "107", "108"}),
                  shown(d.DBEdit1));
        EXPECT_EQ((std::vector<std::string>{"", "OU", "OU", "OU", "OU", "OU", "OU", "OU"}),
                  shown(d.DBComboBox3));
        EXPECT_EQ("IGUAL", panels.panelText(4, d.DBComboBox2));  // the new-criterion default
        EXPECT_EQ("CODIGO", panels.panelText(7, d.DBComboBox1));
        EXPECT_EQ(0, panels.panelIndex());

        // Clicking panel 5 selects the sixth criterion, and typing "5" replaces its value 106.
        ASSERT_TRUE(user::clickPanel(panels, 5));
        EXPECT_EQ("106", d.DBEdit1.text());
        ASSERT_TRUE(user::type(d.DBEdit1, "5"));
        // Moving to the last record scrolls the panels so that record 2 is on top and the last one
        // is on panel 7.
        d.Q_Criterio.last();  // the panels follow to the last criterion; the typed one is kept
        EXPECT_EQ(2, panels.topRecord());
        EXPECT_EQ(7, panels.panelIndex());
        EXPECT_EQ("110", d.DBEdit1.text());
        EXPECT_EQ((std::vector<std::string>{"103", "104", "105", "5", "107", "108", "109", "110"}),
                  shown(d.DBEdit1));

        // Panel 0 now shows record 2, so changing it to MAIOR 15 edits the third criterion.
        ASSERT_TRUE(user::clickPanel(panels, 0));
        EXPECT_EQ(2, d.Q_Criterio.recNo());
        ASSERT_TRUE(user::choose(d.DBComboBox2, 7));  // MAIOR
        ASSERT_TRUE(user::type(d.DBEdit1, "15"));
        ASSERT_TRUE(user::click(d.B_OK));
    });
    dialog->Filtro(table);
    ASSERT_TRUE(dialog->OK);
    // The WHERE marker and the WHERE line come before the ten criteria, so criterion k is at index
    // 2 + k.
    ASSERT_EQ(12u, conditions().size());
    EXPECT_EQ("OR  \"CODIGO\" > 15", conditions()[2 + 2]);
    EXPECT_EQ("OR  \"CODIGO\" = 5", conditions()[2 + 5]);
    EXPECT_EQ((std::vector<long long>{5, 20}), codes());
}

// Value 1 takes typing for every operator but NULO, value 2 only for ENTRE; a value that takes
// none shows the "no" cursor. Value 2 decides on a click, a double click and on entering.
TEST_F(FiltroGlobal, ValueFieldsTakeTypingAndShowTheTextCursorOnlyWhereTheOperatorUsesThem) {
    struct Case {
        const char* op;
        bool value1, value2;
    };
    // NULO and ENTRE each appear twice, so each state is reached both from the other state and
    // from a middle one.
    const Case cases[] = {
        {"NULO", false, false}, {"ENTRE", true, true},   {"IGUAL", true, false},
        {"NULO", false, false}, {"DENTRO", true, false}, {"ENTRE", true, true},
    };
    auto dialog = createForm<TF_FiltroGlobal2>();
    app.answerModal("F_FiltroGlobal2", [&](Form& f) {
        auto& d = static_cast<TF_FiltroGlobal2&>(f);
        ASSERT_TRUE(user::click(d.nbInsert));
        auto expectTyping = [](const DBEdit& edit, bool allowed) {
            EXPECT_EQ(!allowed, edit.readOnly());
            EXPECT_EQ(allowed ? Cursor::IBeam : Cursor::No, edit.cursor());
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.op);
            const auto& ops = d.DBComboBox2.items();
            const auto op = std::find(ops.begin(), ops.end(), c.op);
            // The operator's index in the list is chosen, and the text check that follows catches
            // an operator missing from it.
            ASSERT_TRUE(user::choose(d.DBComboBox2, static_cast<int>(op - ops.begin())));
            ASSERT_EQ(c.op, d.DBComboBox2.text());
            ASSERT_TRUE(user::click(d.DBEdit1));
            expectTyping(d.DBEdit1, c.value1);
            ASSERT_TRUE(user::type(d.DBEdit1, "7"));
            EXPECT_EQ(c.value1 ? "7" : "", d.DBEdit1.text());

            const std::vector<std::pair<const char*, std::function<bool()>>> triggers{
                {"click", [&] { return user::click(d.DBEdit2); }},
                {"double click", [&] { return user::doubleClick(d.DBEdit2); }},
                {"enter", [&] { return user::focus(d.DBEdit1) && user::focus(d.DBEdit2); }},
            };
            for (const auto& [name, trigger] : triggers) {
                SCOPED_TRACE(name);
                // Each trigger starts from the opposite read-only state and the default cursor, so
                // the trigger itself has to set both.
                d.DBEdit2.setReadOnly(c.value2);  // the opposite, so that each trigger must decide
                d.DBEdit2.setCursor(Cursor::Default);
                ASSERT_TRUE(trigger());
                expectTyping(d.DBEdit2, c.value2);
            }
        }
        ASSERT_TRUE(user::click(d.B_Cancela));
    });
    dialog->Filtro(table);
    EXPECT_FALSE(dialog->OK);
}
