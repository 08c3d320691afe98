#pragma once

#include <functional>
#include <string>

#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/forms/Controls.h"
#include "platform/forms/DataSource.h"
#include "platform/forms/Form.h"
#include "platform/forms/Grid.h"
#include "platform/forms/Menu.h"
#include "platform/forms/Translation.h"

class TF_FiltroGlobal2;

// The template of the list screens: the standard toolbar and its context menu with shortcuts,
// the main query with the user's rights, a filter built with the criteria dialog, a printed
// list of the grid and re-sorting on the server when a column title is clicked. The derived
// screen gives the statement, the grid, the update statements and the detail window.
class TF_EntryGrid5 : public forms::Form {
  public:
    explicit TF_EntryGrid5(std::string name = "F_EntryGrid5");
    ~TF_EntryGrid5() override;

    // Queries come before the data sources that follow them.
    db::UpdateSQL UPD_MainTable;
    db::UpdateSQL Upd_Criterio;
    db::Query MainTable{db::kDataBase};
    db::Query Q_Criterio_Filtro2{db::kDataBase};
    forms::DataSource& DS_MainTable;

    forms::Panel& Template_Panel1;
    forms::Panel& Panel_ToolBar;
    forms::Panel& Panel_TopToolBar;
    forms::ToolBar& ToolBar1;
    forms::Bevel& Bevel_Panel;
    forms::SpeedButton& B_Novo;
    forms::SpeedButton& B_Altera;
    forms::SpeedButton& B_Exclui;
    forms::Bevel& ToolButton1;  // divider
    forms::SpeedButton& B_Localiza;
    forms::SpeedButton& B_Pesquisa_Principal;
    forms::SpeedButton& B_Filtro;
    forms::SpeedButton& B_Print;
    forms::Bevel& ToolButton2;  // divider
    forms::SpeedButton& B_Sair;

    forms::PopupMenu& PopupMenu1;
    forms::MenuItem& Novo1;
    forms::MenuItem& Altera1;
    forms::MenuItem& Exclui1;
    forms::MenuItem& N1;
    forms::MenuItem& Filtro1;
    forms::MenuItem& Imprime1;
    forms::MenuItem& N2;
    forms::MenuItem& Sair1;

    forms::Translator& siLang_F_EntryGrid5;

    // The session user's denials, read each time the window is shown.
    bool NO_Insert = false, NO_Update = false, NO_Delete = false;
    // The criteria dialog while the filter command runs.
    TF_FiltroGlobal2* F_FiltroGlobal2 = nullptr;
    // Prints a grid as a list under a title. The list report sits in a layer above the
    // templates, so the derived screen gives it; without one the print command does nothing.
    std::function<void(const forms::DataGrid& grid, const std::string& title)> printList;
    // The grid to print; the derived screen sets one of them.
    forms::DataGrid* Grid = nullptr;
    forms::DataGrid* cxGridTV = nullptr;
    forms::DataGrid* cxGridBandTV = nullptr;

    void Ativa_Desativa_Botoes();

    virtual void FormShow(forms::Form& sender);
    virtual void FormClose(forms::Form& sender, forms::CloseAction& action);
    virtual void FormCreate(forms::Form& sender);
    virtual void FormDestroy(forms::Form& sender);
    virtual void FormKeyPress(forms::Control& sender, char32_t& key);
    virtual void B_AlteraClick(forms::Control& sender);
    virtual void B_ExcluiClick(forms::Control& sender);
    virtual void B_LocalizaClick(forms::Control& sender);
    virtual void B_FiltroClick(forms::Control& sender);
    virtual void B_PrintClick(forms::Control& sender);
    virtual void B_SairClick(forms::Control& sender);
    virtual void Novo1Click(forms::MenuItem& sender);
    virtual void Altera1Click(forms::MenuItem& sender);
    virtual void Exclui1Click(forms::MenuItem& sender);
    virtual void Filtro1Click(forms::MenuItem& sender);
    virtual void Imprime1Click(forms::MenuItem& sender);
    virtual void Sair1Click(forms::MenuItem& sender);
    virtual void MainTableAfterOpen(db::Dataset& dataset);
    virtual void MainTableAfterPost(db::Dataset& dataset);
    virtual void MainTableAfterDelete(db::Dataset& dataset);
    // Re-sorts the query behind a plain data grid by the clicked column.
    virtual void CliqueTitulo(forms::GridColumn& column);
    // Re-sorts the query behind a grid table view by its focused column, flipping the
    // direction the view shows for it.
    virtual void CliqueTituloCxGrid(forms::DataGrid& view, forms::GridColumn& column);

    // Copies every row of `source` into `target`, which is emptied first.
    static void CopiaCriterios(db::Dataset& source, db::Dataset& target);

  private:
    void buildTranslations();
};
