/*
 * A modal lookup form that shows a caller-prepared query read-only in a grid. The query can be
 * narrowed by a word passed to its WordSearch parameter as a pattern, and the WordSearch flag
 * decides whether the search panel appears when the form opens. Clicking a column title rewrites
 * the statement's order by clause, alternating ascending and descending, and reopens the query
 * with the parameter values it had. Open shows the form and, on OK, returns the ResultField-th
 * field of the current row and keeps every field of that row for GetResults. The query is closed
 * on the way out.
 */
#include "lookup/C_PesquisaGlobal.h"

#include "framework/StatementText.h"
#include "platform/db/CaseMapping.h"
#include "platform/db/Error.h"
#include "platform/db/Text.h"
#include "platform/forms/Application.h"

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

namespace {

// Every tool-bar button gets the same flat look and 70 by 26 size; only its name and caption
// differ.
forms::SpeedButton& toolButton(forms::ToolBar& bar, const char* name, const char* caption) {
    auto& b = bar.add<forms::SpeedButton>(name);
    b.setCaption(caption);
    b.setFlat(true);
    b.setSize(70, 26);
    return b;
}

forms::KeyStroke key(int code) { return {code, forms::NoModifier}; }

// The statement without the line break that ends its text.
std::string withoutLastBreak(std::string text) {
    // Removes one trailing \n and then one \r, so a text ending in \r\n loses both.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return text;
}

}  // namespace

TF_PesquisaGlobal::TF_PesquisaGlobal()
    : TF_Global_Form("F_PesquisaGlobal"),
      Query(query),
      DataSource1(addComponent<forms::DataSource>("DataSource1", &query)),
      B_OK(toolButton(ToolBar1, "B_OK", "&OK")),
      B_Cancela(toolButton(ToolBar1, "B_Cancela", "&Cancela")),
      Panel1(add<forms::Panel>("Panel1")),
      Word_Search(Panel1.add<forms::Edit>("Word_Search")),
      Label1(Panel1.add<forms::Label>("Label1")),
      RadioConteudo(Panel1.add<lookup::RadioButton>("RadioConteudo")),
      RadioIniciado(Panel1.add<lookup::RadioButton>("RadioIniciado")),
      RadioFinalizado(Panel1.add<lookup::RadioButton>("RadioFinalizado")),
      B_Pesquisa(Panel1.add<forms::Button>("B_Pesquisa")),
      DBGrid1(add<forms::DataGrid>("DBGrid1", forms::ControlKind::DataGrid)),
      PopupMenu1(addComponent<forms::PopupMenu>("PopupMenu1")),
      Pesquisar1(PopupMenu1.add("Pesquisar1", "&Pesquisar", key(forms::vk::F3))),
      OK1(PopupMenu1.add("OK1", "OK", key(forms::vk::Return))),
      Cancela1(PopupMenu1.add("Cancela1", "Cancela", key(forms::vk::Escape))),
      PopupMenu2(addComponent<forms::PopupMenu>("PopupMenu2")),
      Pesquisar2(PopupMenu2.add("Pesquisar2", "&Localizar", key(forms::vk::Return))) {
    setCaption("Pesquisa ");
    setClientSize(426, 336);
    setPosition(forms::FormPosition::ScreenCenter);
    // The word and its button in a row, the search mode below them.
    Panel1.setAlign(forms::Align::Top);
    Panel1.setHeight(58);
    Word_Search.setBounds(8, 6, 310, 22);
    B_Pesquisa.setBounds(324, 5, 90, 25);
    Label1.setBounds(8, 36, 100, 16);
    RadioConteudo.setBounds(110, 34, 90, 18);
    RadioIniciado.setBounds(202, 34, 100, 18);
    RadioFinalizado.setBounds(304, 34, 110, 18);
    Panel1.setPopupMenu(&PopupMenu2);
    Word_Search.setTabStop(true);
    // Starts as %, though FormShow clears it before each showing.
    Word_Search.setText("%");
    Label1.setCaption("Modo de Pesquisa:");
    RadioConteudo.setCaption("Conteúdo");
    RadioConteudo.setHint("Considera o conteúdo do campo para executar a pesquisa");
    RadioIniciado.setCaption("Iniciado por");
    RadioIniciado.setHint("Considera o início do campo para executar a pesquisa");
    RadioFinalizado.setCaption("Finalizado por");
    RadioFinalizado.setHint("Considera o final do campo para executar a pesquisa");
    RadioConteudo.setChecked(true);
    B_Pesquisa.setCaption("&Pesquisar");
    DBGrid1.bind(&DataSource1);
    DBGrid1.setAlign(forms::Align::Client);
    DBGrid1.setTabStop(true);
    DBGrid1.setReadOnly(true);
    DBGrid1.setPopupMenu(&PopupMenu1);
    DBGrid1.setFitsColumns(true);

    // OK and Cancel only set the modal result, which ends showModal in Open. The menu items and a
    // double-click in the grid go through the buttons' click.
    B_OK.onClick = [this](forms::Control&) { setModalResult(forms::ModalResult::Ok); };
    B_Cancela.onClick = [this](forms::Control&) { setModalResult(forms::ModalResult::Cancel); };
    OK1.onClick = [this](forms::MenuItem&) { B_OK.click(); };
    Cancela1.onClick = [this](forms::MenuItem&) { B_Cancela.click(); };
    OK1.setCommand(&B_OK);
    Cancela1.setCommand(&B_Cancela);
    // Pesquisar1 and Pesquisar2 pass B_Pesquisa as the sender, so every search runs this same
    // handler.
    B_Pesquisa.onClick = [this](forms::Control& s) { B_PesquisaClick(s); };
    Pesquisar1.onClick = [this](forms::MenuItem&) { B_PesquisaClick(B_Pesquisa); };
    Pesquisar2.onClick = [this](forms::MenuItem&) {
        B_PesquisaClick(B_Pesquisa);
        DBGrid1.setFocus();
    };
    DBGrid1.onDblClick = [this](forms::Control&) { B_OK.click(); };
    DBGrid1.onTitleClick = [this](forms::DataGrid& g, forms::GridColumn& c) { DBGrid1TitleClick(g, c); };
    onShow = [this](forms::Form& s) { FormShow(s); };
}

