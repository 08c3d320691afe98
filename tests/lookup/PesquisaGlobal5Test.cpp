/*
 * Drives the TF_PesquisaGlobal5 lookup dialog through a headless application. Each test first
 * registers an answerModal callback that plays the user's keys and clicks while the dialog is
 * modal, then calls open(), which runs Open with the fixture's defaults and returns the chosen
 * value or Null. The callback has to be registered before open(), because open() does not return
 * until the dialog closes. Checks read the grid through column(), the statement through
 * Query.sql(), and the word-search traffic through sentWith. The search word and the radio choice
 * carry over from one open() to the next on the same dialog object.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "lookup/C_PesquisaGlobal5.h"
#include "platform/db/Error.h"
#include "platform/forms/UserInput.h"
#include "tests/lookup/SearchFixture.h"

using forms::KeyStroke;
namespace user = forms::user;

namespace {

// The quoted aliases become the column titles and the choices in ComboBox1, so the tests select by
// and order by "Descrição", not DESCRICAO.
const std::string kItems = "SELECT CODIGO AS \"Código\", DESCRICAO AS \"Descrição\" FROM NORVA_MAT.ITEM";

class PesquisaGlobal5Test : public searchtest::SearchTest {
  protected:
    // These are the defaults most tests use. Result 1 returns the Código column, field 2
    // preselects "Descrição" and op 3 preselects "Contendo". An empty order leaves the statement's
    // ORDER BY placeholder line in place.
    db::Variant open(const std::string& sql = kItems, int result = 1, int field = 2, int op = 3,
                     pgStyle style = pgWordSearch, const std::string& order = "") {
        return dialog->Open(sql, result, field, op, style, order);
    }
    // Types a word in the search box and presses Enter there.
    void searchFor(forms::Form& f, const std::string& word) {
        user::type(dialog->Word_Search, word);
        user::press(f, {forms::vk::Return});
    }
    // Reads up to 1000 rows first, so rowCount covers all nine fixture rows. It then collects the
    // text of grid column index in row order.
    std::vector<std::string> column(int index) {
        std::vector<std::string> out;
        dialog->DBGrid1.readRows(1000);
        for (int r = 0; r < dialog->DBGrid1.rowCount(); ++r)
            out.push_back(dialog->DBGrid1.cellText(r, dialog->DBGrid1.column(index)));
        return out;
    }

    // Each test gets its own dialog, so a word or radio choice kept between two open() calls never
    // reaches another test.
    forms::FormPtr<TF_PesquisaGlobal5> dialog = forms::createForm<TF_PesquisaGlobal5>();
};

TEST_F(PesquisaGlobal5Test, OpensWithEveryRowAndThePreselectedColumnAndComparison) {
    app.answerModal("F_PesquisaGlobal5", [&](forms::Form&) {
        // All nine rows are listed before any search, including item 9 with its NULL description.
        EXPECT_EQ(column(0).size(), 9u);
        EXPECT_EQ(dialog->ComboBox1.items(), (std::vector<std::string>{"Código", "Descrição"}));
        EXPECT_EQ(dialog->ComboBox1.text(), "Descrição");
        EXPECT_EQ(dialog->ComboBox2.text(), "Contendo");
        EXPECT_EQ(dialog->DBGrid1.column(1).caption(), "Descrição");
        EXPECT_TRUE(dialog->Word_Search.focused());
        EXPECT_TRUE(dialog->Panel1.visible());
        EXPECT_FALSE(dialog->B_Tabela.visible());
    });
    EXPECT_TRUE(open().isNull());  // closed by its close box
    EXPECT_FALSE(dialog->Query.active());
    // After closing, the user statement is wrapped as a subquery with one placeholder line for the
    // WHERE clause and one for the ORDER BY clause, five lines in all.
    EXPECT_EQ(dialog->Query.sql().lines(),
              (std::vector<std::string>{"SELECT * FROM (", kItems, ")", "/* Clausula WHERE */",
                                        "/* Clausula ORDER BY */"}));
}

