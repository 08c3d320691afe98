/*
 * Shared base of the search dialogs. The constructor builds the tool bar, the search panel
 * (column, comparison, word and case choice) and two menus whose shortcuts drive OK, Cancel and
 * searching. Derived dialogs load a statement through setStatement, with a WHERE marker line
 * before an ORDER marker line, open it, and show it through showAndTakeResult. runSearch rewrites
 * the condition between the markers and binds the word as a parameter; orderBy rewrites the
 * ordering at the order marker. closedOnFailure closes the query whenever an open throws.
 */
#include "lookup/C_PesquisaGlobalBase.h"

#include "platform/db/CaseMapping.h"
#include "platform/db/Text.h"
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"

namespace lookup {

RadioButton::RadioButton(forms::Control* parent, std::string name) : CheckBox(parent, std::move(name)) {}

// Unchecks every other RadioButton under the same parent before checking itself, so each parent
// holds one group; siblings of other types are left alone.
void RadioButton::clicked() {
    for (const auto& sibling : parent()->children())
        if (auto* other = dynamic_cast<RadioButton*>(sibling.get()); other && other != this)
            other->setChecked(false);
    setChecked(true);
}

const std::vector<std::string>& comparisons5() {
    static const std::vector<std::string> items{"Iniciado", "Finalizado", "Contendo", "=", "<",
                                                "<=",       ">",          ">=",       "<>"};
    return items;
}

// Same items as comparisons5 in a different order; ComboBox2's index, and so DefaultOperator,
// depends on which list a dialog passed.
const std::vector<std::string>& comparisons2() {
    static const std::vector<std::string> items{"Contendo", "Iniciado", "Finalizado", "=", "<",
                                                "<=",       ">",        ">=",         "<>"};
    return items;
}

// Example: Iniciado with the word ab gives LIKE and ab%. An item other than the three names
// becomes the SQL operator itself, with no wildcards.
Comparison comparisonOf(std::string_view item) {
    if (item == "Contendo") return {"LIKE", "%", "%"};
    if (item == "Iniciado") return {"LIKE", "", "%"};
    if (item == "Finalizado") return {"LIKE", "%", ""};
    return {std::string(item), "", ""};
}

namespace {

forms::SpeedButton& toolButton(forms::ToolBar& bar, const char* name, const char* caption) {
    auto& b = bar.add<forms::SpeedButton>(name);
    b.setCaption(caption);
    b.setGlyphAbove(true);
    b.setFlat(true);
    b.setSize(65, 26);
    return b;
}

forms::KeyStroke key(int code) { return {code, forms::NoModifier}; }

}  // namespace

SearchDialog::SearchDialog(std::string name, const std::vector<std::string>& comparisonItems)
    : TF_Global_Form5(std::move(name)),
      Query(query),
      DataSource1(addComponent<forms::DataSource>("DataSource1", &query)),
      B_OK(toolButton(ToolBar1, "B_OK", "&OK")),
      B_Cancela(toolButton(ToolBar1, "B_Cancela", "&Cancela")),
      B_Localiza(toolButton(ToolBar1, "B_Localiza", "&Localizar")),
      B_Tabela(toolButton(ToolBar1, "B_Tabela", "&Tabela")),
      Panel1(add<forms::Panel>("Panel1")),
      ComboBox1(Panel1.add<forms::ComboBox>("ComboBox1")),
      ComboBox2(Panel1.add<forms::ComboBox>("ComboBox2")),
      Word_Search(Panel1.add<forms::Edit>("Word_Search")),
      RadioMaiuscula(Panel1.add<RadioButton>("RadioMaiuscula")),
      RadioMinuscula(Panel1.add<RadioButton>("RadioMinuscula")),
      RadioIdentico(Panel1.add<RadioButton>("RadioIdentico")),
      PopupMenu1(addComponent<forms::PopupMenu>("PopupMenu1")),
      Pesquisar1(PopupMenu1.add("Pesquisar1", "&Localizar", key(forms::vk::F3))),
      OK1(PopupMenu1.add("OK1", "OK", key(forms::vk::Return))),
      Cancela1(PopupMenu1.add("Cancela1", "Cancela", key(forms::vk::Escape))),
      PopupMenu2(addComponent<forms::PopupMenu>("PopupMenu2")),
      Localizar1(PopupMenu2.add("Localizar1", "Localizar", key(forms::vk::Return))) {
    setCaption("Pesquisa ");
    setPosition(forms::FormPosition::ScreenCenter);
    B_Localiza.setHint("Localiza um registro");
    B_Localiza.setEnabled(false);
    B_Tabela.setVisible(false);
    // The search panel under the tool bar: column, comparison and word in a row, the case
    // choice below them.
    Panel1.setAlign(forms::Align::Top);
    Panel1.setHeight(58);
    ComboBox1.setBounds(8, 6, 150, 22);
    ComboBox2.setBounds(164, 6, 96, 22);
    Word_Search.setBounds(266, 6, 258, 22);
    RadioMaiuscula.setBounds(8, 34, 110, 18);
    RadioMinuscula.setBounds(124, 34, 110, 18);
    RadioIdentico.setBounds(240, 34, 110, 18);
    ComboBox1.setTabStop(true);
    ComboBox2.setTabStop(true);
    ComboBox2.setItems(comparisonItems);
    Word_Search.setTabStop(true);
    Word_Search.setPopupMenu(&PopupMenu2);
    RadioMaiuscula.setCaption("&Maiúsculas");
    RadioMinuscula.setCaption("Mi&núsculas");
    RadioIdentico.setCaption("&Idêntico");
    RadioMaiuscula.setChecked(true);
    setPopupMenu(&PopupMenu1);

    B_OK.onClick = [this](forms::Control&) { setModalResult(forms::ModalResult::Ok); };
    B_Cancela.onClick = [this](forms::Control&) { setModalResult(forms::ModalResult::Cancel); };
    OK1.onClick = [this](forms::MenuItem&) { B_OK.click(); };
    Cancela1.onClick = [this](forms::MenuItem&) { B_Cancela.click(); };
    OK1.setCommand(&B_OK);
    Cancela1.setCommand(&B_Cancela);
    // B_Localiza starts disabled and is enabled while the box holds any text, even blanks that the
    // search later trims away.
    Word_Search.onChange = [this](forms::Control&) { B_Localiza.setEnabled(!Word_Search.text().empty()); };
}

std::string SearchDialog::Predicado(const std::string& operador, const std::string& valor) const {
    const Comparison c = comparisonOf(operador);
    // Example: Contendo with " ab " gives LIKE, then %ab% passed to quotedText, then a blank.
    return c.op + " " + framework::quotedText(c.before + db::trimBlanks(valor) + c.after) + " ";
}

void SearchDialog::setStatement(const std::vector<std::string>& lines) {
    Query.close();
    Query.sql().clear();
    for (const auto& line : lines) Query.sql().add(line);
}

void SearchDialog::bindWord() {
    // A statement without the word parameter, such as one reordered before any search, is left as
    // it is.
    if (db::Param* p = Query.findParam(kWordParam)) p->setAsString(word_);
}

template <typename Body>
auto SearchDialog::closedOnFailure(Body body) -> decltype(body()) {
    try {
        return body();
    } catch (...) {
        Query.close();
        throw;
    }
}

SearchDialog::Found SearchDialog::runSearch() {
    forms::BusyCursor busy;
    db::StatementLines& sql = Query.sql();
    int where = framework::lastLineHolding(sql, kWhereMarker);
    int order = framework::lastLineHolding(sql, kOrderMarker);
    // Drops an earlier condition. With W at statement index 3, the old WHERE line at 4 and O at 5,
    // indexes 4 and 3 go and W returns at 3, leaving W, O and any ORDER BY after O.
    if (where >= 0 && order > where) {
        for (int i = order - 1; i >= where; --i) sql.remove(i);
        sql.insert(where, kWhereMarker);
    }

    std::string word = Word_Search.text();
    std::string expression = framework::quotedIdentifier(ComboBox1.text());
    // Maiúsculas and Minúsculas fold both the word and the column the same way; Idêntico compares
    // them as typed.
    if (RadioMaiuscula.checked()) {
        word = db::upperCase(word);
        expression = "Upper(" + expression + ")";
    } else if (RadioMinuscula.checked()) {
        word = db::lowerCase(word);
        expression = "Lower(" + expression + ")";
    }
    // The condition Predicado describes, with the literal replaced by a bound parameter.
    const Comparison c = comparisonOf(ComboBox2.text());
    // The word is trimmed inside its wildcards: Finalizado with " ab " binds %ab.
    word_ = c.before + db::trimBlanks(word) + c.after;
    sql.insert(framework::lastLineHolding(sql, kWhereMarker) + 1,
               "WHERE " + expression + " " + c.op + " :" + kWordParam + " ");
    // The derived dialog's hook runs after the WHERE line is in place and before the parameter is
    // bound and the query opened.
    beforeSearchOpen();
    bindWord();
    return closedOnFailure([this] {
        Query.open();
        if (Query.isEmpty()) return Found::None;
        // Stepping to a second row tells One from Several; both paths end on the first row.
        Query.first();
        Query.next();
        if (!Query.eof()) {
            Query.first();
            return Found::Several;
        }
        Query.first();
        return Found::One;
    });
}

void SearchDialog::setUpResultGrid(forms::DataGrid& grid) {
    grid.bind(&DataSource1);
    grid.setAlign(forms::Align::Client);
    grid.setTabStop(true);
    grid.setReadOnly(true);
    forms::GridStyles styles = grid.styles();
    styles.header.font.bold = true;
    grid.setStyles(std::move(styles));
    grid.setPopupMenu(&PopupMenu1);
    grid.setFitsColumns(true);  // any statement's columns: descriptions and dates whole
}

void SearchDialog::orderBy(const std::string& fieldName) {
    forms::BusyCursor busy;
    db::StatementLines& sql = Query.sql();
    if (int order = framework::lastLineHolding(sql, kOrderMarker); order >= 0) framework::cutFrom(sql, order);
    sql.add(kOrderMarker);
    sql.add("ORDER BY " + framework::quotedIdentifier(fieldName));
    // Rebinding the last search word lets the reordered statement keep its filter.
    bindWord();
    closedOnFailure([this] { Query.open(); });
}

bool SearchDialog::searchAndConfirm() {
    switch (runSearch()) {
        // None returns true and leaves the dialog open; One clicks OK, setting the modal result;
        // Several leaves the choice to the user.
        case Found::None: return true;
        case Found::One: B_OK.click(); return false;
        case Found::Several: return false;
    }
    return false;
}

db::Variant SearchDialog::showAndTakeResult(int resultField) {
    db::Variant result;
    try {
        // Returns a null Variant on cancel, on an inactive or empty query, or when resultField is
        // outside 1 to the field count. Otherwise resultField 2 reads field 1 of the current row.
        if (showModal() == forms::ModalResult::Ok && Query.active() && !Query.isEmpty() && resultField >= 1 &&
            resultField <= Query.fieldCount())
            result = Query.field(resultField - 1).value();
    } catch (...) {
        Query.close();
        throw;
    }
    // The query is closed on every path, the throwing one included.
    Query.close();
    return result;
}

}  // namespace lookup
