#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/C_Global_Form5.h"
#include "framework/StatementText.h"
#include "platform/db/Query.h"
#include "platform/forms/Controls.h"
#include "platform/forms/DataSource.h"
#include "platform/forms/Grid.h"
#include "platform/forms/Menu.h"

// Style of a search dialog: a plain list to pick from, or the list with the search panel.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

namespace lookup {

using framework::kOrderMarker;
using framework::kWhereMarker;
// The search word travels as a parameter, never inside the statement text: a word holding
// quotes, comment markers or line breaks cannot change the statement.
inline constexpr const char* kWordParam = "PESQUISA_PALAVRA";

// One of a group of option buttons: choosing it clears the others of the same parent.
class RadioButton : public forms::CheckBox {
  public:
    RadioButton(forms::Control* parent, std::string name);

  protected:
    void clicked() override;
};

// The comparison lists of the generations.
const std::vector<std::string>& comparisons5();  // "Iniciado" first
const std::vector<std::string>& comparisons2();  // "Contendo" first

// A comparison as it is written in SQL: the operator and the pattern around the value.
struct Comparison {
    std::string op;             // "LIKE", "=", "<", ...
    std::string before, after;  // "%" around the value of the LIKE comparisons
};
Comparison comparisonOf(std::string_view item);

namespace detail {
// The query is built before the window and freed after it, so the window's data source never
// outlives the rows it shows.
struct SearchQuery {
    db::Query query{db::kDataBase};
};
}  // namespace detail

// What the generations with a column list share: the working query, the toolbar, the search
// panel with the column and comparison lists and the case buttons, the menus, and the search
// that puts its condition between the two marker lines.
class SearchDialog : private detail::SearchQuery, public TF_Global_Form5 {
  public:
    SearchDialog(std::string name, const std::vector<std::string>& comparisonItems);

    db::Query& Query;
    forms::DataSource& DataSource1;
    forms::SpeedButton& B_OK;
    forms::SpeedButton& B_Cancela;
    forms::SpeedButton& B_Localiza;
    forms::SpeedButton& B_Tabela;
    forms::Panel& Panel1;
    forms::ComboBox& ComboBox1;
    forms::ComboBox& ComboBox2;
    forms::Edit& Word_Search;
    RadioButton& RadioMaiuscula;
    RadioButton& RadioMinuscula;
    RadioButton& RadioIdentico;
    forms::PopupMenu& PopupMenu1;  // the window's and the grid's
    forms::MenuItem& Pesquisar1;
    forms::MenuItem& OK1;
    forms::MenuItem& Cancela1;
    forms::PopupMenu& PopupMenu2;  // the search box's
    forms::MenuItem& Localizar1;

    int ResultField = 0;
    bool WordSearch = false;
    forms::Form* TableForm = nullptr;

    // The condition for a comparison item and a value, the value written as a literal.
    std::string Predicado(const std::string& operador, const std::string& valor) const;

  protected:
    enum class Found { None, One, Several };
    // Replaces the search condition with the one the panel describes and reopens the query;
    // several rows leave the first current.
    Found runSearch();
    // runSearch, then what the dialogs do with its outcome: exactly one row confirms at once;
    // true when nothing was found.
    bool searchAndConfirm();
    // Shows the dialog modally and returns field `resultField` (1-based) of the row chosen (null
    // when cancelled or out of range); the query is closed afterwards on every path.
    db::Variant showAndTakeResult(int resultField);
    // The ordering slot replaced by an ascending order on this field.
    void orderBy(const std::string& fieldName);
    // The grid of the found rows: over the query, filling the window, read-only, bold titles,
    // with the window's menu.
    void setUpResultGrid(forms::DataGrid& grid);
    // The statement lines every generation starts from.
    void setStatement(const std::vector<std::string>& lines);
    // Called after the query opened for a search (the activity line of the report dialog).
    virtual void beforeSearchOpen() {}

  private:
    void bindWord();
    // A statement that fails while it opens or while its first rows are counted leaves the
    // query closed: an empty grid, never a partial result that could be confirmed.
    template <typename Body>
    auto closedOnFailure(Body body) -> decltype(body());
    std::string word_;  // the search value of the current condition
};

}  // namespace lookup