TEST_F(PesquisaGlobal5Test, RowIdIsHiddenButStillCountsForResultAndDefaultField) {
    // ROWID is the first column here. Counting it, result 2 is CODIGO and field 3 is DESCRICAO,
    // even though ComboBox1 and the grid leave ROWID out.
    const std::string sql = "SELECT ROWID, CODIGO, DESCRICAO FROM NORVA_MAT.ITEM";
    app.answerModal("F_PesquisaGlobal5", [&](forms::Form& f) {
        EXPECT_EQ(dialog->ComboBox1.items(), (std::vector<std::string>{"CODIGO", "DESCRICAO"}));
        EXPECT_EQ(dialog->ComboBox1.text(), "DESCRICAO");
        auto visible = dialog->DBGrid1.visibleColumns();
        ASSERT_EQ(visible.size(), 2u);
        EXPECT_EQ(visible[0]->fieldName(), "CODIGO");
        // Search on the preselected column, then the title click reopens: still hidden.
        searchFor(f, "ar");
        // Clicking the DESCRICAO title reorders the filtered rows by it, and the query it reopens
        // must still hide ROWID.
        user::titleClick(dialog->DBGrid1, *visible[1]);
        EXPECT_EQ(dialog->DBGrid1.visibleColumns().size(), 2u);
        // Row 1 of the ordered rows is AÇÚCAR, whose CODIGO, 5, is the result.
        user::selectRow(dialog->DBGrid1, 1);
        user::click(dialog->B_OK);
    });
    // Rows holding "AR" ordered by description: ARRUELA LISA, AÇÚCAR, PARAFUSO SEXTAVADO.
    EXPECT_EQ(open(sql, 2, 3).asInteger(), 5);
}

TEST_F(PesquisaGlobal5Test, ASearchWithOneRowConfirmsAtOnceAndSearchesOnce) {
    // Only PORCA holds "porca", so the one-row result confirms without a click and Open returns
    // its Código, 2.
    app.answerModal("F_PesquisaGlobal5", [&](forms::Form& f) { searchFor(f, "porca"); });
    EXPECT_EQ(open().asInteger(), 2);
    // Exactly one statement carried the word parameter, so confirming did not search again.
    EXPECT_EQ(sentWith(lookup::kWordParam), 1);
}

TEST_F(PesquisaGlobal5Test, SeveralRowsKeepTheFocusInTheSearchBoxAndTheFirstRowCurrent) {
    app.answerModal("F_PesquisaGlobal5", [&](forms::Form& f) {
        // FIO_X and FIOAX both hold "FIO", so the dialog stays open.
        searchFor(f, "fio");
        EXPECT_TRUE(f.visible());
        EXPECT_TRUE(dialog->Word_Search.focused());
        EXPECT_EQ(dialog->DBGrid1.currentRow(), 0);
        EXPECT_EQ(column(1), (std::vector<std::string>{"FIO_X", "FIOAX"}));
        EXPECT_EQ(sentWith(lookup::kWordParam), 1);  // Enter searched once
        // Enter outside the search box confirms the current row.
        user::focus(dialog->DBGrid1);
        user::press(f, {forms::vk::Return});
    });
    // Row 0 is FIO_X, so the result is its Código, 7.
    EXPECT_EQ(open().asInteger(), 7);
}

TEST_F(PesquisaGlobal5Test, NoRowLeavesAnEmptyGridAndOkGivesNull) {
    app.answerModal("F_PesquisaGlobal5", [&](forms::Form& f) {
        searchFor(f, "inexistente");
        EXPECT_EQ(dialog->DBGrid1.rowCount(), 0);
        EXPECT_TRUE(dialog->DBGrid1.focused());  // the Enter menu went on to the grid
        user::click(dialog->B_OK);
    });
    EXPECT_TRUE(open().isNull());
}

TEST_F(PesquisaGlobal5Test, F3WithAnEmptyWordKeepsTheRowsWhoseColumnIsNotNull) {
    app.answerModal("F_PesquisaGlobal5", [&](forms::Form& f) {
        // An empty word disables B_Localiza, but F3 still runs the search.
        user::type(dialog->Word_Search, "");
        EXPECT_FALSE(dialog->B_Localiza.enabled());
        user::press(f, {forms::vk::F3});
        // Eight rows remain because the comparison leaves out item 9, whose DESCRICAO is NULL.
        EXPECT_EQ(column(0).size(), 8u);
        user::type(dialog->Word_Search, "x");
        EXPECT_TRUE(dialog->B_Localiza.enabled());
    });
    open();
}

