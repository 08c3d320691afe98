#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lookup/C_PesquisaGlobalBase.h"
#include "platform/db/UpdateSQL.h"
#include "platform/forms/Grid.h"

// What a caller of the multi-select search fills before every call.
struct TParametrosPesquisa {
    std::string Sql;
    db::Variant ResultField = 1;
    db::Variant DefaultField = 2;
    db::Variant DefaultOperator = 3;
    std::string nomeCampoAtivo;    // upper case; empty: no activity column
    pgStyle Style = pgWordSearch;  // not consulted: the search panel is always offered
    bool utilizaMultiplasSelecao = false;

    void reset() { *this = TParametrosPesquisa{}; }
};

// The search dialog for report filters: rows carry check boxes, an activity column narrows the
// list to active or inactive records, and the chosen keys come back as strings.
class TF_PesquisaGlobal5Report : public lookup::SearchDialog {
  public:
    TF_PesquisaGlobal5Report();

    db::UpdateSQL UPD_Query;  // no statements: the check marks never reach the database
    forms::Panel& cxGrid1;
    forms::DataGrid& cxGrid1DBTableView1;
    forms::GridColumn& grdColunSelecionado;
    std::vector<forms::GridColumn*> dataColumns;  // cxGrid1DBTableView1Column2 to Column10
    forms::GridColumn& grdAtivo;
    forms::Panel& pnlAtivo;
    forms::CheckBox& chkAtivos;
    forms::CheckBox& chkInativos;
    forms::Panel& pnlMultiplasSelecao;
    forms::SpeedButton& b_SelecionarTodos;
    forms::SpeedButton& b_DesmarcarTodos;
    forms::SpeedButton& b_InverterSelecao;

    TParametrosPesquisa parametrosPesquisa;
    // The view's automatic column width: columns share the grid's width.
    bool columnAutoWidth = true;

    // Modal; the keys of the returned rows, or nothing when cancelled or on any failure.
    std::optional<std::vector<std::string>> Open();

    void B_LocalizaClick(forms::Control& sender);
    void FormShow(forms::Form& sender);
    void b_SelecionarTodosClick(forms::Control& sender);
    void b_DesmarcarTodosClick(forms::Control& sender);
    void b_InverterSelecaoClick(forms::Control& sender);

  private:
    enum class Mark { All, None, Invert };
    std::vector<std::string> baseStatement() const;
    bool search();  // false when the command must end there
    void beforeSearchOpen() override;
    void prepare();
    std::vector<std::string> result();
    void markRows(Mark mark);
    void sizeColumnsToContent();
    void drawCell(const forms::CellDraw& cell, forms::CellStyle& style) const;
    bool settingBoxes_ = false;
};

extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
