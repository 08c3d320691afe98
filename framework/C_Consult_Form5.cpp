/*
 * Sets up the consultation window's toolbar commands and re-sorts a grid's query when a column
 * title is clicked. CliqueTitulo rewrites the tail of the query's SQL around a marker line and
 * reopens it, so repeated clicks replace the sort rather than adding to it.
 */
#include "framework/C_Consult_Form5.h"

#include "framework/StatementText.h"
#include "platform/db/Query.h"
#include "platform/forms/Application.h"

TF_Consult_Form5::TF_Consult_Form5(std::string name)
    : TF_Single_Form5(std::move(name)),
      ToolButton1(ToolBar1.add<forms::Bevel>("ToolButton1")),
      B_Localiza(framework::addToolButton(ToolBar1, "B_Localiza", "&Localizar", "Localiza um registro")),
      b_detalhe(framework::addToolButton(ToolBar1, "b_detalhe", "&Detalhes",
                                         "Exibir detalhes do item selecionado")),
      b_imprime(framework::addToolButton(ToolBar1, "b_imprime", "&Imprime", "Imprimir os dados da consulta")),
      b_grafico(framework::addToolButton(ToolBar1, "b_grafico", "&Gráfico", "Exibir o gráfico da consulta")) {
    ToolButton1.setSize(8, 26);
    // The chart command stays hidden unless a derived window shows it.
    b_grafico.setVisible(false);
    B_Sair.setHint("Fechar a janela");
    setMaximizeButton(true);
    B_Localiza.onClick = [this](forms::Control& sender) { B_LocalizaClick(sender); };
}

void TF_Consult_Form5::B_LocalizaClick(forms::Control&) { focusControl(nullptr); }

void TF_Consult_Form5::CliqueTitulo(forms::GridColumn& column) {
    forms::BusyCursor busy;
    // Grids whose dataset is not a query are left unsorted.
    auto* query = dynamic_cast<db::Query*>(column.grid().dataset());
    if (!query) return;
    const std::string field = column.fieldName();  // reopening may rebuild the grid's columns
    db::StatementLines& sql = query->sql();
    // A marker on line 0 counts as none, as the list routines treat it.
    const int orderLine = framework::lastLineHolding(sql, framework::kOrderMarker);
    // With an earlier sort, the SQL is cut back at its marker; without one, a where marker is
    // added first.
    if (orderLine > 0)
        framework::cutFrom(sql, orderLine);
    else
        sql.add(framework::kWhereMarker);
    sql.add(framework::kOrderMarker);
    // The sort always follows the marker, so the next click finds and cuts it.
    sql.add("ORDER BY " + framework::quotedIdentifier(field));
    // Reopening runs the re-sorted statement.
    query->open();
}