// Search words come from the user: whatever they hold is compared as text and never becomes
// part of the statement, while % and _ keep their wildcard meaning.
TEST_F(PesquisaGlobal5Test, SearchWordsAreTakenLiterallyWhateverTheyHold) {
    // found lists the expected descriptions. A case expecting exactly one row is confirmed at once
    // by the dialog, so it is checked through Open's result instead of the grid.
    struct Case {
        std::string word;
        std::vector<std::string> found;
    };
    // "d'agua" finds CHAVE D'AGUA, which shows that a quote inside the word is compared as a plain
    // character. Every case built from statement fragments finds nothing.
    const std::vector<Case> cases{
        {"d'agua", {"CHAVE D'AGUA"}},
        {"x' OR '1'='1", {}},
        {"'; DROP TABLE NORVA_MAT.ITEM; --", {}},
        {"porca' --", {}},
        {"/* Clausula ORDER BY */", {}},
        {"*/ OR 1=1 /*", {}},
        {"por\nca", {}},
        {"por\r\nca) OR (1=1", {}},
        {"\"DESCRICAO\"", {}},
        {":PESQUISA_PALAVRA", {}},
        {"0%", {"100% ALGODAO"}},           // % is a wildcard: "%0%%"
        {"fio_x", {"FIO_X", "FIOAX"}},      // _ matches any one character
        {"  arruela\t", {"ARRUELA LISA"}},  // trimmed of blanks and control characters
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        app.answerModal("F_PesquisaGlobal5", [&](forms::Form& f) {
            // The box is cleared first because the previous case's word is kept. setTextFromUser
            // then puts the raw word into the box, newlines and tabs included.
            user::type(dialog->Word_Search, "");
            dialog->Word_Search.setTextFromUser(c.word);
            user::press(f, {forms::vk::F3});
            if (c.found.size() != 1) {
                EXPECT_EQ(column(1), c.found);
                // The statement has six lines whatever the word holds, so neither its newlines nor
                // its comment markers add to the statement.
                EXPECT_EQ(dialog->Query.sql().count(), 6);
                user::click(dialog->B_Cancela);
            }
        });
        db::Variant got = open();
        if (c.found.size() == 1) {
            EXPECT_FALSE(got.isNull());
        }
    }
    // No case raised a message, so none of the words made the statement fail.
    EXPECT_TRUE(app.messages().empty());
    exec("SELECT COUNT(*) FROM NORVA_MAT.ITEM");  // the table is still there
}

TEST_F(PesquisaGlobal5Test, CaseChoicesRaiseOrLowerEveryLetterAsTheDatabaseDoes) {
    struct Case {
        forms::CheckBox* radio;
        std::string word;
        std::vector<std::string> found;
    };
    // Every case expects one row, so the dialog has to confirm on its own and open() has to return
    // non-Null. The grid check below only runs for other counts.
    const std::vector<Case> cases{
        {&dialog->RadioMaiuscula, "açúcar", {"AÇÚCAR"}},  // the accented small letters are raised too
        {&dialog->RadioMaiuscula, "AÇÚ", {"AÇÚCAR"}},
        {&dialog->RadioMinuscula, "AÇÚCAR", {"AÇÚCAR"}},
        {&dialog->RadioMinuscula, "algodao", {"100% ALGODAO"}},
        {&dialog->RadioIdentico, "AÇÚCAR", {"AÇÚCAR"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        app.answerModal("F_PesquisaGlobal5", [&](forms::Form& f) {
            user::click(*c.radio);
            user::type(dialog->Word_Search, c.word);
            user::press(f, {forms::vk::F3});
            if (c.found.size() != 1) {
                EXPECT_EQ(column(1), c.found);
            }
        });
        db::Variant got = open();
        EXPECT_EQ(got.isNull(), c.found.size() != 1);
    }
    // The radio clicked last stays checked after the dialog closes.
    EXPECT_TRUE(dialog->RadioIdentico.checked());
    EXPECT_FALSE(dialog->RadioMaiuscula.checked());
}

TEST_F(PesquisaGlobal5Test, TitleClicksAndSearchesKeepEachOthersSlot) {
    app.answerModal("F_PesquisaGlobal5", [&](forms::Form& f) {
        searchFor(f, "a");
        // With "a" searched, clicking Código orders the seven rows that hold an A. Items 7 and 9
        // are absent: FIO_X has no A and item 9's description is NULL.
        user::titleClick(dialog->DBGrid1, dialog->DBGrid1.column(0));
        EXPECT_EQ(column(0), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "8"}));
        user::titleClick(dialog->DBGrid1, dialog->DBGrid1.column(0));  // no toggle
        EXPECT_EQ(column(0).front(), "1");
        user::titleClick(dialog->DBGrid1, dialog->DBGrid1.column(1));
        searchFor(f, "ar");
        EXPECT_EQ(column(1), (std::vector<std::string>{"ARRUELA LISA", "AÇÚCAR", "PARAFUSO SEXTAVADO"}));
        // This is one line more than after a search alone (six), because the order from the
        // Descrição title is kept alongside the new condition.
        EXPECT_EQ(dialog->Query.sql().count(), 7);
        user::press(f, {forms::vk::Escape});
    });
    EXPECT_TRUE(open(kItems, 1, 2, 3, pgWordSearch, " Descrição ").isNull());
}

