#pragma once

#include "U_Relatorio_Default5.h"

namespace forms {
class DataGrid;
}

// The list report: one printed column per grid column, titles in a silver strip, one line per
// record; the page turns landscape when the columns do not fit in portrait.
class TF_Listagem5 : public TF_Relatorio_Default5 {
  public:
    TF_Listagem5();

    const std::string Name = "F_Listagem5";
    report::Band& ColumnHeaderBand1;
    report::Band& DetailBand1;

    // One overload per kind of grid, told apart by the grid's kind: the plain data grid (every
    // column; numbers right-aligned), the grid table view (every column; numbers, texts and
    // dates right-aligned) and the banded table view (visible columns only; as the table view).
    void CriaRelatorio(const forms::DataGrid& grid);

    // The distance the footer's right-hand items move when the page turns landscape.
    static constexpr int kLandscapeShift = 328;

  private:
    void adicionaColuna(const std::string& caption, const std::string& fieldName, int width, bool right);
    void viraPaisagem();
    int column_ = 0;
};

// Previews the list report of a grid under a title: what a list screen's print command shows.
void ImprimeListagem(const forms::DataGrid& grid, const std::string& title);