// The pattern goes to the caller's WordSearch parameter; how it is compared is the caller's.
void TF_PesquisaGlobal::B_PesquisaClick(forms::Control&) {
    // The word is upper-cased and then trimmed, so ' abc ' becomes 'ABC'. That gives 'ABC%' for
    // Iniciado por, '%ABC' for Finalizado por and '%ABC%' for Conteúdo. An empty word gives '%' or
    // '%%'.
    const std::string text = db::trimBlanks(db::upperCase(Word_Search.text()));
    std::string pattern = RadioIniciado.checked()     ? text + "%"
                          : RadioFinalizado.checked() ? "%" + text
                                                      : "%" + text + "%";
    // The query is reopened even when it has no WordSearch parameter, and its other parameters
    // stay as they were.
    Query.close();
    if (db::Param* p = Query.findParam("WordSearch")) p->setAsString(pattern);
    Query.open();
}

void TF_PesquisaGlobal::reopen(const std::vector<db::Param>& params) {
    // Values are matched by parameter name, so a kept parameter the query no longer has is
    // skipped.
    for (const db::Param& kept : params)
        if (db::Param* p = Query.findParam(kept.name())) p->setValue(kept.value());
    Query.close();
    Query.open();
}

void TF_PesquisaGlobal::DBGrid1TitleClick(forms::DataGrid& grid, forms::GridColumn& column) {
    forms::BusyCursor busy;
    // Sorts only when the grid shows this form's own query.
    if (grid.dataset() != &Query) return;
    const std::string old = Query.sql().text();
    std::vector<db::Param> params;
    // The parameters are copied before the text changes, so that reopen can put their values back
    // afterwards.
    for (int i = 0; i < Query.paramCount(); ++i) params.push_back(Query.param(i));

    const std::string text = withoutLastBreak(old);
    const std::string lower = db::lowerAscii(text);
    // These are the case-insensitive positions of the first where and the first order by. For
    // select a from t where x=1 order by "A" ASC, head is 'select a from t '. The condition starts
    // 6 characters after where (x=1), and the ordering starts 9 after order by ("A" ASC).
    const size_t where = lower.find("where");
    const size_t order = lower.find("order by");
    std::string head, condition, ordering;
    if (where != std::string::npos) {
        head = text.substr(0, where);
        const size_t from = std::min(where + 6, text.size());
        condition =
            order != std::string::npos && order > where ? text.substr(from, order - from) : text.substr(from);
    } else {
        head = order != std::string::npos ? text.substr(0, order) : text;
    }
    if (order != std::string::npos) ordering = text.substr(std::min(order + 9, text.size()));

    std::string next = head;
    if (!condition.empty()) next += " where " + db::trimBlanks(condition);
    const std::string quoted = framework::quotedIdentifier(column.fieldName());
    // The new order is descending only when the old text holds the ascending marker for this very
    // column. Any other state, including a different column, starts ascending, so repeated clicks
    // on one title alternate ASC, DESC, ASC.
    const std::string direction =
        old.find(" order by " + quoted + " ASC /* ORDER ASC */") != std::string::npos
            ? " DESC /* ORDER DESC */"
            : " ASC /* ORDER ASC */";
    // When the old ordering was just the quoted column with no direction, the new text has no
    // order by at all.
    if (ordering != quoted) next += " order by " + quoted + direction;

    // Abort passes through unchanged. Any other error shows a message, restores the old text and
    // parameters, reopens the query and then raises Abort.
    try {
        Query.sql().setText(next);
        reopen(params);
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception&) {
        forms::application().messageBox(forms::MessageKind::Error, "Erro no filtro!");
        Query.sql().setText(withoutLastBreak(old));
        reopen(params);
        throw db::Abort();
    }
}