TEST_F(PesquisaGlobal5Test, OrderFieldOrdersUntilATitleIsClicked) {
    app.answerModal("F_PesquisaGlobal5", [&](forms::Form&) {
        // The blanks around the order field are dropped and the name is quoted, giving the
        // statement's sixth line.
        EXPECT_EQ(dialog->Query.sql()[5], "ORDER BY \"Descrição\"");
        // The expected value is at index 1 because ordering puts item 9's NULL description at row
        // 0.
        EXPECT_EQ(column(1)[1], "100% ALGODAO");
    });
    open(kItems, 1, 2, 3, pgWordSearch, " Descrição ");
}

TEST_F(PesquisaGlobal5Test, CancelGivesNullAndTheWordIsShownSelectedNextTime) {
    app.answerModal("F_PesquisaGlobal5", [&](forms::Form& f) {
        user::type(dialog->Word_Search, "fio");
        user::click(dialog->RadioIdentico);
        // Escape cancels, but the word and the RadioIdentico choice are kept for the next open.
        user::press(f, {forms::vk::Escape});
    });
    EXPECT_TRUE(open().isNull());
    app.answerModal("F_PesquisaGlobal5", [&](forms::Form&) {
        EXPECT_EQ(dialog->Word_Search.text(), "fio");
        EXPECT_TRUE(dialog->Word_Search.allSelected());
        EXPECT_TRUE(dialog->RadioIdentico.checked());
        EXPECT_EQ(column(0).size(), 9u);  // the list starts unfiltered
        user::click(dialog->B_Cancela);
    });
    EXPECT_TRUE(open().isNull());
}

TEST_F(PesquisaGlobal5Test, SingleStyleHidesTheSearchAndF3DoesNothing) {
    app.answerModal("F_PesquisaGlobal5", [&](forms::Form& f) {
        EXPECT_FALSE(dialog->Panel1.visible());
        EXPECT_FALSE(dialog->B_Localiza.visible());
        EXPECT_FALSE(dialog->Pesquisar1.enabled());
        EXPECT_TRUE(dialog->DBGrid1.focused());
        user::press(f, {forms::vk::F3});
        // F3 sent no statement carrying the word parameter.
        EXPECT_EQ(sentWith(lookup::kWordParam), 0);
        user::selectRow(dialog->DBGrid1, 2);
        user::doubleClick(dialog->DBGrid1);
    });
    // pgSingle hides the search. Row 2 of the unfiltered list is ARRUELA LISA, and result 2
    // returns its Descrição.
    EXPECT_EQ(open(kItems, 2, 2, 3, pgSingle).asString(), "ARRUELA LISA");
}

TEST_F(PesquisaGlobal5Test, AStatementThatFailsReachesTheCallerBeforeTheWindowShows) {
    // The bad statement fails inside Open before any window is shown, so the db::Error reaches the
    // caller and the transcript stays empty.
    EXPECT_THROW(open("SELECT NADA FROM NORVA_MAT.NAO_EXISTE"), db::Error);
    EXPECT_EQ(app.transcript().size(), 0u);
}