void TF_PesquisaGlobal::FormShow(forms::Form&) {
    // Pesquisar1 (F3) works only when word search is on.
    Pesquisar1.setEnabled(WordSearch);
    Word_Search.setText("");
    // With word search on, the cleared word runs a search matching everything (pattern % or %%).
    // In either case the query is then closed and opened again.
    if (WordSearch) {
        Panel1.setVisible(true);
        Word_Search.setFocus();
        B_PesquisaClick(B_Pesquisa);
    } else {
        Panel1.setVisible(false);
    }
    Query.close();
    Query.open();
    if (!WordSearch) DBGrid1.setFocus();
}

db::Variant TF_PesquisaGlobal::Open() {
    db::Variant result;
    try {
        // A result is taken only on OK with an open, non-empty query. Otherwise result stays an
        // empty Variant and results_ keeps whatever an earlier Open stored.
        if (showModal() == forms::ModalResult::Ok && Query.active() && !Query.isEmpty()) {
            // ResultField counts from 1. A value out of range leaves result empty but still fills
            // results_.
            if (ResultField >= 1 && ResultField <= Query.fieldCount())
                result = Query.field(ResultField - 1).value();
            results_.clear();
            for (int i = 0; i < Query.fieldCount(); ++i) results_.push_back(Query.field(i).value());
        }
    } catch (...) {
        // The query is closed whether showModal ends normally or with an exception.
        Query.close();
        throw;
    }
    Query.close();
    return result;
}

db::Variant TF_PesquisaGlobal::GetResults(int index) const {
    // index counts from 1, like ResultField; an index out of range gives an empty Variant.
    if (index < 1 || index > static_cast<int>(results_.size())) return {};
    return results_[index - 1];
}