// A search the database rejects ends that command only: the user sees the database's error,
// the cursor comes back, the dialog stays open on an empty grid with no statement left running
// on the connection, OK then gives Null, and the next search works.
TEST_F(PesquisaGlobal5Test, AFailingSearchShowsTheErrorAndLeavesTheDialogUsable) {
    // "Número" cannot be read for item 6: a search on it fails when it reaches that row.
    const std::string sql = kItems.substr(0, kItems.find(" FROM")) +
                            ", TO_NUMBER(DECODE(CODIGO, 6, 'x', CODIGO)) AS \"Número\" FROM NORVA_MAT.ITEM";
    // column is the ComboBox1 index: 1 is Descrição and 2 is the added "Número".
    struct Case {
        const char* what;
        int column;
        std::string word;
        std::string error;
    };
    const std::vector<Case> cases{
        // Refused before the first row: LIKE patterns have a length limit.
        {"rejected at once", 1, std::string(60000, 'a'), "pattern too complex"},
        // Item 1 is found, then counting the rows reaches item 6.
        {"fails after the first row", 2, "1", "ORA-01722"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case runs twice. One pass confirms with OK straight after the error; the other
        // searches again for "porca" to show the dialog still works.
        for (bool confirmAfterFailure : {true, false}) {
            app.answerModal("F_PesquisaGlobal5", [&](forms::Form& f) {
                user::choose(dialog->ComboBox1, c.column);
                dialog->Word_Search.setTextFromUser(c.word);
                // press returns false for the F3 whose search failed.
                EXPECT_FALSE(user::press(f, {forms::vk::F3}));
                auto seen = app.takeMessages();
                ASSERT_EQ(seen.size(), 1u);
                EXPECT_EQ(seen[0].kind, forms::MessageKind::Error);
                EXPECT_NE(seen[0].text.find(c.error), std::string::npos) << seen[0].text;
                EXPECT_EQ(app.cursor(), forms::Cursor::Default);
                EXPECT_EQ(f.modalResult(), forms::ModalResult::None);
                EXPECT_FALSE(dialog->Query.active());
                EXPECT_EQ(dialog->DBGrid1.rowCount(), 0);
                // sqlite3_next_stmt returning null means no prepared statement is left on the
                // connection.
                EXPECT_EQ(sqlite3_next_stmt(host_->raw(), nullptr), nullptr);
                if (confirmAfterFailure) {
                    user::click(dialog->B_OK);
                    return;
                }
                // Back on Descrição, the search finds PORCA alone, confirms at once and gives
                // Código 2.
                user::choose(dialog->ComboBox1, 1);
                searchFor(f, "porca");
            });
            db::Variant got = open(sql);
            if (confirmAfterFailure)
                EXPECT_TRUE(got.isNull());
            else
                EXPECT_EQ(got.asInteger(), 2);
            EXPECT_FALSE(dialog->Query.active());
            // The error was taken by takeMessages, so no other message appeared in either pass.
            EXPECT_TRUE(app.messages().empty());
        }
    }
}

// Ordering by a column the database cannot read for every row fails like a search: shown, the
// grid empty, the dialog open; the order stays for the next search.
TEST_F(PesquisaGlobal5Test, AFailingTitleClickShowsTheErrorAndTheNextSearchWorks) {
    const std::string sql = kItems.substr(0, kItems.find(" FROM")) +
                            ", TO_NUMBER(DECODE(CODIGO, 6, 'x', CODIGO)) AS \"Número\" FROM NORVA_MAT.ITEM";
    app.answerModal("F_PesquisaGlobal5", [&](forms::Form& f) {
        // Column 2 is Número. Ordering by it reads every row, item 6 included, so the title click
        // fails.
        EXPECT_FALSE(user::titleClick(dialog->DBGrid1, dialog->DBGrid1.column(2)));
        auto seen = app.takeMessages();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_NE(seen[0].text.find("ORA-01722"), std::string::npos) << seen[0].text;
        EXPECT_EQ(app.cursor(), forms::Cursor::Default);
        EXPECT_FALSE(dialog->Query.active());
        EXPECT_EQ(sqlite3_next_stmt(host_->raw(), nullptr), nullptr);
        EXPECT_EQ(f.modalResult(), forms::ModalResult::None);

        // The order stays; a search that leaves item 6 out can be ordered.
        searchFor(f, "porca");
    });
    // Only PORCA matches, so the search ordered by Número confirms at once with Código 2.
    EXPECT_EQ(open(sql).asInteger(), 2);
    EXPECT_TRUE(app.messages().empty());
}

TEST_F(PesquisaGlobal5Test, PredicadoWritesTheTrimmedValueAsALiteral) {
    struct Case {
        std::string op, value, condition;
    };
    // For "Contendo", " o'neil\r\n" is trimmed to o'neil, its quote is doubled, and the word is
    // wrapped in % on both sides. Every condition ends with a blank.
    const std::vector<Case> cases{
        {"Contendo", " o'neil\r\n", "LIKE '%o''neil%' "},
        {"Iniciado", "ab", "LIKE 'ab%' "},
        {"Finalizado", "ab", "LIKE '%ab' "},
        {"=", "1", "= '1' "},
        {"<>", "x", "<> 'x' "},
        {">=", "", ">= '' "},
    };
    for (const auto& c : cases) EXPECT_EQ(dialog->Predicado(c.op, c.value), c.condition) << c.op;
}

}  // namespace
